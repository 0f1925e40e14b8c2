/*
 * Draws images into an existing X11 window, and answers questions about windows and monitors, over
 * Xlib connections apart from Qt's. DirectWindow::Open checks the window's pixel format and makes
 * a Connection that the window, its allocators and each Segment share, so the display closes when
 * the last of them goes. Put has the server copy straight from a segment made by Share, and sends
 * other images over the connection. ReadEvents updates the size the monitor queries use and the
 * flag that stops Put. Xlib's errors land in one process-wide counter, which Share compares across
 * a round trip.
 */
#include "bindings/qt/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace halvick::qt::x11 {

namespace {

// Errors of calls on windows that vanish meanwhile are expected: they are counted, not fatal
// (Xlib's own handler would end the program).
int errorCount = 0;
// Xlib calls this when it reads the error from the connection, often well after the failing call.
// To learn whether a request failed, note errorCount, send it, call XSync and compare.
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

// The handler holds for the whole process, not for one display, and is set before the connection
// exists. The handle is null when no display can be opened, so callers must check it.
DisplayHandle OpenDisplay() {
  XSetErrorHandler(CountError);
  return DisplayHandle(XOpenDisplay(nullptr));
}

// Tries the older WM_NAME first, then the UTF-8 property, since either may be absent or encoded
// differently. On a window that has vanished both reads fail and the answer is false.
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
  // The length is in 32-bit units: 1024 reads at most 4096 bytes of the title.
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    // The count is in items, which are bytes only when the format is 8; other formats are not text
    // to compare.
    const bool same = format == 8 && title == std::string(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (same) return true;
  }
  return false;
}

// Copies the list so that Xlib's array can be freed here. A window that vanished since it was
// listed gives an empty list, and the search goes on.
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

// Looks at the root's children and two levels below them. No display gives false, the same as no
// match.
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

// Gives 0, which is no window's id, when the display cannot be opened. The root belongs to the
// server, so its id stays valid after this connection closes.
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
  bool shm = false;  // the server offers MIT-SHM, and attaching has not failed
  // Weak, because each segment owns the connection: strong pointers here would form a cycle and
  // neither would be freed.
  std::vector<std::weak_ptr<Segment>> segments;
  // The members go after this body, so the display is still open when the context is freed.
  ~Connection() {
    if (gc) XFreeGC(display.get(), gc);
  }
};

// A MIT-SHM segment attached to the server, with an image over it for the puts. It keeps the
// connection, and the connection keeps the segment attached, until it goes.
struct DirectWindow::Segment {
  std::shared_ptr<Connection> connection;
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  bool attached = false;
  Segment() = default;
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;
  // Also cleans up a segment that Share gave up halfway, as each part is released only if it was
  // obtained. XDestroyImage would free the data pointer itself, so it is cleared first. The
  // connection member goes after this body, which keeps the display open for the detach.
  ~Segment() {
    Display* d = connection->display.get();
    if (attached) {
      XShmDetach(d, &info);
      XFlush(d);
    }
    if (info.shmaddr) shmdt(info.shmaddr);
    if (image) {
      image->data = nullptr;  // the segment's, gone with it
      XDestroyImage(image);
    }
  }
};

DirectWindow::DirectWindow(std::shared_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

DirectWindow::~DirectWindow() = default;

std::unique_ptr<DirectWindow> DirectWindow::Open(std::uint64_t id, std::string& error, bool watch) {
  auto connection = std::make_shared<Connection>();
  connection->display = OpenDisplay();
  Display* d = connection->display.get();
  if (!d) {
    error = "cannot open the X display";
    return nullptr;
  }
  connection->window = static_cast<Window>(id);
  XWindowAttributes attributes{};
  // Waits for the server's answer, so a stale id is found here rather than by a later put.
  if (!XGetWindowAttributes(d, connection->window, &attributes)) {
    error = "no such window";
    return nullptr;
  }
  // These masks put red, green and blue where the image's 32-bit words have them, so pixels can go
  // out without conversion.
  if ((attributes.depth != 24 && attributes.depth != 32) || !attributes.visual ||
      attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
      attributes.visual->blue_mask != 0xFF) {
    error = "the window's visual is not 24-bit true colour";
    return nullptr;
  }
  connection->visual = attributes.visual;
  connection->depth = attributes.depth;
  // Says only that the extension is there; whether the server can reach this machine's memory
  // shows when Share attaches.
  connection->shm = XShmQueryExtension(d);
  // Without this selection ReadEvents sees no resize, exposure or destruction, and the size stays
  // as read above.
  if (watch) XSelectInput(d, connection->window, StructureNotifyMask | ExposureMask);
  connection->gc = XCreateGC(d, connection->window, 0, nullptr);
  XSync(d, False);
  std::unique_ptr<DirectWindow> window(new DirectWindow(std::move(connection)));
  window->size_ = QSize(attributes.width, attributes.height);
  return window;
}

// Decides by the window's centre, in root coordinates as the monitors are: a 1920x1080 window at
// (1920, 0) has its centre at (2880, 540). Nothing is returned when RandR is lacking, the window
// is gone or no monitor holds that point.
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
  // Stops at the first monitor holding the point, whether the answer is true or false, so of two
  // mirrored monitors the first listed decides.
  for (int i = 0; i < count && !onPrimary; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    if (x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height) onPrimary = i == primary;
  }
  XRRFreeMonitors(monitors);
  return onPrimary;
}

