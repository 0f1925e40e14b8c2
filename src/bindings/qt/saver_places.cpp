/*
 * Decides which windows the saver draws in and how finished images reach them. ScreenPlace turns
 * the desktop's screens into a plan of areas: the first goes to its own window, further ones to
 * MonitorWindows with their own surfaces and mazes, the rest to plain covers. Screen changes
 * restart a short timer that plans again, keeping windows that still fit. ForeignPlace draws
 * instead in another program's X11 window and follows that window's events. DirectPresenter, used
 * by the first two, sends the changed rectangle straight to the display where it can and otherwise
 * leaves it to the widget.
 */
#include "bindings/qt/saver_places.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>

#include "bindings/qt/dialogs.h"
#include "host/program.h"

namespace halvick::qt {

namespace {

// Puts a full-screen window over the screen. On X11 the program places it; a Wayland client
// cannot place its windows, so there the window asks the compositor to show it full screen on
// that screen's output.
void PlaceOnScreen(QWidget& window, QScreen* screen, bool onX11) {
  window.setGeometry(screen->geometry());
  if (onX11) return;
  window.setScreen(screen);
  window.setWindowState(Qt::WindowFullScreen);
}

// Over an area of the desktop: a screen's, or one across several (X11 only).
void PlaceOnArea(QWidget& window, const MazeArea& area, QScreen* screen, bool onX11) {
  // Off X11 the area's rectangle goes unused and the window fills the given screen, so an area
  // across several screens can't be shown there.
  if (!onX11) {
    PlaceOnScreen(window, screen, onX11);
    return;
  }
  window.setGeometry(area.Place.Left, area.Place.Top, area.Place.Width, area.Place.Height);
}

// The screens as the core's plan takes them.
std::vector<MonitorInfo> Monitors(const QList<QScreen*>& screens, const QScreen* primary) {
  // Keeps the order of the screens: Plan uses the indices in the resulting plan to look up the
  // same list.
  std::vector<MonitorInfo> monitors;
  for (const QScreen* screen : screens) {
    const QRect place = screen->geometry();
    monitors.push_back({{place.x(), place.y(), place.width(), place.height()},
                        screen->devicePixelRatio(),
                        screen == primary});
  }
  return monitors;
}

// Each screen signal restarts the wait, so a burst gives one plan: signals at 0, 40 and 90 ms lead
// to a single Plan at about 190 ms.
constexpr auto kReplanDelay = std::chrono::milliseconds(100);

}  // namespace

// Window flags must be set before this call, since winId() creates the native window and Qt may
// replace it when the flags change. With no direct path the surface keeps its own memory and
// Present goes through the widget. A Wayland window that is not full screen takes that way too.
void DirectPresenter::Open(SaverWidget& widget, ImageSurface& surface, bool onX11,
                           bool fullScreen) {
  ImageSurface::Allocator allocator;
  if (onX11) {
    std::string error;
    x11_ = x11::DirectWindow::Open(widget.winId(), error, false);
    if (x11_) allocator = x11_->SharedPixels();
  } else if (fullScreen) {
    wayland_ = wayland::DirectSurface::Open();
    if (wayland_) allocator = wayland_->SharedPixels();
  }
  if (!allocator) return;
  widget.PresentDirectly();
  surface.SetAllocator(std::move(allocator));
}

// TakeDirty also clears the rectangle, so a change is put once; calling it elsewhere would lose
// that change on screen.
void DirectPresenter::Present(SaverWidget& widget, ImageSurface& surface) {
  if (x11_) {
    x11_->Put(surface.Image(), surface.TakeDirty());
  } else if (wayland_) {
    wayland_->Put(widget.windowHandle(), surface.Image(), surface.TakeDirty());
  } else {
    widget.Present();
  }
}

// A later Present falls back to the widget. Pixels the image still uses stay valid, because their
// PixelMemory owner keeps them alive.
void DirectPresenter::Close() {
  x11_.reset();
  wayland_.reset();
}

// 60 Hz gives 1/60 s, about 16.67 ms. The negated test also catches NaN, so an unknown rate
// becomes zero instead of a division by it.
FrameHost::Duration FrameOfRate(double hertz) {
  if (!(hertz > 0)) return FrameHost::Duration::zero();
  return std::chrono::duration_cast<FrameHost::Duration>(std::chrono::duration<double>(1 / hertz));
}

MonitorWindow::MonitorWindow(SaverWindow& saver, PacedYielder& yielder, Qt::WindowFlags flags,
                             bool onX11)
    : yielder_(yielder), onX11_(onX11), widget_(surface_, saver, InputRule::kDismiss) {
  widget_.setWindowFlags(flags);
  direct_.Open(widget_, surface_, onX11, true);
}

MonitorWindow::~MonitorWindow() = default;

// Comes before Start, so that the maze begins on a surface of the right size. When a maze is
// already running, the caller must follow with its Form_Resize.
void MonitorWindow::PlaceOn(const MazeArea& area, QScreen* screen) {
  area_ = area;
  screen_ = screen;
  PlaceOnArea(widget_, area, screen, onX11_);
  surface_.Resize(area.Place.Width, area.Place.Height, area.Scale);
}

// On false no handler is set and the window has no maze, so the caller must drop it. After true,
// Maze() can be dereferenced, as Plan does.
bool MonitorWindow::Start(MonitorMazes& mazes, std::function<void()> released) {
  maze_ = mazes.Add(surface_, *this, std::move(released));
  if (!maze_) return false;
  MonitorMaze* maze = maze_;
  surface_.SetPaintHandler([maze] { maze->Form_Paint(); });
  // These run on the maze's strand: the yielder switches back to the thread's own stack for
  // the events.
  surface_.SetRefreshPoll(
      [this, maze] { return yielder_.PumpInput() && !maze->Engine().Interrupted(); });
  // Load calls this in slices of 1, 2, 4 and so on up to 32 ms and returns without a picture on
  // false, so a stalled read does not hold up an interrupted maze.
  surface_.Pictures().SetWait([this, maze](std::chrono::milliseconds most) {
    return yielder_.Wait(most) && !maze->Engine().Interrupted();
  });
  return true;
}

void MonitorWindow::Present() { direct_.Present(widget_, surface_); }

std::chrono::nanoseconds MonitorWindow::Frame() const {
  return screen_ ? FrameOfRate(screen_->refreshRate()) : FrameHost::Duration::zero();
}

void MonitorWindow::Show(bool grabKeyboard) {
  widget_.show();
  widget_.raise();
  if (grabKeyboard) widget_.grabKeyboard();
}

void MonitorWindow::Hide() {
  direct_.Close();
  widget_.hide();
}

ScreenPlace::ScreenPlace(QApplication& app, ImageSurface& surface, Program& program,
                         PacedYielder& yielder, ScreenMode mode)
    : app_(app),
      surface_(surface),
      program_(program),
      saver_(program.Saver()),
      yielder_(yielder),
      mode_(mode),
      onX11_(QGuiApplication::platformName() == "xcb"),
      widget_(surface, program.Saver(), mode.Input) {
  // A plain window returns early: it gets no cover handler, replan timer or screen signals. The
  // size is logical; at a ratio of 1.5 the image has 1440 x 900 pixels.
  if (!mode.FullScreen) {
    widget_.setWindowIcon(ProgramIcons());
    widget_.resize(960, 600);
    direct_.Open(widget_, surface_, onX11_, false);
    surface.Resize(960, 600, widget_.devicePixelRatioF());
    return;
  }
  // Frameless and above other windows, with no taskbar entry.
  widget_.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  direct_.Open(widget_, surface_, onX11_, true);
  QScreen* primary = app.primaryScreen();
  // Starting from the primary screen's area lets the first Plan see no change when its first maze
  // goes there, so the maze is not laid out again.
  firstScreen_ = primary;
  first_.Place = {primary->geometry().x(), primary->geometry().y(), primary->geometry().width(),
                  primary->geometry().height()};
  first_.Scale = primary->devicePixelRatio();
  surface.SetCoverHandler([this, primary] {
    PlaceOnScreen(widget_, primary, onX11_);
    // The screen's logical size, at its device pixel ratio (Xft.dpi, QT_SCALE_FACTOR, the
    // Wayland output's scale): the image has the screen's device pixels.
    surface_.Resize(primary->geometry().width(), primary->geometry().height(),
                    primary->devicePixelRatio());
  });
  surface.SetBackColorHandler([this] {
    for (auto& cover : covers_) cover->update();
  });
  replan_.setSingleShot(true);
  replan_.setInterval(kReplanDelay);
  QObject::connect(&replan_, &QTimer::timeout, [this] { Plan(); });
  for (QScreen* screen : app.screens()) Watch(screen);
  // With replan_ as the context object these connections end with the timer, so no handler runs on
  // a destroyed place.
  QObject::connect(&app, &QGuiApplication::screenAdded, &replan_, [this](QScreen* screen) {
    Watch(screen);
    replan_.start();
  });
  QObject::connect(&app, &QGuiApplication::screenRemoved, &replan_, [this] { replan_.start(); });
  QObject::connect(&app, &QGuiApplication::primaryScreenChanged, &replan_,
                   [this] { replan_.start(); });
}

ScreenPlace::~ScreenPlace() = default;

void ScreenPlace::Watch(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, &replan_, [this] { replan_.start(); });
}

