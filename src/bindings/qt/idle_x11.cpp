#include "bindings/qt/idle_x11.h"

#include <sys/socket.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <iostream>

// Xlib's macros (Bool, Status, CursorShape) would break Qt's headers: after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace halvick::qt {

namespace {

// An error of a request is no reason to end the watcher (Xlib's default handler would).
int lastError = 0;
int NoteError(Display*, XErrorEvent* event) {
  lastError = event->error_code;
  return 0;
}

std::function<void()>& LastWish() {
  static std::function<void()> wish;
  return wish;
}

// A broken connection inside an Xlib call: Xlib ends the process once this returns.
int ConnectionBroken(Display*) {
  std::cerr << "halvick-maze: the X display has closed the connection; the watcher ends\n";
  if (LastWish()) LastWish()();
  std::_Exit(1);
}

// The server's own screen-saver settings and the timeout a watcher set in their place, kept
// on the root window while a watcher runs: the server keeps a property after its client has
// gone, so the next watcher can put back what one that was killed could not.
constexpr const char* kSavedName = "_HALVICK_MAZE_WATCH_SAVED";
constexpr int kSavedItems = 5;  // timeout, interval, blanking, exposures, the watcher's timeout

}  // namespace

struct X11Idle::Connection {
  Display* display = nullptr;
  Window root = 0;
  int eventBase = 0;
  bool tookWindow = false;
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;  // the server's own, to put back
  int ours = -1;                                               // the timeout set here
  Atom saved = 0;
  std::unique_ptr<QSocketNotifier> notifier;
  QMetaObject::Connection beforeBlocking;

  // Takes the server's settings as they are, or as a watcher before this one found them when
  // its timeout is still on (it was killed before it could put them back).
  void ReadServersOwn() {
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    saved = XInternAtom(display, kSavedName, False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, saved, 0, kSavedItems, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == kSavedItems) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      if (static_cast<int>(values[4]) == timeout && interval == 0) {
        timeout = static_cast<int>(values[0]);
        interval = static_cast<int>(values[1]);
        blanking = static_cast<int>(values[2]);
        exposures = static_cast<int>(values[3]);
      }
    }
    if (data) XFree(data);
  }

  void SetOurs(int seconds) {
    XSetScreenSaver(display, seconds, 0, blanking, exposures);
    ours = seconds;
    const unsigned long values[kSavedItems] = {
        static_cast<unsigned long>(timeout), static_cast<unsigned long>(interval),
        static_cast<unsigned long>(blanking), static_cast<unsigned long>(exposures),
        static_cast<unsigned long>(ours)};
    XChangeProperty(display, root, saved, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), kSavedItems);
  }

  ~Connection() {
    notifier.reset();
    QObject::disconnect(beforeBlocking);
    if (!display) return;
    if (ours >= 0) {
      int timeoutNow = 0, intervalNow = 0, blankingNow = 0, exposuresNow = 0;
      XGetScreenSaver(display, &timeoutNow, &intervalNow, &blankingNow, &exposuresNow);
      if (timeoutNow == ours) XSetScreenSaver(display, timeout, interval, blanking, exposures);
      XDeleteProperty(display, root, saved);
    }
    if (tookWindow) XScreenSaverUnsetAttributes(display, root);
    // Nothing of the watcher's stays on: the server's saver off, its timer counting afresh.
    XForceScreenSaver(display, ScreenSaverReset);
    XCloseDisplay(display);
  }
};

X11Idle::X11Idle(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}
X11Idle::~X11Idle() = default;

std::unique_ptr<X11Idle> X11Idle::Open(std::string& why) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    why = "DISPLAY is not set";
    return nullptr;
  }
  auto x = std::make_unique<Connection>();
  x->display = XOpenDisplay(nullptr);
  if (!x->display) {
    why = std::string("cannot open the X display ") + name;
    return nullptr;
  }
  int errorBase = 0;
  if (!XScreenSaverQueryExtension(x->display, &x->eventBase, &errorBase)) {
    why = std::string("the X server of ") + name + " lacks the extension";
    return nullptr;
  }
  XSetErrorHandler(NoteError);
  XSetIOErrorHandler(ConnectionBroken);
  x->root = DefaultRootWindow(x->display);
  return std::unique_ptr<X11Idle>(new X11Idle(std::move(x)));
}

bool X11Idle::Start(std::int32_t seconds, Events events, std::string& /*error*/) {
  events_ = std::move(events);
  Display* display = x_->display;
  x_->ReadServersOwn();
  // No cycle events while the saver is on: the interval is the server's pattern's, not ours.
  x_->SetOurs(seconds);
  // One client at a time may own the saver's window: another (a saver daemon) may have it.
  lastError = 0;
  XScreenSaverSetAttributes(display, x_->root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, 0, nullptr);
  XScreenSaverSelectInput(display, x_->root, ScreenSaverNotifyMask);
  // The server's saver may be on already (a watcher before this one): the count starts now.
  XForceScreenSaver(display, ScreenSaverReset);
  XSync(display, False);
  x_->tookWindow = lastError == 0;

  x_->notifier =
      std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
  QObject::connect(x_->notifier.get(), &QSocketNotifier::activated, [this] {
    // The server has closed the connection: said here, before Xlib would end the process.
    char byte = 0;
    if (recv(ConnectionNumber(x_->display), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
      x_->notifier->setEnabled(false);
      events_.Lost("the X display has closed the connection");
      return;
    }
    XEventsQueued(x_->display, QueuedAfterReading);
    ReadEvents();
  });
  // Events that Xlib read from the connection during a reply wait in its queue.
  x_->beforeBlocking =
      QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock,
                       [this] { ReadEvents(); });
  ReadEvents();
  return true;
}

void X11Idle::ReadEvents() {
  Display* display = x_->display;
  while (XEventsQueued(display, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != x_->eventBase + ScreenSaverNotify) continue;
    const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    if (notify.state == ScreenSaverOn) {
      events_.Idle();
    } else if (notify.state == ScreenSaverOff) {
      events_.Active();
    }
  }
}

void X11Idle::SetLastWish(std::function<void()> wish) { LastWish() = std::move(wish); }

void X11Idle::RestartCount() {
  // Off, if the server's saver is on, and its timer counting from now.
  XForceScreenSaver(x_->display, ScreenSaverReset);
  XFlush(x_->display);
}

}  // namespace halvick::qt
