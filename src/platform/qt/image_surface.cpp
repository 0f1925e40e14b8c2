#include "platform/qt/image_surface.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace halvick::qt {

ImageSurface::ImageSurface() : image_(1, 1, QImage::Format_RGB32) { image_.fill(ToRgb(back_)); }

QRgb ImageSurface::ToRgb(Color color) { return qRgb(RedOf(color), GreenOf(color), BlueOf(color)); }

void ImageSurface::Resize(int width, int height) {
  image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image_.fill(ToRgb(back_));
  dirty_ = image_.rect();
}

QRect ImageSurface::TakeDirty() {
  const QRect dirty = dirty_;
  dirty_ = QRect();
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
  if (pictureVisible_) DrawPicture();
  dirty_ = image_.rect();
  if (paint_) paint_();
}

void ImageSurface::Fill(long x0, long y0, long x1, long y1, QRgb rgb) {
  x0 = std::max(x0, 0L);
  y0 = std::max(y0, 0L);
  x1 = std::min(x1, static_cast<long>(image_.width()));
  y1 = std::min(y1, static_cast<long>(image_.height()));
  if (x0 >= x1 || y0 >= y1) return;
  const auto stride = static_cast<std::size_t>(image_.bytesPerLine()) / sizeof(QRgb);
  QRgb* row = reinterpret_cast<QRgb*>(image_.bits()) + static_cast<std::size_t>(y0) * stride;
  for (long y = y0; y < y1; ++y, row += stride) std::fill(row + x0, row + x1, rgb);
  dirty_ |= QRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                  static_cast<int>(y1 - y0));
}

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2, Color color) {
  const long ax = std::lround(x1), ay = std::lround(y1);
  const long bx = std::lround(x2), by = std::lround(y2);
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
  dirty_ |= QRect(QPoint(static_cast<int>(std::min(ax, bx)), static_cast<int>(std::min(ay, by))),
                  QPoint(static_cast<int>(std::max(ax, bx)), static_cast<int>(std::max(ay, by))));
}

void ImageSurface::DrawBox(float x, float y, float dx, float dy, Color color) {
  const long ax = std::lround(x), ay = std::lround(y);
  const long bx = std::lround(x + dx), by = std::lround(y + dy);
  Fill(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), ToRgb(color));
}

std::optional<PictureSize> ImageSurface::LoadPicture(const std::string& path) {
  // BMP, PNG and JPEG, whatever the file's name says.
  QImageReader reader(QFile::decodeName(path.c_str()));
  reader.setDecideFormatFromContent(true);
  QImage picture = reader.read();
  if (picture.isNull()) return std::nullopt;
  picture_ = picture.convertToFormat(QImage::Format_RGB32);
  return PictureSize{picture_.width(), picture_.height()};
}

QRect ImageSurface::PictureRect() const {
  return QRect(pictureLeft_, pictureTop_, picture_.width(), picture_.height());
}

void ImageSurface::DrawPicture() {
  if (picture_.isNull()) return;
  QPainter painter(&image_);
  painter.drawImage(pictureLeft_, pictureTop_, picture_);
  dirty_ |= PictureRect() & image_.rect();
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