// The mode is kept for later plans. Until arranged_ is set, a plan started by a screen signal does
// nothing.
void ScreenPlace::Arrange(MonitorMode monitors) {
  if (!mode_.FullScreen) return;
  monitorMode_ = monitors;
  arranged_ = true;
  Plan();
}

// Plan also makes covers after Show or SetCursorHidden has run, so a new one takes on the current
// state here.
void ScreenPlace::Cover(QScreen* screen) {
  auto cover = std::make_unique<CoverWidget>(surface_, saver_);
  cover->setWindowFlags(widget_.windowFlags());
  PlaceOnScreen(*cover, screen, onX11_);
  if (cursorHidden_) cover->setCursor(QCursor(Qt::BlankCursor));
  if (shown_) cover->show();
  covers_.push_back(std::move(cover));
}

// Matches the existing windows to a new plan. Before Arrange, after the program's end, or with no
// screens or mazes, it leaves the present arrangement as it is.
void ScreenPlace::Plan() {
  if (!arranged_ || program_.Ended()) return;
  const QList<QScreen*> screens = app_.screens();
  if (screens.isEmpty()) return;
  const MonitorPlan plan =
      PlanMonitors(monitorMode_, Monitors(screens, app_.primaryScreen()), onX11_);
  if (plan.Mazes.empty()) return;

  // The first maze: over the primary screen, or across; a new maze when that changed.
  const MazeArea& first = plan.Mazes.front();
  // Updated even when the area is unchanged, because Frame reads this screen's refresh rate.
  firstScreen_ = screens[static_cast<qsizetype>(first.Monitors.front())];
  // The scale counts as well as the place: a 1920 x 1080 area going from scale 1 to 2 needs an
  // image of 3840 x 2160. The surface is resized before the maze lays itself out on it.
  if (!(first.Place == first_.Place) || first.Scale != first_.Scale) {
    first_ = first;
    PlaceOnArea(widget_, first, firstScreen_, onX11_);
    surface_.Resize(first.Place.Width, first.Place.Height, first.Scale);
    saver_.Form_Resize();
  }

  // The further mazes: a window that shows the same area stays as it is, one on the same
  // screen follows its new size; the rest go once their mazes let go, and new ones come.
  std::vector<std::unique_ptr<MonitorWindow>> kept;
  // A copy, because screens whose maze cannot start are added below.
  std::vector<std::size_t> covered = plan.Covered;
  const Qt::WindowFlags flags = widget_.windowFlags();
  for (std::size_t i = 1; i < plan.Mazes.size(); ++i) {
    const MazeArea& area = plan.Mazes[i];
    QScreen* screen = screens[static_cast<qsizetype>(area.Monitors.front())];
    // An exact match is sought before one by screen, so an unchanged maze runs on undisturbed.
    // Windows already taken have left a null pointer behind, which the test on w skips.
    auto same = std::find_if(monitors_.begin(), monitors_.end(), [&](const auto& w) {
      return w && w->Area().Place == area.Place && w->Area().Scale == area.Scale;
    });
    if (same == monitors_.end()) {
      same = std::find_if(monitors_.begin(), monitors_.end(),
                          [&](const auto& w) { return w && w->Screen() == screen; });
      if (same != monitors_.end()) {
        (*same)->PlaceOn(area, screen);
        (*same)->Maze()->Form_Resize();
      }
    }
    if (same != monitors_.end()) {
      kept.push_back(std::move(*same));
      continue;
    }
    auto window = std::make_unique<MonitorWindow>(saver_, yielder_, flags, onX11_);
    window->PlaceOn(area, screen);
    // The callback finds the window by its address, which stays the same while its unique_ptr
    // moves through kept, monitors_ and leaving_.
    MonitorWindow* raw = window.get();
    const bool started = window->Start(program_.Mazes(), [this, raw] {
      std::erase_if(leaving_, [raw](const auto& w) { return w.get() == raw; });
    });
    if (!started) {
      // No lane for it (no strands, or the end came): covered like the primary-only setting.
      covered.insert(covered.end(), area.Monitors.begin(), area.Monitors.end());
      continue;
    }
    if (cursorHidden_) window->SetCursor(QCursor(Qt::BlankCursor));
    if (shown_) window->Show();
    kept.push_back(std::move(window));
  }
  // What is still non-null here matched no area. It is hidden at once but kept in leaving_, since
  // its maze may use the surface until it lets go.
  for (auto& window : monitors_) {
    if (!window) continue;
    window->Hide();
    program_.Mazes().Remove(*window->Maze());
    leaving_.push_back(std::move(window));
  }
  monitors_ = std::move(kept);

  // Covers hold no maze, so they are simply made anew.
  covers_.clear();
  for (std::size_t index : covered) Cover(screens[static_cast<qsizetype>(index)]);
}

