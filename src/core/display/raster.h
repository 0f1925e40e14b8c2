#pragma once

// The one raster of every binding: it draws the surface contract's lines and boxes into 32-bit
// pixels that the binding owns (a QImage, a DIB section), and keeps the rectangle that changed
// so that the binding presents only that. A binding hands it the memory and the layout of its
// pixels, keeps the picture, and presents.
//
// Coordinates come in logical pixels, as the maze is laid out; the raster maps them to the
// device pixels of the memory by one rule: logical pixel [x, x + 1) covers device pixels
// [D(x), D(x + 1)), D(v) = floor(v * scale + 1/2). So adjacent cells share their edges
// without seams or overlaps, and a wall is as many device pixels wide as one logical pixel
// covers. At scale 1, D(v) = v.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "base/color.h"

// The few steps of every line and box go inline into the repaint's loop.
#if defined(__GNUC__)
#define HALVICK_RASTER_INLINE [[gnu::always_inline]] inline
#else
#define HALVICK_RASTER_INLINE inline
#endif

namespace halvick {

// Where a colour's channels lie in a 32-bit pixel, and the bits every pixel has set besides.
struct PixelLayout {
  std::uint8_t RedShift = 16;
  std::uint8_t GreenShift = 8;
  std::uint8_t BlueShift = 0;
  std::uint32_t Fixed = 0;

  constexpr std::uint32_t PixelOf(Color color) const {
    return Fixed | static_cast<std::uint32_t>(RedOf(color)) << RedShift |
           static_cast<std::uint32_t>(GreenOf(color)) << GreenShift |
           static_cast<std::uint32_t>(BlueOf(color)) << BlueShift;
  }
};

// 0xFFRRGGBB: Qt's RGB32 images.
inline constexpr PixelLayout kOpaqueRgb{16, 8, 0, 0xFF000000u};
// 0x00RRGGBB: 32-bit DIB sections.
inline constexpr PixelLayout kDibRgb{16, 8, 0, 0};

// Device pixels [Left, Right) x [Top, Bottom); empty when either side is not positive.
struct PixelRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;

