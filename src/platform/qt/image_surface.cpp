#include "platform/qt/image_surface.h"

#include <sys/mman.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace halvick::qt {

ImageSurface::ImageSurface() { Resize(1, 1); }

QRgb ImageSurface::ToRgb(Color color) { return qRgb(RedOf(color), GreenOf(color), BlueOf(color)); }

namespace {

// An RGB32 image of the size. A large one lies in memory of its own, aligned to 2 MiB and
// marked for the system's huge pages where it has them: a refresh draws each column of the
// maze top to bottom, a new 4 KiB page at every pixel of a 4K image, and 2 MiB pages keep
// those reaches in the TLB (a sixth off the refresh at 3840 x 2160).
QImage NewImage(int width, int height) {
#if defined(MADV_HUGEPAGE)
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t bytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(QRgb);
  if (bytes >= 2 * kHugePage) {
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (void* memory = std::aligned_alloc(kHugePage, rounded)) {
      madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: without huge pages, plain ones
      return QImage(static_cast<uchar*>(memory), width, height,
                    static_cast<qsizetype>(width) * static_cast<qsizetype>(sizeof(QRgb)),
                    QImage::Format_RGB32, [](void* pixels) { std::free(pixels); }, memory);
    }
  }
#endif
  return QImage(width, height, QImage::Format_RGB32);
}

// A whole-number coordinate as the core passes them; halves (which it never passes) round
// away from zero, and far-off values are held where they clip away.
long Pixel(float value) {
  const float held = std::clamp(value, -1e9f, 1e9f);
  return static_cast<long>(held >= 0 ? held + 0.5f : held - 0.5f);
}

}  // namespace

void ImageSurface::Resize(int width, int height) {
  image_ = NewImage(std::max(width, 1), std::max(height, 1));
  image_.fill(ToRgb(back_));
  // The image is never shared, so its pixels stay where they are until the next resize.
  pixels_ = reinterpret_cast<QRgb*>(image_.bits());
  stride_ = static_cast<std::size_t>(image_.bytesPerLine()) / sizeof(QRgb);
  width_ = image_.width();
  height_ = image_.height();
  MarkAllDirty();
}

void ImageSurface::MarkAllDirty() {
  dirtyLeft_ = 0;
  dirtyTop_ = 0;
  dirtyRight_ = image_.width();
  dirtyBottom_ = image_.height();
}

void ImageSurface::Mark(long x0, long y0, long x1, long y1) {
  dirtyLeft_ = std::min(dirtyLeft_, x0);
  dirtyTop_ = std::min(dirtyTop_, y0);
  dirtyRight_ = std::max(dirtyRight_, x1);
  dirtyBottom_ = std::max(dirtyBottom_, y1);
}

QRect ImageSurface::TakeDirty() {
  QRect dirty;
  if (HasDirty()) {
    dirty = QRect(static_cast<int>(dirtyLeft_), static_cast<int>(dirtyTop_),
                  static_cast<int>(dirtyRight_ - dirtyLeft_),
                  static_cast<int>(dirtyBottom_ - dirtyTop_)) &
            image_.rect();
  }
  dirtyLeft_ = dirtyTop_ = std::numeric_limits<long>::max();
  dirtyRight_ = dirtyBottom_ = std::numeric_limits<long>::min();
  return dirty;
}

void ImageSurface::CoverScreen() {
  if (cover_) cover_();
}

void ImageSurface::SetBackColor(Color color) {
  back_ = color;
  if (backChanged_) backChanged_();
}

void ImageSurface::Refresh() {
  image_.fill(ToRgb(back_));
  pixels_ = reinterpret_cast<QRgb*>(image_.bits());  // the same, unless a copy had shared them
  if (pictureVisible_) DrawPicture();
  MarkAllDirty();
  if (!paint_) return;
  refreshing_ = true;
  abandoned_ = false;
  drawsToPoll_ = kDrawsPerPoll;
  paint_();
  refreshing_ = false;
  abandoned_ = false;
}

void ImageSurface::Fill(long x0, long y0, long x1, long y1, QRgb rgb) {
  x0 = std::max(x0, 0L);
  y0 = std::max(y0, 0L);
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  if (x0 >= x1 || y0 >= y1) return;
  QRgb* row = pixels_ + static_cast<std::size_t>(y0) * stride_ + static_cast<std::size_t>(x0);
  const auto width = static_cast<std::size_t>(x1 - x0);
  if (width == 1) {
    for (long y = y0; y < y1; ++y, row += stride_) *row = rgb;
  } else {
    for (long y = y0; y < y1; ++y, row += stride_) {
      for (std::size_t x = 0; x < width; ++x) row[x] = rgb;
    }
  }
  Mark(x0, y0, x1, y1);
}

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2, Color color) {
  if (Skip()) return;
  const long ax = Pixel(x1), ay = Pixel(y1);
  const long bx = Pixel(x2), by = Pixel(y2);
  if (ay == by || ax == bx) {
    // Both end points are covered.
    Fill(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1,
         ToRgb(color));
    return;
  }
  // The core draws no slanted lines; should one come, QPainter draws it with both ends.
  QPainter painter(&image_);
  painter.setPen(QColor(ToRgb(color)));
  painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  painter.drawPoint(QPointF(x2, y2));
  Mark(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1);
}

void ImageSurface::DrawBox(float x, float y, float dx, float dy, Color color) {
  if (Skip()) return;
  const long ax = Pixel(x), ay = Pixel(y);
  const long bx = Pixel(x + dx), by = Pixel(y + dy);
  Fill(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), ToRgb(color));
}

std::optional<PictureSize> ImageSurface::LoadPicture(const std::string& path) {
  QImage picture = pictures_.Load(path);
  if (picture.isNull()) return std::nullopt;
  picture_ = std::move(picture);
  return PictureSize{picture_.width(), picture_.height()};
}

QRect ImageSurface::PictureRect() const {
  return QRect(pictureLeft_, pictureTop_, picture_.width(), picture_.height());
}

void ImageSurface::DrawPicture() {
  if (picture_.isNull()) return;
  QPainter painter(&image_);
  painter.drawImage(pictureLeft_, pictureTop_, picture_);
  const QRect area = PictureRect();
  Mark(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
}

void ImageSurface::SetPictureTop(float top) { pictureTop_ = static_cast<int>(std::floor(top)); }

void ImageSurface::SetPictureLeft(float left) { pictureLeft_ = static_cast<int>(std::floor(left)); }

void ImageSurface::SetPictureVisible(bool visible) {
  if (visible) {
    DrawPicture();
  } else if (pictureVisible_ && !picture_.isNull()) {
    const QRect area = PictureRect();
    Fill(area.left(), area.top(), area.left() + area.width(), area.top() + area.height(),
         ToRgb(back_));
  }
  pictureVisible_ = visible;
}

WindowMetrics ImageSurface::Metrics() const {
  WindowMetrics metrics;
  metrics.WidthTwips = image_.width() * metrics.TwipsPerPixelX;
  metrics.HeightTwips = image_.height() * metrics.TwipsPerPixelY;
  return metrics;
}

}  // namespace halvick::qt
