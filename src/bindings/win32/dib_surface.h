#pragma once

// The saver's drawing surface in the Win32 binding: a backing DIB section that the core's
// surface base draws into, with the picture (a bitmap read from file) drawn into it, and the
// present of what changed to the saver window. The image has the monitor's device pixels; at
// a DPI above 96 the maze is laid out on the logical size (Metrics) and the raster scales
// every coordinate. The windows themselves are in saver_windows.h.

#include <memory>
#include <optional>
#include <string>

#include "bindings/win32/win32_services.h"
#include "display/raster_surface.h"

namespace halvick::win32 {

class DibSurface : public RasterSurface, public Presenter {
 public:
  DibSurface();
  ~DibSurface() override;

  // The window the surface is presented on.
  void SetWindow(void* window) { window_ = window; }
  // A new backing image of the size in device pixels at the scale set before (the monitor's
  // DPI / 96), cleared to the background colour; the logical size is the largest that fits.
  void Resize(int width, int height);
  // Puts device pixels [left, right) x [top, bottom) of the image on the DC, straight from the
  // section's bits (SetDIBitsToDevice).
  void PaintRegion(void* dc, int left, int top, int right, int bottom);

  void Present() override;
  bool Pending() const override { return HasDirty(); }
  // The refresh rate of its window's monitor.
  FrameHost::Duration Frame() const override;

 protected:
  std::optional<PictureSize> ReadPicture(const std::string& path) override;
  void DrawPicture(PixelRect place) override;

 private:
  struct Backing;
  struct Picture;

  void* window_ = nullptr;
  std::unique_ptr<Backing> backing_;
  std::unique_ptr<Picture> picture_;
};

}  // namespace halvick::win32