void ScreenPlace::Present() { direct_.Present(widget_, surface_); }

// A plain window follows whichever screen it is on now; a missing screen gives zero.
FrameHost::Duration ScreenPlace::Frame() const {
  const QScreen* screen = mode_.FullScreen ? firstScreen_.data() : widget_.screen();
  return screen ? FrameOfRate(screen->refreshRate()) : FrameHost::Duration::zero();
}

void ScreenPlace::Show() {
  const QPoint pointer = QCursor::pos();
  saver_.PointerAt(pointer.x(), pointer.y());
  // Set before events are processed below, so that windows a plan makes from then on are shown
  // too.
  shown_ = true;
  for (auto& cover : covers_) cover->show();
  for (auto& window : monitors_) window->Show();
  widget_.show();
  widget_.raise();
  widget_.activateWindow();
  if (mode_.FullScreen) {
    // Lets the window get mapped first: X11 refuses a keyboard grab for a window that is not
    // viewable.
    QCoreApplication::processEvents();
    widget_.grabKeyboard();
  }
}

void ScreenPlace::SetCursorHidden(bool hidden) {
  if (!mode_.FullScreen) return;
  cursorHidden_ = hidden;
  const QCursor cursor = hidden ? QCursor(Qt::BlankCursor) : QCursor(Qt::ArrowCursor);
  widget_.setCursor(cursor);
  for (auto& cover : covers_) cover->setCursor(cursor);
  for (auto& window : monitors_) window->SetCursor(cursor);
}