  constexpr bool Empty() const { return Left >= Right || Top >= Bottom; }
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Raster {
 public:
  // Coordinates beyond this many logical pixels from the origin are held there: far enough
  // out to clip away at any scale, near enough that no sum overflows. NaN counts as far to
  // the left or top.
  static constexpr std::int32_t kFar = 1 << 24;
  // The largest scale (device pixels per logical pixel) the raster takes.
  static constexpr double kMaxScale = 64;
  // How many lines and boxes of a paint run between two calls of the poll.
  static constexpr int kDrawsPerPoll = 1 << 16;

  // Draws into width x height pixels, stride pixels from one row to the next. Forgets what
  // changed before; the memory is the binding's and must outlive its use here.
  void Attach(std::uint32_t* pixels, std::ptrdiff_t stride, std::int32_t width,
              std::int32_t height);
  void SetLayout(PixelLayout layout) { layout_ = layout; }
  // Device pixels per logical pixel, in (0, kMaxScale]; other values are taken as 1.
  void SetScale(double scale);
  double Scale() const { return scale_; }

  const std::uint32_t* Pixels() const { return pixels_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::uint32_t PixelOf(Color color) const { return layout_.PixelOf(color); }

  // D(v): the device coordinate of a logical one (rounded to a whole logical pixel first,
  // halves upward, as every line and box is). Bindings place the picture by it.
  std::int32_t ToDevice(float logical) const { return Device(Logical(logical)); }
  std::int32_t ToDevice(std::int32_t logical) const { return Device(Held(logical)); }
  // The logical length that fits in a device length: the largest n with D(n) <= device.
  std::int32_t LogicalLength(std::int32_t device) const;

  // The whole image in the colour.
  void Fill(Color color);
  // Device pixels in the colour, clipped to the image.
  void Fill(PixelRect device, Color color);

  // The surface contract's line: every logical pixel from (x1, y1) to (x2, y2), both ends
  // included. Slanted lines step along the longer axis one pixel at a time, the other axis
  // rounded halves upward, which covers the same pixels in either direction.
  HALVICK_RASTER_INLINE void DrawLine(float x1, float y1, float x2, float y2, Color color) {
    if (--drawsToPoll_ == 0 && Poll()) return;
    Line(Logical(x1), Logical(y1), Logical(x2), Logical(y2), color);
  }

  // The surface contract's box: corners (x, y) and (x + dx, y + dy), each side from the
  // smaller coordinate up to but not including the larger one.
  HALVICK_RASTER_INLINE void DrawBox(float x, float y, float dx, float dy, Color color) {
    if (--drawsToPoll_ == 0 && Poll()) return;
    Box(Logical(x), Logical(y), Logical(x + dx), Logical(y + dy), color);
  }

  // The same for whole numbers, as the repaint computes its walls: the very pixels of the
  // forms above, without a conversion from floating point.
  HALVICK_RASTER_INLINE void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                      std::int32_t y2, Color color) {
    if (--drawsToPoll_ == 0 && Poll()) return;
    Line(Held(x1), Held(y1), Held(x2), Held(y2), color);
  }
  HALVICK_RASTER_INLINE void DrawBox(std::int32_t x, std::int32_t y, std::int32_t dx,
                                     std::int32_t dy, Color color) {
    if (--drawsToPoll_ == 0 && Poll()) return;
    Box(Held(x), Held(y), Held(std::int64_t{x} + dx), Held(std::int64_t{y} + dy), color);
  }

  // What changed since the last TakeDirty, within the image.
  PixelRect Dirty() const;
  bool HasDirty() const { return !Dirty().Empty(); }
  // What changed, and forgets it.
  PixelRect TakeDirty();
  // Adds device pixels to what changed (the binding drew the picture there).
  void MarkDirty(PixelRect device);
  void MarkAllDirty();

  // Called every kDrawsPerPoll lines and boxes while Paint runs, so that a long paint lets
  // input in. Once it returns false the rest of that paint draws nothing.
  void SetPoll(std::function<bool()> poll) { poll_ = std::move(poll); }
  // Runs the paint handler with the poll armed.
  void Paint(const std::function<void()>& handler);

 private:
  static constexpr std::int32_t Min(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
  static constexpr std::int32_t Max(std::int32_t a, std::int32_t b) { return a < b ? b : a; }

  HALVICK_RASTER_INLINE void Line(std::int32_t ax, std::int32_t ay, std::int32_t bx,
                                  std::int32_t by, Color color) {
    if (ax == bx || ay == by) {
      FillLogical(Min(ax, bx), Min(ay, by), Max(ax, bx) + 1, Max(ay, by) + 1, color);
    } else {
      DrawSlanted(ax, ay, bx, by, color);
    }
  }
  HALVICK_RASTER_INLINE void Box(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
                                 Color color) {
    FillLogical(Min(ax, bx), Min(ay, by), Max(ax, bx), Max(ay, by), color);
  }

  static constexpr std::int32_t Held(std::int64_t value) {
    return static_cast<std::int32_t>(value < -kFar ? -kFar : value > kFar ? kFar : value);
  }
  // A coordinate as a whole logical pixel: held within kFar, halves upward. Shifted up by
  // kShift, every held value is positive and truncation is the floor; no branches.
  static std::int32_t Logical(float value) {
    const float held = std::min(std::max(-kFarF, value), kFarF);  // NaN gives -kFar
    return static_cast<std::int32_t>(static_cast<double>(held) + (0.5 + kShift)) - kShift;
  }
  std::int32_t Device(std::int32_t logical) const {
    if (unitScale_) return logical;
    // |logical * scale| < 2^31: a 64-bit truncation, shifted to stay positive.
    return static_cast<std::int32_t>(
        static_cast<std::int64_t>(logical * scale_ + (0.5 + kDeviceShift)) - kDeviceShift);
  }
  static constexpr float kFarF = static_cast<float>(kFar);
  static constexpr std::int32_t kShift = 2 * kFar;
  static constexpr std::int64_t kDeviceShift = std::int64_t{1} << 32;

  // Logical pixels [x0, x1) x [y0, y1).
  // At scale 1 the device pixels are the logical ones; any other scale takes the fill out of
  // line (FillScaled), which keeps the repaint's loop at scale 1 as small as it was.
  HALVICK_RASTER_INLINE void FillLogical(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                         std::int32_t y1, Color color) {
    if (unitScale_) {
      FillClipped(x0, y0, x1, y1, color);
    } else {
      FillScaled(x0, y0, x1, y1, color);
    }
  }
  // Logical pixels [x0, x1) x [y0, y1) at a scale other than 1.
  void FillScaled(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Color color);
  template <bool Scaled = false>
  HALVICK_RASTER_INLINE void FillClipped(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                         std::int32_t y1, Color color) {
    x0 = Max(x0, 0);
    y0 = Max(y0, 0);
    x1 = Min(x1, width_);
    y1 = Min(y1, height_);
    if (x0 >= x1 || y0 >= y1) return;
    const std::uint32_t pixel = layout_.PixelOf(color);
    std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y0) * stride_ + x0;
    if (x1 - x0 == 1) {
      // A vertical wall: one store a row.
      for (std::int32_t y = y0; y < y1; ++y, row += stride_) *row = pixel;
    } else if (Scaled && x1 - x0 == 2) {
      // A vertical wall at a scale of 2: two stores a row.
      for (std::int32_t y = y0; y < y1; ++y, row += stride_) row[0] = row[1] = pixel;
    } else {
      const std::ptrdiff_t width = x1 - x0;
      for (std::int32_t y = y0; y < y1; ++y, row += stride_) {
        for (std::ptrdiff_t x = 0; x < width; ++x) row[x] = pixel;
      }
    }
    // Once everything has changed (a refresh), nothing more is stored per draw.
    if (allDirty_) return;
    dirtyLeft_ = Min(dirtyLeft_, x0);
    dirtyTop_ = Min(dirtyTop_, y0);
    dirtyRight_ = Max(dirtyRight_, x1);
    dirtyBottom_ = Max(dirtyBottom_, y1);
  }
  void DrawSlanted(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, Color color);
  // Called when the count of draws runs out: whether this draw and the rest of the paint are
  // to be left out, polling when a paint is due a poll.
  bool Poll();

  std::uint32_t* pixels_ = nullptr;
  std::ptrdiff_t stride_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  PixelLayout layout_{};
  double scale_ = 1;
  bool unitScale_ = true;
  // What changed: [left, right) x [top, bottom), empty when left >= right; once taken, every
  // bound lies beyond the others so that the next change sets all four.
  static constexpr std::int32_t kNone = 0x7FFFFFFF;
  std::int32_t dirtyLeft_ = kNone, dirtyTop_ = kNone, dirtyRight_ = -kNone, dirtyBottom_ = -kNone;
  bool allDirty_ = false;  // the whole image has changed
  std::function<bool()> poll_;
  // Draws until the next call of Poll: kDrawsPerPoll in a paint; 1 once a paint is
  // abandoned, so that every draw asks; as good as never outside a paint. 64 bits, which the
  // pixels' stores cannot alias.
  static constexpr std::int64_t kNever = std::int64_t{1} << 62;
  std::int64_t drawsToPoll_ = kNever;
  bool painting_ = false;
  bool abandoned_ = false;
};

}  // namespace halvick
