#include "bindings/qt/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace halvick::qt::x11 {

namespace {

// Errors of calls on windows that vanish meanwhile are expected: they are counted, not fatal
// (Xlib's own handler would end the program).
int errorCount = 0;
int CountError(Display*, XErrorEvent*) {
  ++errorCount;
  return 0;
}

struct DisplayCloser {
  void operator()(Display* display) const {
    if (display) XCloseDisplay(display);
  }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

DisplayHandle OpenDisplay() {
  XSetErrorHandler(CountError);
  return DisplayHandle(XOpenDisplay(nullptr));
}

bool HasTitle(Display* display, Window window, const std::string& title, Atom netName, Atom utf8) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool same = title == name;
    XFree(name);
    if (same) return true;
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    const bool same = format == 8 && title == std::string(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (same) return true;
  }
  return false;
}

std::vector<Window> Children(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> list;
  if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
    list.assign(children, children + count);
    XFree(children);
  }
  return list;
}

}  // namespace

bool TopLevelWindowExists(const std::string& title) {
  const DisplayHandle display = OpenDisplay();
  if (!display) return false;
  Display* d = display.get();
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  for (Window top : Children(d, DefaultRootWindow(d))) {
    if (HasTitle(d, top, title, netName, utf8)) return true;
    // Under a window manager the client window sits in a frame, one or two levels down.
    for (Window inner : Children(d, top)) {
      if (HasTitle(d, inner, title, netName, utf8)) return true;
      for (Window client : Children(d, inner)) {
        if (HasTitle(d, client, title, netName, utf8)) return true;
      }
    }
  }
  return false;
}

std::uint64_t RootWindowId() {
  const DisplayHandle display = OpenDisplay();
  return display ? DefaultRootWindow(display.get()) : 0;
}

struct DirectWindow::Connection {
  DisplayHandle display;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  ~Connection() {
    if (gc) XFreeGC(display.get(), gc);
  }
};

DirectWindow::DirectWindow(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

DirectWindow::~DirectWindow() = default;

std::unique_ptr<DirectWindow> DirectWindow::Open(std::uint64_t id, std::string& error, bool watch) {
  auto connection = std::make_unique<Connection>();
  connection->display = OpenDisplay();
  Display* d = connection->display.get();
  if (!d) {
    error = "cannot open the X display";
    return nullptr;
  }
  connection->window = static_cast<Window>(id);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, connection->window, &attributes)) {
    error = "no such window";
    return nullptr;
  }
  if ((attributes.depth != 24 && attributes.depth != 32) || !attributes.visual ||
      attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
      attributes.visual->blue_mask != 0xFF) {
    error = "the window's visual is not 24-bit true colour";
    return nullptr;
  }
  connection->visual = attributes.visual;
  connection->depth = attributes.depth;
  if (watch) XSelectInput(d, connection->window, StructureNotifyMask | ExposureMask);
  connection->gc = XCreateGC(d, connection->window, 0, nullptr);
  XSync(d, False);
  std::unique_ptr<DirectWindow> window(new DirectWindow(std::move(connection)));
  window->size_ = QSize(attributes.width, attributes.height);
  return window;
}

std::optional<bool> DirectWindow::OnPrimaryMonitor() const {
  Display* display = connection_->display.get();
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, connection_->window, root, size_.width() / 2,
                             size_.height() / 2, &x, &y, &child)) {
    return std::nullopt;
  }
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  if (!monitors) return std::nullopt;
  // The primary is the one the server marks, else the first listed, as Qt takes it.
  int primary = count > 0 ? 0 : -1;
  for (int i = 0; i < count; ++i) {
    if (monitors[i].primary) {
      primary = i;
      break;
    }
  }
  std::optional<bool> onPrimary;
  for (int i = 0; i < count && !onPrimary; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    if (x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height) onPrimary = i == primary;
  }
  XRRFreeMonitors(monitors);
  return onPrimary;
}

double DirectWindow::ResourceScale() const {
  double scale = 1;
  if (const char* resources = XResourceManagerString(connection_->display.get())) {
    const std::string text(resources);
    for (std::size_t line = 0; line < text.size();) {
      const std::size_t end = std::min(text.find('\n', line), text.size());
      const std::string entry = text.substr(line, end - line);
      line = end + 1;
      if (entry.rfind("Xft.dpi:", 0) != 0) continue;
      const double dpi = std::strtod(entry.c_str() + 8, nullptr);
      if (dpi > 0) scale = dpi / 96;
    }
  }
  if (const char* factor = std::getenv("QT_SCALE_FACTOR")) {
    const double value = std::strtod(factor, nullptr);
    if (value > 0) scale *= value;
  }
  return std::max(scale, 1.0);
}

int DirectWindow::ConnectionFd() const { return ConnectionNumber(connection_->display.get()); }

void DirectWindow::Put(const QImage& image, const QRect& rect) {
  if (destroyed_) return;
  const QRect area = rect & image.rect();
  if (area.isEmpty()) return;
  Display* d = connection_->display.get();
  // The image's 0xFFRRGGBB words are the visual's pixels; Xlib only reads them.
  XImage* picture =
      XCreateImage(d, connection_->visual, static_cast<unsigned>(connection_->depth), ZPixmap, 0,
                   const_cast<char*>(reinterpret_cast<const char*>(image.constBits())),
                   static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()), 32,
                   static_cast<int>(image.bytesPerLine()));
  if (!picture) return;
  picture->byte_order = LSBFirst;
  XPutImage(d, connection_->window, connection_->gc, picture, area.x(), area.y(), area.x(),
            area.y(), static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
  picture->data = nullptr;  // the image's own pixels
  XDestroyImage(picture);
  XFlush(d);
}

DirectWindow::Changes DirectWindow::ReadEvents() {
  Changes changes;
  Display* d = connection_->display.get();
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.xany.window != connection_->window) continue;
    switch (event.type) {
      case DestroyNotify:
        destroyed_ = true;
        break;
      case ConfigureNotify: {
        const QSize size(event.xconfigure.width, event.xconfigure.height);
        if (size != size_) {
          size_ = size;
          changes.Resized = size;
        }
        break;
      }
      case Expose:
        changes.Exposed = true;
        break;
      default:
        break;
    }
  }
  changes.Destroyed = destroyed_;
  return changes;
}

}  // namespace halvick::qt::x11
