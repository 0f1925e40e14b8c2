#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/qt/picture_file.h"
#include "bindings/qt/pixel_memory.h"
#include "display/raster_surface.h"

namespace halvick::qt {

// The saver window's backing image as the core draws on it: the core's surface base draws
// into the image's pixels and keeps what changed since the last presentation as one
// rectangle, which the window takes to show only that. The binding reads the picture and
// draws it into the image. The image has the device's pixels: on a screen whose device pixel
// ratio is not 1 the maze is laid out on the logical size (Metrics) and the raster scales
// every coordinate.
class ImageSurface : public RasterSurface {
 public:
  // Memory for an image of width x height device pixels from the presenter; nothing where it
  // has none to give, and the surface takes its own.
  using Allocator = std::function<std::optional<PixelMemory>(int width, int height)>;

  ImageSurface();

  // Where the image's pixels come from from now on: the image moves into such memory at once,
  // what it shows kept, and so does every image of a later size.
  void SetAllocator(Allocator allocator);

  // A new image for a window of the logical size at the scale (device pixels per logical
  // pixel), cleared to the background colour. The image is the device's size.
  void Resize(int width, int height, double scale = 1);
  // A new image of the device size at the scale, for a window given in device pixels (one of
  // another program); the logical size is the largest that fits.
  void ResizeDevice(int width, int height, double scale);
  const QImage& Image() const { return image_; }
  // The window's size in logical pixels.
  QSize LogicalSize() const { return QSize(LogicalWidth(), LogicalHeight()); }
  // What was drawn since the last call, in device pixels, and forgets it.
  QRect TakeDirty();
  // Where LoadPicture reads its files: the wait for a read is set here.
  PictureFiles& Pictures() { return pictures_; }

  void Refresh() override;

  // 0x00BBGGRR as the image's 0xFFRRGGBB.
  static QRgb ToRgb(Color color);

 protected:
  std::optional<PictureSize> ReadPicture(const std::string& path) override;
  void DrawPicture(halvick::PixelRect place) override;

 private:
  // Hands the image's pixels to the base (again, should a copy have shared them).
  void AttachImage(int logicalWidth, int logicalHeight);
  // An image of the device size, from the allocator where it gives one.
  QImage NewImage(int width, int height);

  Allocator allocator_;
  std::shared_ptr<void> memory_;  // the allocator's memory under image_, which goes first
  QImage image_;
  QImage picture_;
  PictureFiles pictures_;
};

}  // namespace halvick::qt