void ScreenPlace::Hide() {
  // shown_ stays true, so a pending plan could still bring up new windows; stopping the timer
  // prevents that.
  replan_.stop();
  widget_.releaseKeyboard();
  widget_.hide();
  for (auto& cover : covers_) cover->hide();
  for (auto& window : monitors_) window->Hide();
}

// Needs a non-null window, as the initialisers already query it through window_. The frame time is
// read once here. A device size of 1920 x 1080 at scale 2 gives a logical 960 x 540.
ForeignPlace::ForeignPlace(std::unique_ptr<x11::DirectWindow> window, ImageSurface& surface,
                           SaverWindow& saver)
    : window_(std::move(window)),
      surface_(surface),
      saver_(saver),
      scale_(window_->ResourceScale()),
      frame_(FrameOfRate(window_->RefreshRate())),
      events_(window_->ConnectionFd(), QSocketNotifier::Read) {
  // The window is in device pixels; the maze is laid out on the logical ones of the
  // display's scale.
  surface.SetAllocator(window_->SharedPixels());
  surface.ResizeDevice(window_->Size().width(), window_->Size().height(), scale_);
  // The notifier fires for data waiting on the connection, so it alone would miss events already
  // in the queue.
  QObject::connect(&events_, &QSocketNotifier::activated, [this] { ReadEvents(); });
  // Events that Xlib has already read from the connection wait in its queue.
  beforeBlocking_ =
      QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock,
                       [this] { ReadEvents(); });
}

// The dispatcher can outlive this object, and the connection has no context object that would end
// it.
ForeignPlace::~ForeignPlace() { QObject::disconnect(beforeBlocking_); }

// The window belongs to another program, so it is not moved; off the primary monitor it just shows
// no maze.
void ForeignPlace::Arrange(MonitorMode monitors) {
  if (monitors == MonitorMode::kPrimary && window_->OnPrimaryMonitor() == false) {
    saver_.ShowNoMaze();
  }
}

void ForeignPlace::Present() { window_->Put(surface_.Image(), surface_.TakeDirty()); }

void ForeignPlace::ReadEvents() {
  const auto changes = window_->ReadEvents();
  // Destruction comes first and returns, since a resize no longer matters. status_ keeps the
  // message to one, even if it is reported again.
  if (changes.Destroyed) {
    if (status_ == 0) std::cerr << "halvick-maze: the window was destroyed\n";
    status_ = 1;
    saver_.RequestClose();
    return;
  }
  if (changes.Resized) {
    surface_.ResizeDevice(changes.Resized->width(), changes.Resized->height(), scale_);
    saver_.Form_Resize();
  }
  // An exposed window has lost content that the dirty rectangle does not cover, so the next
  // Present must put the whole image.
  if (changes.Exposed) surface_.MarkAllDirty();
}

}  // namespace halvick::qt
