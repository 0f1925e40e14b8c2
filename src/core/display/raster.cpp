/*
 * Holds the parts of the raster that need not be inline: setup, whole-image fills, slanted lines,
 * polling and the record of changes. Lines and boxes end in FillClipped, which clips to the
 * attached size and widens the changed bounds until TakeDirty resets them. Paint arms a countdown
 * that each line or box lowers, and Poll runs when it reaches zero.
 */
#include "display/raster.h"

#include <algorithm>
#include <cstdlib>

namespace halvick {

void Raster::Attach(std::uint32_t* pixels, std::ptrdiff_t stride, std::int32_t width,
                    std::int32_t height) {
  pixels_ = pixels;
  stride_ = stride;
  // Without pixels the size is zero, so clipping drops every fill before the pointer is used.
  width_ = pixels ? std::max(width, 0) : 0;
  height_ = pixels ? std::max(height, 0) : 0;
  TakeDirty();
}

void Raster::SetScale(double scale) {
  // NaN fails both comparisons and so becomes 1 as well.
  scale_ = scale > 0 && scale <= kMaxScale ? scale : 1;
  unitScale_ = scale_ == 1;
}

std::int32_t Raster::LogicalLength(std::int32_t device) const {
  if (device <= 0) return 0;
  // The quotient is only a first guess, because Device rounds: at scale 1.25 a length of 6 gives
  // 4, but D(5) is 6, so the loops settle on 5.
  auto n = static_cast<std::int32_t>(device / scale_);
  while (n > 0 && Device(n) > device) --n;
  while (n < kFar && Device(n + 1) <= device) ++n;
  return n;
}

void Raster::Fill(Color color) {
  if (width_ == 0 || height_ == 0) return;
  const std::uint32_t pixel = layout_.PixelOf(color);
  // Rows without padding form one run of memory; otherwise the pixels between rows must stay
  // untouched.
  if (stride_ == width_) {
    std::fill(pixels_, pixels_ + static_cast<std::ptrdiff_t>(width_) * height_, pixel);
  } else {
    std::uint32_t* row = pixels_;
    for (std::int32_t y = 0; y < height_; ++y, row += stride_) std::fill(row, row + width_, pixel);
  }
  MarkAllDirty();
}

void Raster::Fill(PixelRect device, Color color) {
  FillClipped(device.Left, device.Top, device.Right, device.Bottom, color);
}

void Raster::FillScaled(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                        Color color) {
  FillClipped<true>(Device(x0), Device(y0), Device(x1), Device(y1), color);
}

void Raster::DrawSlanted(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
                         Color color) {
  // The longer axis advances one pixel a step; the other takes the nearest pixel, halves
  // upward: floor(i * d / steps + 1/2), which is the same pixel counted from either end.
  const std::int64_t dx = std::int64_t{bx} - ax, dy = std::int64_t{by} - ay;
  // Line sends only lines that differ on both axes here, so steps is at least 1 and the division
  // below never has a zero divisor.
  const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  // Only the steps whose pixel on the longer axis can lie in the image: a line held at kFar
  // has millions of them.
  const std::int64_t start = alongX ? ax : ay;
  const std::int64_t sign = (alongX ? dx : dy) > 0 ? 1 : -1;
  // One pixel of margin beyond the image; clipping removes what falls outside.
  const std::int64_t last = LogicalLength(alongX ? width_ : height_) + 1;
  std::int64_t first = 0, end = steps;
  if (sign > 0) {
    // From -1000 in an image 640 wide at scale 1, the loop starts at step 999 and ends no later
    // than step 1641.
    first = std::max<std::int64_t>(first, -1 - start);
    end = std::min(end, last - start);
  } else {
    first = std::max(first, start - last);
    end = std::min<std::int64_t>(end, start + 1);
  }
  const auto near = [steps](std::int64_t p) {
    // floor(p / steps + 1/2) = floor((2p + steps) / (2 steps)), rounded toward minus infinity.
    const std::int64_t n = 2 * p + steps, q = 2 * steps;
    // Integer division truncates toward zero, so negative values need their own form: with steps 4
    // and p -3, n is -2 and the result is -1, not 0.
    return n >= 0 ? n / q : -((-n + q - 1) / q);
  };
  for (std::int64_t i = first; i <= end; ++i) {
    const auto x = static_cast<std::int32_t>(ax + near(dx * i));
    const auto y = static_cast<std::int32_t>(ay + near(dy * i));
    FillLogical(x, y, x + 1, y + 1, color);
  }
}

bool Raster::Poll() {
  if (!painting_) {
    // Outside a paint the count is simply renewed and the draw goes ahead.
    drawsToPoll_ = kNever;
    return false;
  }
  if (!abandoned_ && poll_ && !poll_()) abandoned_ = true;
  // A count of 1 brings the very next draw back here, where abandoned_ skips it without calling
  // poll_ again.
  drawsToPoll_ = abandoned_ ? 1 : kDrawsPerPoll;
  return abandoned_;
}

void Raster::Paint(const std::function<void()>& handler) {
  if (!handler) return;
  painting_ = true;
  abandoned_ = false;
  drawsToPoll_ = kDrawsPerPoll;
  handler();
  painting_ = false;
  abandoned_ = false;
  drawsToPoll_ = kNever;
}

PixelRect Raster::Dirty() const {
  const PixelRect dirty{std::max(dirtyLeft_, 0), std::max(dirtyTop_, 0),
                        std::min(dirtyRight_, width_), std::min(dirtyBottom_, height_)};
  // Any empty result becomes the same all-zero rectangle, whatever the bounds held.
  return dirty.Empty() ? PixelRect{} : dirty;
}

void Raster::MarkAllDirty() {
  MarkDirty({0, 0, width_, height_});
  // Lets FillClipped skip its bounds until TakeDirty clears the flag.
  allDirty_ = true;
}

PixelRect Raster::TakeDirty() {
  const PixelRect dirty = Dirty();
  allDirty_ = false;
  dirtyLeft_ = dirtyTop_ = kNone;
  dirtyRight_ = dirtyBottom_ = -kNone;
  return dirty;
}

void Raster::MarkDirty(PixelRect device) {
  // An empty rectangle would still stretch the bounds: one at 50, 50 would widen a change of 0 to
  // 10 to 0 to 50.
  if (device.Empty()) return;
  dirtyLeft_ = std::min(dirtyLeft_, device.Left);
  dirtyTop_ = std::min(dirtyTop_, device.Top);
  dirtyRight_ = std::max(dirtyRight_, device.Right);
  dirtyBottom_ = std::max(dirtyBottom_, device.Bottom);
}

}  // namespace halvick
