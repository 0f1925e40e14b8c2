#include "bindings/qt/saver_widgets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace halvick::qt {

namespace {

// A key comes as KeyDown, then KeyPress when it types a character, as on Windows.
void ForwardKey(SaverWindow& saver, const QKeyEvent& event) {
  saver.Form_KeyDown();
  if (!event.text().isEmpty()) saver.Form_KeyPress();
}

// A move with the pointer's position on the screen; the saver's logic decides what counts.
void ForwardMove(SaverWindow& saver, const QMouseEvent& event) {
  const QPoint at = event.globalPosition().toPoint();
  saver.Form_MouseMove(at.x(), at.y());
}

// The system's close request: the saver's close query decides; the window stays until the
// program ends.
void ForwardClose(SaverWindow& saver, QCloseEvent& event) {
  event.ignore();
  saver.RequestClose();
}

}  // namespace

SaverWidget::SaverWidget(ImageSurface& surface, SaverWindow& saver, InputRule rule)
    : surface_(surface), saver_(saver), rule_(rule) {
  setWindowTitle(QString::fromUtf8(kSaverWindowTitle.data(),
                                   static_cast<qsizetype>(kSaverWindowTitle.size())));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void SaverWidget::Present() {
  const QRect dirty = surface_.TakeDirty();
  if (dirty.isEmpty()) return;
  // The image's device pixels as the widget's logical ones, rounded outward.
  const double scale = surface_.Scale();
  const int left = static_cast<int>(std::floor(dirty.left() / scale));
  const int top = static_cast<int>(std::floor(dirty.top() / scale));
  update(QRect(QPoint(left, top),
               QPoint(static_cast<int>(std::ceil((dirty.right() + 1) / scale)) - 1,
                      static_cast<int>(std::ceil((dirty.bottom() + 1) / scale)) - 1)));
}

void SaverWidget::PresentDirectly() {
  direct_ = true;
  setAttribute(Qt::WA_PaintOnScreen);
}

QPaintEngine* SaverWidget::paintEngine() const {
  return direct_ ? nullptr : QWidget::paintEngine();
}

void SaverWidget::paintEvent(QPaintEvent* event) {
  if (direct_) {
    surface_.MarkAllDirty();  // presented by the paced yielder at the end of the frame
    return;
  }
  QPainter painter(this);
  const QImage& image = surface_.Image();
  const double scale = surface_.Scale();
  for (const QRect& rect : event->region()) {
    // The image's device pixels one to one on the window's (whose ratio is the scale).
    painter.drawImage(
        QRectF(rect), image,
        QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale));
    // Beyond the image (a window grown before the new maze): the background.
    const QRegion outside = QRegion(rect) - QRegion(QRect(QPoint(0, 0), surface_.LogicalSize()));
    for (const QRect& part : outside) {
      painter.fillRect(part, QColor(ImageSurface::ToRgb(surface_.BackColor())));
    }
  }
}

void SaverWidget::resizeEvent(QResizeEvent*) {
  // Full screen the window keeps the screen's size, which CoverScreen gave the image; a
  // window of its own follows the user's resizes.
  if (rule_ == InputRule::kDismiss ||
      (size() == surface_.LogicalSize() && devicePixelRatioF() == surface_.Scale())) {
    return;
  }
  surface_.Resize(width(), height(), devicePixelRatioF());
  saver_.Form_Resize();
}

void SaverWidget::keyPressEvent(QKeyEvent* event) {
  if (rule_ == InputRule::kDismiss) {
    ForwardKey(saver_, *event);
  } else if (event->key() == Qt::Key_Q || event->key() == Qt::Key_Escape) {
    saver_.RequestClose();
  }
}

void SaverWidget::mousePressEvent(QMouseEvent*) {
  if (rule_ == InputRule::kDismiss) saver_.Form_MouseDown();
}

void SaverWidget::mouseReleaseEvent(QMouseEvent*) {
  if (rule_ == InputRule::kDismiss) saver_.Form_Click();
}

void SaverWidget::mouseMoveEvent(QMouseEvent* event) {
  if (rule_ == InputRule::kDismiss) ForwardMove(saver_, *event);
}

void SaverWidget::closeEvent(QCloseEvent* event) { ForwardClose(saver_, *event); }

CoverWidget::CoverWidget(ImageSurface& surface, SaverWindow& saver)
    : surface_(surface), saver_(saver) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

void CoverWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), QColor(ImageSurface::ToRgb(surface_.BackColor())));
}

void CoverWidget::keyPressEvent(QKeyEvent* event) { ForwardKey(saver_, *event); }
void CoverWidget::mousePressEvent(QMouseEvent*) { saver_.Form_MouseDown(); }
void CoverWidget::mouseReleaseEvent(QMouseEvent*) { saver_.Form_Click(); }
void CoverWidget::mouseMoveEvent(QMouseEvent* event) { ForwardMove(saver_, *event); }
void CoverWidget::closeEvent(QCloseEvent* event) { ForwardClose(saver_, *event); }

}  // namespace halvick::qt
