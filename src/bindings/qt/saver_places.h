#pragma once

// The places the saver shows in: the screens of this display (full screen, or a window of its
// own) and a window of another program (XScreenSaver's, or the root window). The program
// wires the saver once (app.cpp, RunSaver); what differs between the places is here.

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "bindings/qt/image_surface.h"
#include "bindings/qt/saver_widgets.h"
#include "bindings/qt/wayland_present.h"
#include "bindings/qt/x11.h"
#include "host/monitor_mazes.h"
#include "host/monitors.h"
#include "host/saver_window.h"
#include "pacing/frame_host.h"
#include "pacing/paced_yielder.h"

class QApplication;

namespace halvick {
class Program;
}

namespace halvick::qt {

// One frame of a display of that refresh rate in hertz; zero for none (0 or less).
FrameHost::Duration FrameOfRate(double hertz);

// What a place does for the one wiring. Each place sizes the surface for its window when it
// is made and turns its window's events into calls of the saver window's handlers.
class SaverPlace {
 public:
  virtual ~SaverPlace() = default;

  // Shows what was drawn since the last call (the paced yielder calls it at most once per
  // frame).
  virtual void Present() = 0;
  // The display frame of the screen the first maze shows on; zero where none is reported.
  virtual FrameHost::Duration Frame() const { return FrameHost::Duration::zero(); }
  // Once the settings are loaded: the windows for the monitor setting (full screen, a maze
  // on each monitor, on the primary one only, or one across them).
  virtual void Arrange(MonitorMode) {}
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

// A presenter of the binding's own for a saver window, where one can be had, straight from
// the surface's image, which then lies in memory the display server reads itself, so that its
// pixels exist once and Qt keeps no image of the window: on X11 puts into the X window, on
// Wayland (full screen, where Qt draws no decorations into its buffer) attaches to the
// window's surface. Where none can be had, Qt repaints the window from the image.
class DirectPresenter {
 public:
  // Made before the surface's first image of the window's size.
  void Open(SaverWidget& widget, ImageSurface& surface, bool onX11, bool fullScreen);
  // Shows what was drawn since the last call: directly, else through Qt (update()).
  void Present(SaverWidget& widget, ImageSurface& surface);
  // The window goes: nothing more is presented directly.
  void Close();

 private:
  std::unique_ptr<x11::DirectWindow> x11_;
  std::unique_ptr<wayland::DirectSurface> wayland_;
};

// A further monitor's window, full screen: its own image surface under its own maze, a
// saver window over it that takes input as the first one's does, and its presents.
class MonitorWindow : public ScreenPresenter {
 public:
  MonitorWindow(SaverWindow& saver, PacedYielder& yielder, Qt::WindowFlags flags, bool onX11);
  ~MonitorWindow() override;

  // Puts the window over the area (on the screen of its first monitor) with an image of its
  // size and scale.
  void PlaceOn(const MazeArea& area, QScreen* screen);
  // Adds its maze to the mazes; false when none can be had (the monitor is then covered).
  // released runs once the maze has let go of the window.
  bool Start(MonitorMazes& mazes, std::function<void()> released);
  MonitorMaze* Maze() const { return maze_; }
  const MazeArea& Area() const { return area_; }
  QScreen* Screen() const { return screen_; }

  void Present() override;
  bool PresentPending() override { return surface_.HasDirty(); }
  std::chrono::nanoseconds Frame() const override;
  void Show(bool grabKeyboard = false);
  void Hide();
  void SetCursor(const QCursor& cursor) { widget_.setCursor(cursor); }

 private:
  PacedYielder& yielder_;
  bool onX11_;
  ImageSurface surface_;
  SaverWidget widget_;
  DirectPresenter direct_;
  MonitorMaze* maze_ = nullptr;
  MazeArea area_;
  QPointer<QScreen> screen_;
};

// The saver on the screens of this display, as Qt's widgets. Full screen, the monitor
// setting's plan (PlanMonitors) decides the windows: the first maze's over the primary screen
// (or across all), a MonitorWindow for each further one, plain covers for the rest. Screens
// that come, go or change size are planned again a tenth of a second later.
class ScreenPlace : public SaverPlace {
 public:
  ScreenPlace(QApplication& app, ImageSurface& surface, Program& program, PacedYielder& yielder,
              ScreenMode mode);
  ~ScreenPlace() override;

  // What changed goes straight to the window (DirectPresenter): on X11 over a connection of
  // the binding's own, which costs a fraction of a repaint through Qt; on Wayland, full
  // screen, as a buffer attached to its surface. Elsewhere it is repainted through Qt.
  void Present() override;
  FrameHost::Duration Frame() const override;
  // Tells the saver window where the pointer is, shows the windows and, full screen, grabs
  // the keyboard.
  void Arrange(MonitorMode monitors) override;
  void Show() override;
  void SetCursorHidden(bool hidden) override;
  void Hide() override;

 private:
  // The windows for the screens as they are now.
  void Plan();
  // A plan again soon: screens change in bursts.
  void Watch(QScreen* screen);
  void Cover(QScreen* screen);

  QApplication& app_;
  ImageSurface& surface_;
  Program& program_;
  SaverWindow& saver_;
  PacedYielder& yielder_;
  ScreenMode mode_;
  bool onX11_;
  SaverWidget widget_;
  std::vector<std::unique_ptr<CoverWidget>> covers_;
  std::vector<std::unique_ptr<MonitorWindow>> monitors_;
  std::vector<std::unique_ptr<MonitorWindow>> leaving_;  // removed, until their mazes let go
  DirectPresenter direct_;
  MonitorMode monitorMode_ = MonitorMode::kPrimary;
  bool arranged_ = false;
  bool shown_ = false;
  bool cursorHidden_ = false;
  MazeArea first_;  // where the first maze's window is
  QPointer<QScreen> firstScreen_;
  QTimer replan_;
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
  FrameHost::Duration Frame() const override { return frame_; }
  // XScreenSaver runs a copy in a window on each monitor: with kPrimary, a copy whose window
  // is not on the primary monitor shows no maze; otherwise each shows one in its window.
  void Arrange(MonitorMode monitors) override;
  int Status() const override { return status_; }

 private:
  // Reads what happened to the window: a resize, an exposure, its destruction.
  void ReadEvents();

  std::unique_ptr<x11::DirectWindow> window_;
  ImageSurface& surface_;
  SaverWindow& saver_;
  double scale_;
  FrameHost::Duration frame_;
  int status_ = 0;
  QSocketNotifier events_;
  QMetaObject::Connection beforeBlocking_;
};

}  // namespace halvick::qt
