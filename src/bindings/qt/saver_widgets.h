#pragma once

#include <QWidget>

#include "engine/maze.h"
#include "host/saver_window.h"
#include "bindings/qt/image_surface.h"

namespace halvick::qt {

// How a saver window takes the user's input.
enum class InputRule {
  kDismiss,   // full screen: every key, click and counted move goes to the saver's handlers
  kQuitKeys,  // a window of its own: q, Q and Escape close it, all else is ignored
};

// The saver's window: shows the backing image and turns Qt's events into calls of the
// saver window's handlers. A window of its own that the user resizes starts a new maze for
// the new size once the run cycle is under way.
class SaverWidget : public QWidget {
 public:
  SaverWidget(ImageSurface& surface, SaverWindow& saver, Maze& engine, InputRule rule);

  // Shows what was drawn since the last call.
  void Present();
  // Set once Form_Activate has begun, so that later resizes make a new maze.
  void SetCycleStarted() { cycleStarted_ = true; }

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
  Maze& engine_;
  InputRule rule_;
  bool cycleStarted_ = false;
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
