#pragma once

// Helpers for running the real program: child processes with their own environment, and an
// Xvfb server on a free display with the few X11 calls the tests and benchmarks make. Xlib's
// headers stay in xvfb_support.cpp.

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace halvick::test {

// Polls until the condition holds: a guard against a hang, not a measure of time.
template <typename Condition>
bool WaitFor(Condition condition,
             std::chrono::milliseconds limit = std::chrono::milliseconds(10000),
             std::chrono::microseconds poll = std::chrono::microseconds(20000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}

// A child process with its own environment (args[0] is the program's path).
class Process {
 public:
  // passFd, when not -1, is given to the child as its file descriptor 3; output, when not
  // empty, names a file that takes the child's standard output and error.
  Process(const std::vector<std::string>& args, const std::vector<std::string>& environment,
          int passFd = -1, const std::string& output = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  void Signal(int signal) const;
  // The wait status once the process has ended, within the guard's time.
  std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::milliseconds(10000),
                          std::chrono::microseconds poll = std::chrono::microseconds(20000));
  bool Running();
  // User and system CPU time so far, in seconds (from /proc).
  double CpuSeconds() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// An Xvfb server of one screen on a display number that the server picks itself among the
// free ones (-displayfd), so that tests running side by side never share one; up once a
// client can connect.
class Xvfb {
 public:
  Xvfb(int width, int height);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool Up() const { return display_ != nullptr; }
  const std::string& Name() const { return name_; }

  // Merges X resources ("Xft.dpi: 192") into the server's database with xrdb, as a desktop
  // does at login; true when xrdb took them. The server runs with -noreset, so they stay
  // when the last client has gone.
  bool MergeResources(const std::string& resources) const;

  // Makes RandR monitors of the rectangles on the screen with xrandr --setmonitor, the first
  // (the primary) bound to the screen's output, so that the output's own monitor of the whole
  // screen does not stay beside them; true when the server reports just those.
  bool SetMonitors(const std::vector<QRect>& monitors) const;
  // Moves the pointer to the place on the screen.
  void MovePointer(int x, int y) const;
  // Types keys as xdotool names them ("alt+u", "Escape") into the window with the focus.
  bool Type(const std::string& keys) const;
  // The place on the screen of the shown top-level window with the title; nothing when
  // there is none.
  std::optional<QRect> WindowPlace(const std::string& title) const;

  // The window's pixels (the root window's when 0); null when it does not exist.
  QImage Grab(std::uint64_t window = 0) const;
  // Top-level windows with the title (only those mapped and viewable when shownOnly).
  int WindowsTitled(const std::string& title, bool shownOnly = false) const;
  // A plain mapped window, its resize and its end.
  std::uint64_t MakeWindow(int x, int y, int width, int height) const;
  void ResizeWindow(std::uint64_t window, int width, int height) const;
  void RemoveWindow(std::uint64_t window) const;

 private:
  std::string name_;
  std::unique_ptr<Process> server_;
  ::_XDisplay* display_ = nullptr;
};

// A private session bus (dbus-daemon --session), up once it has said its address; run as
// the given command prefix (empty, or setpriv ... -- to run it as another user).
class SessionBus {
 public:
  explicit SessionBus(const std::vector<std::string>& prefix = {});
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  bool Up() const { return !address_.empty(); }
  const std::string& Address() const { return address_; }

 private:
  std::string address_;
  std::unique_ptr<Process> daemon_;
};

// Pixels of the colour in the first picture that the second lacks (both from their top-left
// corners), and the pixels of the colour in an area.
int MissingPixels(const QImage& expected, const QImage& shown, QRgb color);
int CountPixels(const QImage& image, QRect area, QRgb color);
// Whether the picture has a line of the colour over most of its height within its left and
// its right quarter, and over most of its width within its top and its bottom quarter: a
// maze's border, laid out for the picture's size.
bool BorderedByWalls(const QImage& image, QRgb wall);

}  // namespace halvick::test
