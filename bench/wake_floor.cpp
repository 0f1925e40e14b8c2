// A reference for the saver's CPU while it animates: the least a program can take that wakes
// a given number of times a second and shows one small change each time. It waits on its X
// connection with a timeout, handles what came and puts a 20 x 20 block of a full-screen
// image into an unmapped window of its own (the X server still takes the request), as the
// saver presents the solver's move. A benchmark, not a test.
//
// Usage: wake_floor WAKES_PER_SECOND   (runs until killed; DISPLAY names the display)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
  const long rate = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (rate < 1 || rate > 1000) {
    std::fprintf(stderr, "usage: wake_floor WAKES_PER_SECOND (1 to 1000)\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "wake_floor: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int width = 1920, height = 1080;
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width,
                                            height, 0, 0, 0);
  XSelectInput(display, window, KeyPressMask | PointerMotionMask);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  std::vector<char> pixels(static_cast<std::size_t>(width) * height * 4);
  XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0, pixels.data(), width, height,
                               32, 0);
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  const timespec period{0, 1'000'000'000 / rate};
  for (unsigned step = 0;; ++step) {
    ppoll(&connection, 1, &period, nullptr);
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
    pixels[(step % 1000) * 4] ^= 0x7f;
    XPutImage(display, window, gc, image, 100, 100, 100, 100, 20, 20);
    XFlush(display);
  }
}
