#pragma once

#include <QImage>
#include <QRect>
#include <functional>

#include "display/raster.h"
#include "bindings/qt/picture_file.h"
#include "display/surface.h"

namespace halvick::qt {

// The saver window's backing image as the core draws on it: the core's raster draws the lines
// and boxes into the image's pixels and keeps what changed since the last presentation as
// one rectangle, which the window takes to show only that. The surface adds the picture.
// The image has the device's pixels: on a screen whose device pixel ratio is not 1 the maze
// is laid out on the logical size (Metrics) and the raster scales every coordinate.
class ImageSurface : public Surface {
 public:
  ImageSurface();

  // A new image for a window of the logical size at the scale (device pixels per logical
  // pixel), cleared to the background colour. The image is the device's size.
  void Resize(int width, int height, double scale = 1);
  // A new image of the device size at the scale, for a window given in device pixels (one of
  // another program); the logical size is the largest that fits.
  void ResizeDevice(int width, int height, double scale);
  const QImage& Image() const { return image_; }
  // The window's size in logical pixels, and the scale.
  QSize LogicalSize() const { return logicalSize_; }
  double Scale() const { return raster_.Scale(); }
  // What was drawn since the last call, in device pixels, and forgets it.
  QRect TakeDirty();
  bool HasDirty() const { return raster_.HasDirty(); }
  // Everything is to be shown again (the window was uncovered).
  void MarkAllDirty() { raster_.MarkAllDirty(); }
  Color BackColor() const { return back_; }
  // The paint handler, which Refresh runs after clearing.
  void SetPaintHandler(std::function<void()> handler) { paint_ = std::move(handler); }
  // What CoverScreen does: the window places itself over the screen and resizes the image.
  void SetCoverHandler(std::function<void()> handler) { cover_ = std::move(handler); }
  // Called when the background colour changes (the plain windows of the other screens).
  void SetBackColorHandler(std::function<void()> handler) { backChanged_ = std::move(handler); }
  // Called every kDrawsPerPoll lines and boxes of a refresh, which has no yields of its own
  // and takes a third of a second at 3840 x 2160, hall width 1, so that input is handled
  // while it runs. Once it returns false the rest of the refresh draws nothing: the program
  // is ending, or a new maze is to follow, and the picture would never be shown.
  void SetRefreshPoll(std::function<bool()> poll) { raster_.SetPoll(std::move(poll)); }
  static constexpr int kDrawsPerPoll = Raster::kDrawsPerPoll;
  // Where LoadPicture reads its files: the wait for a read is set here.
  PictureFiles& Pictures() { return pictures_; }

  void CoverScreen() override;
  void SetBackColor(Color color) override;
  void SetForeColor(Color color) override { fore_ = color; }
  void Refresh() override;
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override;
  void DrawBox(float x, float y, float dx, float dy, Color color) override;
  std::optional<PictureSize> LoadPicture(const std::string& path) override;
  void SetPictureTop(float top) override;
  void SetPictureLeft(float left) override;
  void SetPictureVisible(bool visible) override;
  WindowMetrics Metrics() const override;
  Raster* PixelRaster() override { return &raster_; }

  // 0x00BBGGRR as the image's 0xFFRRGGBB.
  static QRgb ToRgb(Color color);

 private:
  // Points the raster at the image's pixels (again, should a copy have shared them).
  void AttachImage();
  void DrawPicture();
  // Where the picture lies in device pixels: its logical place and size, scaled.
  QRect PictureRect() const;

  QImage image_;
  QSize logicalSize_{1, 1};
  Raster raster_;
  QImage picture_;
  PictureFiles pictures_;
  Color back_ = 0;
  Color fore_ = 0;
  int pictureTop_ = 0;
  int pictureLeft_ = 0;
  bool pictureVisible_ = false;
  std::function<void()> paint_;
  std::function<void()> cover_;
  std::function<void()> backChanged_;
};

}  // namespace halvick::qt
