/*
 * Starts child processes and, on top of them, a private D-Bus session bus and an Xvfb server, and
 * looks at and changes that server's windows and pixels. Both servers report readiness through a
 * pipe whose write end they get as descriptor 3; the constructors block on the other end and leave
 * the object not up when no full line arrives. Tools such as xrdb and xrandr run as short-lived
 * children that find the server through DISPLAY, while window calls share the one connection in
 * display_. Those calls do not test display_, so a caller checks Up() first. The pixel functions
 * at the end work on plain images and need no server.
 */
#include "xvfb_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace halvick::test {

Process::Process(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                 int passFd, const std::string& output) {
  std::vector<char*> argv;
  // The pointers borrow the callers' strings, which outlive the spawn call.
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
  if (!output.empty()) {
    // Descriptor 1 is opened before 2 is made its duplicate, so both streams share one file offset
    // and do not overwrite each other.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // posix_spawn does no PATH search, so args[0] has to be a path. The child sees only the given
  // environment, nothing inherited.
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() {
  // Once status_ is set the child has been reaped and its pid may belong to another process, so it
  // must not be signalled any more. Otherwise the wait after SIGKILL keeps a zombie from staying
  // behind.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Process::Signal(int signal) const { kill(pid_, signal); }

bool Process::Running() {
  int status = 0;
  // A child's status can be collected only once, so it is kept here for later calls and for the
  // destructor.
  if (pid_ > 0 && !status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  return pid_ > 0 && !status_;
}

std::optional<int> Process::Wait(std::chrono::milliseconds limit, std::chrono::microseconds poll) {
  // The result of WaitFor is not needed: after a timeout, or when the child never started, status_
  // is still empty.
  WaitFor([&] { return !Running(); }, limit, poll);
  return status_;
}

double Process::CpuSeconds() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i >= 12) ticks += std::stod(field);
  }
  // The kernel counts in clock ticks: 250 ticks at 100 per second give 2.5 seconds.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

SessionBus::SessionBus(const std::vector<std::string>& prefix) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  std::vector<std::string> args = prefix;
  for (const char* arg :
       {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"}) {
    args.emplace_back(arg);
  }
  daemon_ =
      std::make_unique<Process>(args, std::vector<std::string>{"PATH=/usr/bin:/bin"}, pipeFds[1]);
  // With the parent's copy of the write end closed, a daemon that exits early ends the read loop
  // with end of file instead of blocking it for good.
  close(pipeFds[1]);
  std::string line;
  char byte = 0;
  while (line.find('\n') == std::string::npos && read(pipeFds[0], &byte, 1) == 1) line += byte;
  close(pipeFds[0]);
  // Only a line ended by a newline counts; a partial address leaves address_ empty and Up() false.
  if (!line.empty() && line.back() == '\n') address_ = line.substr(0, line.size() - 1);
}

SessionBus::~SessionBus() {
  if (daemon_) {
    // SIGTERM lets the daemon end in order; if it outlasts the wait, the Process destructor kills
    // it.
    daemon_->Signal(SIGTERM);
    daemon_->Wait();
  }
}

Xvfb::Xvfb(int width, int height) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  server_ = std::make_unique<Process>(
      std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", screen,
                               "-nolisten", "tcp", "-noreset"},
      std::vector<std::string>{}, pipeFds[1]);
  close(pipeFds[1]);
  // The server writes its display number and a line end once it listens.
  std::string number;
  pollfd wait{pipeFds[0], POLLIN, 0};
  char byte = 0;
  // The ten seconds apply to each byte, not to the whole line.
  while (number.find('\n') == std::string::npos && poll(&wait, 1, 10000) > 0 &&
         read(pipeFds[0], &byte, 1) == 1) {
    number += byte;
  }
  close(pipeFds[0]);
  if (number.empty() || number.back() != '\n') {
    server_.reset();
    return;
  }
  number.pop_back();
  name_ = ":" + number;
  // Tries again until a connection opens, but gives up early when the server has ended.
  WaitFor([&] {
    display_ = XOpenDisplay(name_.c_str());
    return display_ != nullptr || !server_->Running();
  });
  if (!display_) server_.reset();
}

bool Xvfb::MergeResources(const std::string& resources) const {
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder && *folder ? folder : "/tmp") + "/halvick-xrdb-XXXXXX";
  // mkstemp replaces the X's inside path itself, so path names the real file afterwards.
  const int fd = mkstemp(path.data());
  if (fd < 0) return false;
  const bool written =
      write(fd, resources.data(), resources.size()) == static_cast<ssize_t>(resources.size());
  close(fd);
  std::optional<int> status;
  if (written) {
    Process xrdb({"/usr/bin/xrdb", "-merge", path}, {"DISPLAY=" + name_});
    status = xrdb.Wait();
  }
  // The file may go only now, after xrdb has been waited for.
  unlink(path.c_str());
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

