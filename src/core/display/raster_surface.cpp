/*
 * Keeps one picture over a background colour in the raster and passes lines and boxes straight to
 * it. A change to the picture runs in a fixed order: ErasePicture while the old place, size and
 * visibility still hold, then the new value, then ShowPicture. Erasing restores only the
 * background, so lines that lay there stay gone until something draws them again.
 */
#include "display/raster_surface.h"

#include <algorithm>
#include <cmath>

namespace halvick {

namespace {

// A place given in pixels as the whole pixel it starts in (halves round down), held within
// the raster's far bound so that any sum with a picture's size stays in range; NaN is 0.
std::int32_t WholePixel(float value) {
  // Must come first: clamp lets NaN through, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  const double held =
      std::clamp(static_cast<double>(value), -double{Raster::kFar}, double{Raster::kFar});
  // Floor, not truncation, keeps negative places consistent: -0.5 gives -1, as 2.5 gives 2.
  return static_cast<std::int32_t>(std::floor(held));
}

}  // namespace

RasterSurface::RasterSurface(PixelLayout layout) { raster_.SetLayout(layout); }

std::int32_t RasterSurface::DeviceLength(std::int32_t logical) const {
  return raster_.ToDevice(logical);
}

void RasterSurface::AttachPixels(std::uint32_t* pixels, std::ptrdiff_t stride, std::int32_t width,
                                 std::int32_t height, std::int32_t logicalWidth,
                                 std::int32_t logicalHeight) {
  raster_.Attach(pixels, stride, width, height);
  logicalWidth_ = std::max(logicalWidth, 0);
  logicalHeight_ = std::max(logicalHeight, 0);
  raster_.Fill(back_);
  if (PictureShown()) ShowPicture();
}

PixelRect RasterSurface::PictureRect() const {
  if (pictureWidth_ <= 0 || pictureHeight_ <= 0) return {};
  return {raster_.ToDevice(pictureLeft_), raster_.ToDevice(pictureTop_),
          raster_.ToDevice(pictureLeft_ + pictureWidth_),
          raster_.ToDevice(pictureTop_ + pictureHeight_)};
}

void RasterSurface::CoverScreen() {
  if (cover_) cover_();
}

void RasterSurface::SetBackColor(Color color) {
  // Repaints nothing, but an ErasePicture before the next Refresh already fills with the new
  // colour.
  back_ = color;
  if (backChanged_) backChanged_();
}

void RasterSurface::Refresh() {
  raster_.Fill(back_);
  if (PictureShown()) ShowPicture();
  raster_.Paint(paint_);
}

void RasterSurface::DrawLine(float x1, float y1, float x2, float y2, Color color) {
  raster_.DrawLine(x1, y1, x2, y2, color);
}

void RasterSurface::DrawBox(float x, float y, float dx, float dy, Color color) {
  raster_.DrawBox(x, y, dx, dy, color);
}

std::optional<PictureSize> RasterSurface::LoadPicture(const std::string& path) {
  // Reading first means a failure leaves the shown picture and its size untouched.
  const std::optional<PictureSize> size = ReadPicture(path);
  if (!size) return std::nullopt;
  ErasePicture();
  pictureWidth_ = std::clamp(size->Width, 0, Raster::kFar);
  pictureHeight_ = std::clamp(size->Height, 0, Raster::kFar);
  if (PictureShown()) ShowPicture();
  return size;
}

void RasterSurface::SetPictureTop(float top) { MovePicture(pictureTop_, top); }

void RasterSurface::SetPictureLeft(float left) { MovePicture(pictureLeft_, left); }

void RasterSurface::MovePicture(std::int32_t& edge, float place) {
  const std::int32_t whole = WholePixel(place);
  // A move within the same pixel, such as 10.0 to 10.7, costs no redraw.
  if (whole == edge) return;
  ErasePicture();
  edge = whole;
  if (PictureShown()) ShowPicture();
}

void RasterSurface::SetPictureVisible(bool visible) {
  // Must precede the flag change, since ErasePicture does nothing once the picture counts as
  // hidden.
  if (!visible) ErasePicture();
  pictureVisible_ = visible;
  if (PictureShown()) ShowPicture();
}

WindowMetrics RasterSurface::Metrics() const {
  WindowMetrics metrics;
  metrics.WidthTwips = logicalWidth_ * metrics.TwipsPerPixelX;
  metrics.HeightTwips = logicalHeight_ * metrics.TwipsPerPixelY;
  return metrics;
}

void RasterSurface::ShowPicture() {
  const PixelRect place = PictureRect();
  const PixelRect within{std::max(place.Left, 0), std::max(place.Top, 0),
                         std::min(place.Right, raster_.Width()),
                         std::min(place.Bottom, raster_.Height())};
  if (within.Empty()) return;
  // Gets the unclipped place so that scaling stays right: -20 to 80 on 60 pixels is still drawn
  // 100 wide, while only 0 to 60 is marked.
  DrawPicture(place);
  raster_.MarkDirty(within);
}

void RasterSurface::ErasePicture() {
  if (PictureShown()) raster_.Fill(PictureRect(), back_);
}

}  // namespace halvick
