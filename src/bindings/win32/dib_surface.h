#pragma once

// The saver's drawing surface in the Win32 binding: a backing DIB section that the core's
// raster draws into, the picture control over it, and the present of what changed to the
// saver window. The image has the monitor's device pixels; at a DPI above 96 the maze is
// laid out on the logical size (Metrics) and the raster scales every coordinate.
// The windows themselves are in saver_windows.h.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/raster.h"
#include "display/surface.h"
#include "bindings/win32/win32_services.h"

namespace halvick::win32 {

class DibSurface : public Surface, public Presenter {
 public:
  DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;
  ~DibSurface() override;

  // The window the surface is presented on, whose client area gives the metrics.
  void SetWindow(void* window) { window_ = window; }
  // Device pixels per logical pixel: the monitor's DPI / 96. Set before Resize.
  void SetScale(double scale) { raster_.SetScale(scale); }
  // A new backing image of the size in device pixels, cleared to the background colour.
  void Resize(int width, int height);
  Color BackColor() const { return backColor_; }
  // The paint handler, which Refresh runs after clearing.
  void SetPaintHandler(std::function<void()> handler) { paint_ = std::move(handler); }
  // What CoverScreen does: the window places itself over the screen and resizes the image.
  void SetCoverHandler(std::function<void()> handler) { cover_ = std::move(handler); }
  // Called when the background colour changes (the plain windows of the other monitors).
  void SetBackColorHandler(std::function<void()> handler) { backChanged_ = std::move(handler); }
  // Copies device pixels [left, right) x [top, bottom) of the image, with the picture over
  // it, to the DC.
  void PaintRegion(void* dc, int left, int top, int right, int bottom);

  void CoverScreen() override;
  void SetBackColor(Color color) override;
  void SetForeColor(Color color) override { foreColor_ = color; }
  void Refresh() override;
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override;
  void DrawBox(float x, float y, float dx, float dy, Color color) override;
  std::optional<PictureSize> LoadPicture(const std::string& path) override;
  void SetPictureTop(float top) override;
  void SetPictureLeft(float left) override;
  void SetPictureVisible(bool visible) override;
  WindowMetrics Metrics() const override;
  Raster* PixelRaster() override { return &raster_; }

  void Present() override;
  bool Pending() const override { return raster_.HasDirty(); }

 private:
  struct Backing;
  struct Picture;
  void MarkPictureDirty();
  // The picture's device pixels: its logical place and size, scaled.
  PixelRect PictureRect() const;

  void* window_ = nullptr;
  std::unique_ptr<Backing> backing_;
  Raster raster_;
  std::unique_ptr<Picture> picture_;
  std::function<void()> paint_;
  std::function<void()> cover_;
  std::function<void()> backChanged_;
  Color backColor_ = 0;
  Color foreColor_ = 0;
};

}  // namespace halvick::win32