// Multiplies the desktop's font resolution over 96 by Qt's factor: Xft.dpi 144 gives 1.5, and
// QT_SCALE_FACTOR 2 makes it 3. Xlib keeps the resource string from when the display was opened,
// so later changes are not seen.
double DirectWindow::ResourceScale() const {
  double scale = 1;
  if (const char* resources = XResourceManagerString(connection_->display.get())) {
    const std::string text(resources);
    for (std::size_t line = 0; line < text.size();) {
      // A last line without a newline ends at the text's size; the next start then lies past it
      // and ends the loop.
      const std::size_t end = std::min(text.find('\n', line), text.size());
      const std::string entry = text.substr(line, end - line);
      line = end + 1;
      if (entry.rfind("Xft.dpi:", 0) != 0) continue;
      // Skips the eight characters of the key; strtod passes over the blanks after it and gives 0
      // for text that is no number, which is ignored.
      const double dpi = std::strtod(entry.c_str() + 8, nullptr);
      if (dpi > 0) scale = dpi / 96;
    }
  }
  if (const char* factor = std::getenv("QT_SCALE_FACTOR")) {
    const double value = std::strtod(factor, nullptr);
    if (value > 0) scale *= value;
  }
  // Raised to 1 only after both factors: 72 dpi gives 0.75 alone and so 1, but with a factor of 2
  // it gives 1.5.
  return std::max(scale, 1.0);
}

// Events Xlib has already queued do not make this descriptor readable, so ReadEvents should drain
// them before a wait on it.
int DirectWindow::ConnectionFd() const { return ConnectionNumber(connection_->display.get()); }

