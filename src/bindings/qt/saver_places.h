#pragma once

// The places the saver shows in: the screens of this display (full screen, or a window of its
// own) and a window of another program (XScreenSaver's, or the root window). The program
// wires the saver once (app.cpp, RunSaver); what differs between the places is here.

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <vector>

#include "bindings/qt/image_surface.h"
#include "bindings/qt/saver_widgets.h"
#include "bindings/qt/x11.h"
#include "host/saver_window.h"

class QApplication;

namespace halvick::qt {

// What a place does for the one wiring. Each place sizes the surface for its window when it
// is made and turns its window's events into calls of the saver window's handlers.
class SaverPlace {
 public:
  virtual ~SaverPlace() = default;

  // Shows what was drawn since the last call (the paced yielder calls it at most once per
  // frame).
  virtual void Present() = 0;
  // Shows the windows, once the saver window has loaded.
  virtual void Show() {}
  // Blanks the cursor over the windows, or brings it back.
  virtual void SetCursorHidden(bool) {}
  // The program has ended: the windows go at once.
  virtual void Hide() {}
  // The program's exit status once the run is over.
  virtual int Status() const { return 0; }
};

// How the saver takes this display's screens.
struct ScreenMode {
  InputRule Input;
  // Frameless over the primary screen with every other screen covered, the keyboard
  // grabbed and the cursor blanked; otherwise an ordinary window of 960 x 600 with the
  // program's icon, which the user may resize.
  bool FullScreen;
};
inline constexpr ScreenMode kFullScreen{InputRule::kDismiss, true};
inline constexpr ScreenMode kOwnWindow{InputRule::kQuitKeys, false};

// The saver on the screens of this display, as Qt's widgets.
class ScreenPlace : public SaverPlace {
 public:
  ScreenPlace(QApplication& app, ImageSurface& surface, SaverWindow& saver, ScreenMode mode);
  ~ScreenPlace() override;

  // On X11 what changed goes straight into the window over a connection of the binding's
  // own, which costs a fraction of a repaint through Qt; elsewhere (Wayland) and for
  // exposures it is repainted through Qt.
  void Present() override;
  // Tells the saver window where the pointer is, shows the windows and, full screen, grabs
  // the keyboard.
  void Show() override;
  void SetCursorHidden(bool hidden) override;
  void Hide() override;

 private:
  ImageSurface& surface_;
  SaverWindow& saver_;
  ScreenMode mode_;
  bool onX11_;
  SaverWidget widget_;
  std::vector<std::unique_ptr<CoverWidget>> covers_;
  std::unique_ptr<x11::DirectWindow> direct_;
};

// The saver in a window of another program. Input is that program's affair; the saver
// follows the window's size and ends when it is destroyed (status 1).
class ForeignPlace : public SaverPlace {
 public:
  // window: opened with its events watched. The maze is laid out on the logical pixels of
  // the display's scale (DirectWindow::ResourceScale).
  ForeignPlace(std::unique_ptr<x11::DirectWindow> window, ImageSurface& surface,
               SaverWindow& saver);
  ~ForeignPlace() override;

  void Present() override;
  int Status() const override { return status_; }

 private:
  // Reads what happened to the window: a resize, an exposure, its destruction.
  void ReadEvents();

  std::unique_ptr<x11::DirectWindow> window_;
  ImageSurface& surface_;
  SaverWindow& saver_;
  double scale_;
  int status_ = 0;
  QSocketNotifier events_;
  QMetaObject::Connection beforeBlocking_;
};

}  // namespace halvick::qt
