#pragma once

#include <QWidget>

#include "bindings/qt/image_surface.h"
#include "host/saver_window.h"

namespace halvick::qt {

// How a saver window takes the user's input.
enum class InputRule {
  kDismiss,   // full screen: every key, click and counted move goes to the saver's handlers
  kQuitKeys,  // a window of its own: q, Q and Escape close it, all else is ignored
};

// The saver's window: shows the backing image and turns Qt's events into calls of the
// saver window's handlers. A window of its own that the user resizes gets an image of the
// new size, and the saver window is told (Form_Resize).
class SaverWidget : public QWidget {
 public:
  SaverWidget(ImageSurface& surface, SaverWindow& saver, InputRule rule);

  // Shows what was drawn since the last call.
  void Present();
  // From now on the window is shown by a presenter of the binding's own, straight from the
  // surface's image: Qt paints nothing and keeps no image of the window (no backing store),
  // and an exposure has the whole image presented again.
  void PresentDirectly();

  QPaintEngine* paintEngine() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ImageSurface& surface_;
  SaverWindow& saver_;
  InputRule rule_;
  bool direct_ = false;
};

// A plain window in the background colour over a screen the saver does not draw on; it
// dismisses the saver as the saver's own window does.
class CoverWidget : public QWidget {
 public:
  CoverWidget(ImageSurface& surface, SaverWindow& saver);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ImageSurface& surface_;
  SaverWindow& saver_;
};

}  // namespace halvick::qt