// Finds the active CRTC under the window's centre and computes its mode's rate; 0 means unknown.
double DirectWindow::RefreshRate() const {
  Display* display = connection_->display.get();
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return 0;
  const Window root = DefaultRootWindow(display);
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, connection_->window, root, size_.width() / 2,
                             size_.height() / 2, &x, &y, &child)) {
    return 0;
  }
  // The Current form returns what the server already knows, without the slow probing of outputs.
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return 0;
  double rate = 0;
  for (int i = 0; i < resources->ncrtc && rate == 0; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (!crtc) continue;
    const bool under = crtc->mode != 0 && x >= crtc->x &&
                       x < crtc->x + static_cast<int>(crtc->width) && y >= crtc->y &&
                       y < crtc->y + static_cast<int>(crtc->height);
    for (int m = 0; under && m < resources->nmode; ++m) {
      const XRRModeInfo& mode = resources->modes[m];
      if (mode.id != crtc->mode || mode.hTotal == 0 || mode.vTotal == 0) continue;
      double lines = mode.vTotal;
      if (mode.modeFlags & RR_DoubleScan) lines *= 2;
      if (mode.modeFlags & RR_Interlace) lines /= 2;
      // Pixels per second over pixels per frame: 148500000 / (2200 * 1125) is 60. Interlaced modes
      // count fields: 74250000 / (2200 * 562.5) is also 60.
      rate = static_cast<double>(mode.dotClock) / (mode.hTotal * lines);
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return rate;
}

// The allocator holds the connection itself, not this object, so it may outlive the DirectWindow.
DirectWindow::Allocator DirectWindow::SharedPixels() const {
  return [connection = connection_](int width, int height) {
    return Share(connection, width, height);
  };
}

std::optional<PixelMemory> DirectWindow::Share(const std::shared_ptr<Connection>& connection,
                                               int width, int height) {
  Connection& c = *connection;
  Display* d = c.display.get();
  if (!c.shm || width < 1 || height < 1) return std::nullopt;
  auto segment = std::make_shared<Segment>();
  segment->connection = connection;
  // The image keeps a pointer to the segment's info, so the Segment must stay at one address; it
  // lives on the heap and cannot be copied.
  segment->image =
      XShmCreateImage(d, c.visual, static_cast<unsigned>(c.depth), ZPixmap, nullptr, &segment->info,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
  // A server may pack depth 24 into three bytes, which 32-bit words would not fit.
  if (!segment->image || segment->image->bits_per_pixel != 32) return std::nullopt;
  const auto bytes =
      static_cast<std::size_t>(segment->image->bytes_per_line) * static_cast<std::size_t>(height);
  segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->info.shmid < 0) return std::nullopt;
  void* address = shmat(segment->info.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    // The Segment's destructor detaches but does not remove the id, so it is removed here.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    return std::nullopt;
  }
  segment->info.shmaddr = segment->image->data = static_cast<char*>(address);
  segment->info.readOnly = True;
  const int errors = errorCount;
  XShmAttach(d, &segment->info);
  // The attach is only queued until now. The round trip brings in its error, if there is one, and
  // makes sure the server has attached before the id is removed.
  XSync(d, False);
  // Marked for removal at once: the system frees it when both sides have let go, also when
  // either ends without doing so.
  shmctl(segment->info.shmid, IPC_RMID, nullptr);
  if (errorCount != errors) {
    c.shm = false;  // a display on another machine: the connection's puts carry the pixels
    return std::nullopt;
  }
  segment->attached = true;
  std::erase_if(c.segments, [](const std::weak_ptr<Segment>& s) { return s.expired(); });
  c.segments.push_back(segment);
  // Braces evaluate left to right, so the stride is read before the segment is moved into the
  // owner.
  return PixelMemory{reinterpret_cast<std::uint32_t*>(address), segment->image->bytes_per_line,
                     std::move(segment)};
}

void DirectWindow::Put(const QImage& image, const QRect& rect) {
  if (destroyed_) return;
  const QRect area = rect & image.rect();
  if (area.isEmpty()) return;
  Display* d = connection_->display.get();
  for (const std::weak_ptr<Segment>& held : connection_->segments) {
    const std::shared_ptr<Segment> segment = held.lock();
    // Matches by the address of the first pixel. constBits matters: bits() could detach the image
    // into a copy at another address.
    if (!segment || segment->info.shmaddr != reinterpret_cast<const char*>(image.constBits())) {
      continue;
    }
    // The server copies from the segment itself.
    XShmPutImage(d, connection_->window, connection_->gc, segment->image, area.x(), area.y(),
                 area.x(), area.y(), static_cast<unsigned>(area.width()),
                 static_cast<unsigned>(area.height()), False);
    XFlush(d);
    return;
  }
  // The image's 0xFFRRGGBB words are the visual's pixels; Xlib only reads them.
  XImage* picture =
      XCreateImage(d, connection_->visual, static_cast<unsigned>(connection_->depth), ZPixmap, 0,
                   const_cast<char*>(reinterpret_cast<const char*>(image.constBits())),
                   static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()), 32,
                   static_cast<int>(image.bytesPerLine()));
  if (!picture) return;
  // XCreateImage assumes the server's byte order; these words lie low byte first, and Xlib swaps
  // them where the server differs.
  picture->byte_order = LSBFirst;
  XPutImage(d, connection_->window, connection_->gc, picture, area.x(), area.y(), area.x(),
            area.y(), static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
  picture->data = nullptr;  // the image's own pixels
  XDestroyImage(picture);
  XFlush(d);
}

// Empties the queue without blocking and merges it: several resizes leave the last size, and
// destruction is reported again on each later call.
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
        // Moves send ConfigureNotify too, so only a different size counts as a resize.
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

// The connection belongs to Qt, so the descriptor is for waiting on, not for reading or closing;
// -1 means Qt does not run on xcb or has no display.
int QtConnectionDescriptor() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return -1;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  return display ? ConnectionNumber(display) : -1;
}

}  // namespace halvick::qt::x11
