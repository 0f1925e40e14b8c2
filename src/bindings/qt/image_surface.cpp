#include "bindings/qt/image_surface.h"

#include <sys/mman.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace halvick::qt {

ImageSurface::ImageSurface() {
  raster_.SetLayout(kOpaqueRgb);
  Resize(1, 1);
}

QRgb ImageSurface::ToRgb(Color color) { return kOpaqueRgb.PixelOf(color); }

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
      return QImage(
          static_cast<uchar*>(memory), width, height,
          static_cast<qsizetype>(width) * static_cast<qsizetype>(sizeof(QRgb)),
          QImage::Format_RGB32, [](void* pixels) { std::free(pixels); }, memory);
    }
  }
#endif
  return QImage(width, height, QImage::Format_RGB32);
}

}  // namespace

void ImageSurface::Resize(int width, int height, double scale) {
  raster_.SetScale(scale);
  logicalSize_ = QSize(std::max(width, 1), std::max(height, 1));
  image_ = NewImage(std::max(raster_.ToDevice(static_cast<float>(logicalSize_.width())), 1),
                    std::max(raster_.ToDevice(static_cast<float>(logicalSize_.height())), 1));
  AttachImage();
  raster_.Fill(back_);
}

void ImageSurface::ResizeDevice(int width, int height, double scale) {
  raster_.SetScale(scale);
  image_ = NewImage(std::max(width, 1), std::max(height, 1));
  logicalSize_ = QSize(std::max(raster_.LogicalLength(image_.width()), 1),
                       std::max(raster_.LogicalLength(image_.height()), 1));
  AttachImage();
  raster_.Fill(back_);
}

void ImageSurface::AttachImage() {
  // bits() detaches a shared image; this one is never shared, so its pixels stay where they
  // are until the next resize.
  raster_.Attach(reinterpret_cast<std::uint32_t*>(image_.bits()),
                 image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb)), image_.width(),
                 image_.height());
  raster_.MarkAllDirty();
}

QRect ImageSurface::TakeDirty() {
  const PixelRect dirty = raster_.TakeDirty();
  if (dirty.Empty()) return {};
  return QRect(dirty.Left, dirty.Top, dirty.Right - dirty.Left, dirty.Bottom - dirty.Top);
}

void ImageSurface::CoverScreen() {
  if (cover_) cover_();
}

void ImageSurface::SetBackColor(Color color) {
  back_ = color;
  if (backChanged_) backChanged_();
}

void ImageSurface::Refresh() {
  // The same pixels, unless a copy had shared them.
  if (reinterpret_cast<std::uint32_t*>(image_.bits()) != raster_.Pixels()) AttachImage();
  raster_.Fill(back_);
  if (pictureVisible_) DrawPicture();
  raster_.Paint(paint_);
}

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2, Color color) {
  raster_.DrawLine(x1, y1, x2, y2, color);
}

void ImageSurface::DrawBox(float x, float y, float dx, float dy, Color color) {
  raster_.DrawBox(x, y, dx, dy, color);
}

std::optional<PictureSize> ImageSurface::LoadPicture(const std::string& path) {
  QImage picture = pictures_.Load(path);
  if (picture.isNull()) return std::nullopt;
  picture_ = std::move(picture);
  return PictureSize{picture_.width(), picture_.height()};
}

QRect ImageSurface::PictureRect() const {
  const auto device = [this](int logical) { return raster_.ToDevice(static_cast<float>(logical)); };
  const int left = device(pictureLeft_), top = device(pictureTop_);
  return QRect(left, top, device(pictureLeft_ + picture_.width()) - left,
               device(pictureTop_ + picture_.height()) - top);
}

void ImageSurface::DrawPicture() {
  if (picture_.isNull()) return;
  QPainter painter(&image_);
  if (raster_.Scale() == 1) {
    painter.drawImage(pictureLeft_, pictureTop_, picture_);
  } else {
    // At its logical size on the device's pixels, smoothly scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), picture_);
  }
  const QRect area = PictureRect();
  raster_.MarkDirty(
      {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
}

void ImageSurface::SetPictureTop(float top) { pictureTop_ = static_cast<int>(std::floor(top)); }

void ImageSurface::SetPictureLeft(float left) { pictureLeft_ = static_cast<int>(std::floor(left)); }

void ImageSurface::SetPictureVisible(bool visible) {
  if (visible) {
    DrawPicture();
  } else if (pictureVisible_ && !picture_.isNull()) {
    const QRect area = PictureRect();
    raster_.Fill({area.left(), area.top(), area.left() + area.width(), area.top() + area.height()},
                 back_);
  }
  pictureVisible_ = visible;
}

WindowMetrics ImageSurface::Metrics() const {
  WindowMetrics metrics;
  metrics.WidthTwips = logicalSize_.width() * metrics.TwipsPerPixelX;
  metrics.HeightTwips = logicalSize_.height() * metrics.TwipsPerPixelY;
  return metrics;
}

}  // namespace halvick::qt
