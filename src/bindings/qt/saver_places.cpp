#include "bindings/qt/saver_places.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QScreen>
#include <iostream>
#include <string>

#include "bindings/qt/dialogs.h"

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

}  // namespace

ScreenPlace::ScreenPlace(QApplication& app, ImageSurface& surface, SaverWindow& saver,
                         ScreenMode mode)
    : surface_(surface),
      saver_(saver),
      mode_(mode),
      onX11_(QGuiApplication::platformName() == "xcb"),
      widget_(surface, saver, mode.Input) {
  if (!mode.FullScreen) {
    widget_.setWindowIcon(ProgramIcons());
    widget_.resize(960, 600);
    surface.Resize(960, 600, widget_.devicePixelRatioF());
    return;
  }
  // Frameless and above other windows, with no taskbar entry.
  widget_.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  QScreen* primary = app.primaryScreen();
  surface.SetCoverHandler([this, primary] {
    PlaceOnScreen(widget_, primary, onX11_);
    // The screen's logical size, at its device pixel ratio (Xft.dpi, QT_SCALE_FACTOR, the
    // Wayland output's scale): the image has the screen's device pixels.
    surface_.Resize(primary->geometry().width(), primary->geometry().height(),
                    primary->devicePixelRatio());
  });
  for (QScreen* screen : app.screens()) {
    if (screen == primary) continue;
    auto cover = std::make_unique<CoverWidget>(surface, saver);
    cover->setWindowFlags(widget_.windowFlags());
    PlaceOnScreen(*cover, screen, onX11_);
    covers_.push_back(std::move(cover));
  }
  surface.SetBackColorHandler([this] {
    for (auto& cover : covers_) cover->update();
  });
}

ScreenPlace::~ScreenPlace() = default;

void ScreenPlace::Present() {
  if (direct_) {
    direct_->Put(surface_.Image(), surface_.TakeDirty());
  } else {
    widget_.Present();
  }
}

void ScreenPlace::Show() {
  const QPoint pointer = QCursor::pos();
  saver_.PointerAt(pointer.x(), pointer.y());
  for (auto& cover : covers_) cover->show();
  widget_.show();
  widget_.raise();
  widget_.activateWindow();
  std::string error;
  if (onX11_) direct_ = x11::DirectWindow::Open(widget_.winId(), error, false);
  if (mode_.FullScreen) {
    QCoreApplication::processEvents();
    widget_.grabKeyboard();
  }
}

void ScreenPlace::SetCursorHidden(bool hidden) {
  if (!mode_.FullScreen) return;
  const QCursor cursor = hidden ? QCursor(Qt::BlankCursor) : QCursor(Qt::ArrowCursor);
  widget_.setCursor(cursor);
  for (auto& cover : covers_) cover->setCursor(cursor);
}

void ScreenPlace::Hide() {
  widget_.releaseKeyboard();
  widget_.hide();
  for (auto& cover : covers_) cover->hide();
}

ForeignPlace::ForeignPlace(std::unique_ptr<x11::DirectWindow> window, ImageSurface& surface,
                           SaverWindow& saver)
    : window_(std::move(window)),
      surface_(surface),
      saver_(saver),
      scale_(window_->ResourceScale()),
      events_(window_->ConnectionFd(), QSocketNotifier::Read) {
  // The window is in device pixels; the maze is laid out on the logical ones of the
  // display's scale.
  surface.ResizeDevice(window_->Size().width(), window_->Size().height(), scale_);
  QObject::connect(&events_, &QSocketNotifier::activated, [this] { ReadEvents(); });
  // Events that Xlib has already read from the connection wait in its queue.
  beforeBlocking_ =
      QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock,
                       [this] { ReadEvents(); });
}

ForeignPlace::~ForeignPlace() { QObject::disconnect(beforeBlocking_); }

void ForeignPlace::Present() { window_->Put(surface_.Image(), surface_.TakeDirty()); }

void ForeignPlace::ReadEvents() {
  const auto changes = window_->ReadEvents();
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
  if (changes.Exposed) surface_.MarkAllDirty();
}

}  // namespace halvick::qt
