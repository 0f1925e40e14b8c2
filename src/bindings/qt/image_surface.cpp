#include "bindings/qt/image_surface.h"

#include <sys/mman.h>

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace halvick::qt {

ImageSurface::ImageSurface() : RasterSurface(kOpaqueRgb) { Resize(1, 1); }

QRgb ImageSurface::ToRgb(Color color) { return kOpaqueRgb.PixelOf(color); }

namespace {

// An RGB32 image of the size. A large one lies in memory of its own, aligned to 2 MiB and
// marked for the system's huge pages where it has them: a refresh draws each column of the
// maze top to bottom, a new 4 KiB page at every pixel of a 4K image, and 2 MiB pages keep
// those reaches in the TLB (a sixth off the refresh at 3840 x 2160).
QImage HeapImage(int width, int height) {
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

QImage ImageSurface::NewImage(int width, int height) {
  memory_.reset();
  if (allocator_) {
    if (std::optional<PixelMemory> memory = allocator_(width, height)) {
      memory_ = std::move(memory->Owner);
      return QImage(reinterpret_cast<uchar*>(memory->Pixels), width, height,
                    static_cast<qsizetype>(memory->BytesPerLine), QImage::Format_RGB32);
    }
  }
  return HeapImage(width, height);
}

void ImageSurface::SetAllocator(Allocator allocator) {
  allocator_ = std::move(allocator);
  // The pixels move, row by row, and the raster draws into their new place.
  const QImage old = std::exchange(image_, QImage());
  std::shared_ptr<void> oldMemory = memory_;
  image_ = NewImage(old.width(), old.height());
  AttachImage(LogicalWidth(), LogicalHeight());
  const auto rowBytes = static_cast<std::size_t>(old.width()) * sizeof(QRgb);
  for (int y = 0; y < old.height(); ++y)
    std::memcpy(image_.scanLine(y), old.constScanLine(y), rowBytes);
  MarkAllDirty();
}

void ImageSurface::Resize(int width, int height, double scale) {
  SetScale(scale);
  width = std::max(width, 1);
  height = std::max(height, 1);
  image_ = NewImage(std::max(DeviceLength(width), 1), std::max(DeviceLength(height), 1));
  AttachImage(width, height);
}

void ImageSurface::ResizeDevice(int width, int height, double scale) {
  SetScale(scale);
  image_ = NewImage(std::max(width, 1), std::max(height, 1));
  AttachImage(std::max(LogicalLength(image_.width()), 1),
              std::max(LogicalLength(image_.height()), 1));
}

void ImageSurface::AttachImage(int logicalWidth, int logicalHeight) {
  // bits() detaches a shared image; this one is never shared, so its pixels stay where they
  // are until the next resize.
  AttachPixels(reinterpret_cast<std::uint32_t*>(image_.bits()),
               image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb)), image_.width(),
               image_.height(), logicalWidth, logicalHeight);
}

QRect ImageSurface::TakeDirty() {
  const halvick::PixelRect dirty = PixelRaster()->TakeDirty();
  if (dirty.Empty()) return {};
  return QRect(dirty.Left, dirty.Top, dirty.Right - dirty.Left, dirty.Bottom - dirty.Top);
}

void ImageSurface::Refresh() {
  // The same pixels, unless a copy had shared them.
  if (reinterpret_cast<std::uint32_t*>(image_.bits()) != PixelsRaster().Pixels()) {
    AttachImage(LogicalWidth(), LogicalHeight());
  }
  RasterSurface::Refresh();
}

std::optional<PictureSize> ImageSurface::ReadPicture(const std::string& path) {
  QImage picture = pictures_.Load(path);
  if (picture.isNull()) return std::nullopt;
  picture_ = std::move(picture);
  return PictureSize{picture_.width(), picture_.height()};
}

void ImageSurface::DrawPicture(halvick::PixelRect place) {
  if (picture_.isNull()) return;
  QPainter painter(&image_);
  const QRect target(place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top);
  if (target.size() == picture_.size()) {
    painter.drawImage(target.topLeft(), picture_);
  } else {
    // At its logical size on the device's pixels, smoothly scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
  }
}

}  // namespace halvick::qt