bool Xvfb::SetMonitors(const std::vector<QRect>& monitors) const {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    // One inch is 25.4 mm, hence the factor 254/960, rounded down: 640 x 400 at the origin becomes
    // "640/169x400/105+0+0".
    const QRect& m = monitors[i];
    // Sizes in millimetres as at 96 dots per inch.
    const std::string geometry = std::to_string(m.width()) + "/" +
                                 std::to_string(m.width() * 254 / 960) + "x" +
                                 std::to_string(m.height()) + "/" +
                                 std::to_string(m.height() * 254 / 960) + "+" +
                                 std::to_string(m.x()) + "+" + std::to_string(m.y());
    Process xrandr({"/usr/bin/xrandr", "--setmonitor", "halvick-" + std::to_string(i), geometry,
                    i == 0 ? "screen" : "none"},
                   {"DISPLAY=" + name_}, -1, "/dev/null");
    const auto status = xrandr.Wait();
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return false;
  }
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder && *folder ? folder : "/tmp") + "/halvick-monitors-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return false;
  close(fd);
  Process list({"/usr/bin/xrandr", "--listmonitors"}, {"DISPLAY=" + name_}, -1, path);
  list.Wait();
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  unlink(path.c_str());
  // The first line carries the server's own count, so a monitor left over beside the given ones
  // makes this false.
  return first == "Monitors: " + std::to_string(monitors.size());
}

void Xvfb::MovePointer(int x, int y) const {
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
  // Xlib buffers requests; the round trip makes sure the server has handled the move before the
  // caller goes on.
  XSync(display_, False);
}

bool Xvfb::Type(const std::string& keys) const {
  Process xdotool({"/usr/bin/xdotool", "key", "--clearmodifiers", keys}, {"DISPLAY=" + name_});
  const auto status = xdotool.Wait();
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

std::optional<QRect> Xvfb::WindowPlace(const std::string& title) const {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<QRect> place;
  XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
  // XQueryTree lists children from the bottom of the stack up, so among several matches the lowest
  // viewable one wins.
  for (unsigned int i = 0; i < count && !place; ++i) {
    char* name = nullptr;
    if (!XFetchName(display_, children[i], &name) || !name) continue;
    XWindowAttributes a{};
    if (title == name && XGetWindowAttributes(display_, children[i], &a) &&
        a.map_state == IsViewable) {
      // The parent is the root window, so these coordinates are already screen coordinates.
      place = QRect(a.x, a.y, a.width, a.height);
    }
    XFree(name);
  }
  if (children) XFree(children);
  return place;
}

Xvfb::~Xvfb() {
  // The connection closes while the server still runs; Xlib ends the whole program when it finds
  // its server gone.
  if (display_) XCloseDisplay(display_);
  if (server_) {
    server_->Signal(SIGTERM);
    server_->Wait();
  }
}

QImage Xvfb::Grab(std::uint64_t window) const {
  if (!window) window = DefaultRootWindow(display_);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes)) return {};
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return {};
  QImage copy(attributes.width, attributes.height, QImage::Format_RGB32);
  for (int y = 0; y < attributes.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(copy.scanLine(y));
    for (int x = 0; x < attributes.width; ++x) {
      // The server's pixel has no alpha, so 0x606060 becomes the opaque 0xFF606060 that QRgb
      // comparisons expect.
      row[x] = 0xFF000000u | static_cast<QRgb>(XGetPixel(image, x, y));
    }
  }
  XDestroyImage(image);
  return copy;
}

int Xvfb::WindowsTitled(const std::string& title, bool shownOnly) const {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  int found = 0;
  XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
  for (unsigned int i = 0; i < count; ++i) {
    char* name = nullptr;
    if (XFetchName(display_, children[i], &name) && name) {
      XWindowAttributes attributes{};
      const bool shown = XGetWindowAttributes(display_, children[i], &attributes) &&
                         attributes.map_state == IsViewable;
      found += title == name && (shown || !shownOnly);
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

std::uint64_t Xvfb::MakeWindow(int x, int y, int width, int height) const {
  const Window window =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0x808080);
  XMapWindow(display_, window);
  // After this the window exists on the server, so its id can be handed to another process.
  XSync(display_, False);
  return window;
}

void Xvfb::ResizeWindow(std::uint64_t window, int width, int height) const {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

void Xvfb::RemoveWindow(std::uint64_t window) const {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

int MissingPixels(const QImage& expected, const QImage& shown, QRgb color) {
  int missing = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      // The bounds are tested before shown is read, so a smaller or null picture counts as missing
      // pixels. Extra pixels of the colour in shown are not counted.
      if (expected.pixel(x, y) == color &&
          (x >= shown.width() || y >= shown.height() || shown.pixel(x, y) != color)) {
        ++missing;
      }
    }
  }
  return missing;
}

int CountPixels(const QImage& image, QRect area, QRgb color) {
  int count = 0;
  // Clipping keeps pixel() within the image. QRect's bottom and right are inclusive, hence the <=
  // below, and an area outside the image gives 0.
  area &= image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) == color;
  }
  return count;
}

bool BorderedByWalls(const QImage& image, QRgb wall) {
  const auto line = [&](bool column, int from, int to) {
    for (int at = from; at < to; ++at) {
      const QRect along = column ? QRect(at, 0, 1, image.height()) : QRect(0, at, image.width(), 1);
      const int length = column ? image.height() : image.width();
      // Six tenths of the line is enough, with or without gaps: at a height of 200, 120 pixels
      // pass and 119 do not.
      if (CountPixels(image, along, wall) * 10 >= length * 6) return true;
    }
    return false;
  };
  const int w = image.width(), h = image.height();
  // At a width of 300 the columns searched are 0 to 74 and 225 to 299. Below 4 pixels either way a
  // quarter is empty and the answer is false.
  return line(true, 0, w / 4) && line(true, w * 3 / 4, w) && line(false, 0, h / 4) &&
         line(false, h * 3 / 4, h);
}

}  // namespace halvick::test
