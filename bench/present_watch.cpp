// The saver's presents as the X server sees them, from outside the program: every change to
// the screen's contents (X DAMAGE on the root window, one rectangle per drawing request,
// the saver's windows included) with the server's own timestamp, and the moments top-level
// windows are mapped. A benchmark's probe, not a test; bench/present_bench.py reads it.
//
// Usage: present_watch   (DISPLAY names the display; runs until its standard input closes)
// Each line written to standard input is answered with "stamp TIME", the server's time then,
// so that a caller can mark the moment it starts a program. Output, one event a line, times
// in the server's milliseconds:
//   stamp TIME
//   map TIME WINDOW           a child of the root window was mapped (timed at once after)
//   damage TIME X Y WIDTH HEIGHT

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The server's time now: a property change on a window of our own, answered by the server
// with its timestamp.
Time ServerTime(Display* display, Window probe, Atom atom) {
  XChangeProperty(display, probe, atom, XA_INTEGER, 32, PropModeReplace, nullptr, 0);
  XEvent event;
  XWindowEvent(display, probe, PropertyChangeMask, &event);
  return event.xproperty.time;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "present_watch: cannot open the display\n");
    return 1;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "present_watch: the server has no DAMAGE extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, probe, PropertyChangeMask);
  const Atom atom = XInternAtom(display, "PRESENT_WATCH_STAMP", False);
  XSelectInput(display, root, SubstructureNotifyMask);
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("stamp %lu\n", ServerTime(display, probe, atom));

  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damageEvent + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        std::printf("damage %lu %d %d %d %d\n", damage.timestamp, damage.area.x, damage.area.y,
                    damage.area.width, damage.area.height);
      } else if (event.type == MapNotify && event.xmap.event == root) {
        std::printf("map %lu 0x%lx\n", ServerTime(display, probe, atom), event.xmap.window);
      }
    }
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char bytes[64];
      const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
      if (got <= 0) break;
      for (ssize_t i = 0; i < got; ++i) {
        if (bytes[i] == '\n') std::printf("stamp %lu\n", ServerTime(display, probe, atom));
      }
    }
  }
  XCloseDisplay(display);
  return 0;
}
