#pragma once

// The few X11 calls the binding makes itself: finding a window by its title, and drawing
// straight into a window (XScreenSaver's, the root window, or the saver's own on X11). Xlib's
// headers stay in x11.cpp: their macros (None, Bool, KeyPress ...) would clash with Qt's names.

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace halvick::qt::x11 {

// Whether a top-level window (a child of the root window, or the client window in a window
// manager's frame) has this title in WM_NAME or _NET_WM_NAME. False when there is no display.
bool TopLevelWindowExists(const std::string& title);

// The root window of the default screen; 0 when there is no display.
std::uint64_t RootWindowId();

// An X window that the saver draws into directly, over a connection of its own to the
// display: a window of another program (XScreenSaver's, the root window), or the saver's own
// window, where a put costs a fraction of a repaint through Qt. Reports its size and, when
// watched, its resizes, exposures and destruction; input is left alone.
class DirectWindow {
 public:
  // Opens the display and the window; nothing, with the reason in error, when either fails
  // or the window's visual is not 24-bit true colour. With watch, the window's resizes,
  // exposures and destruction are reported; without, the connection only draws.
  static std::unique_ptr<DirectWindow> Open(std::uint64_t id, std::string& error,
                                            bool watch = true);
  ~DirectWindow();
  DirectWindow(const DirectWindow&) = delete;
  DirectWindow& operator=(const DirectWindow&) = delete;

  QSize Size() const { return size_; }
  // The device pixels per logical pixel of the display, as Qt would take it for its own
  // windows: the Xft.dpi resource / 96 (1 without one), times QT_SCALE_FACTOR when that is
  // set; never below 1.
  double ResourceScale() const;
  // Whether the window's centre lies on the primary RandR monitor (the one the server marks,
  // else the first it lists, as Qt takes it); nothing when it lies on no monitor.
  std::optional<bool> OnPrimaryMonitor() const;
  // The connection's file descriptor, to watch for events.
  int ConnectionFd() const;

  // Copies the rectangle of the image to the same place in the window.
  void Put(const QImage& image, const QRect& rect);

  // What happened to the window since the last call.
  struct Changes {
    bool Destroyed = false;
    std::optional<QSize> Resized;
    bool Exposed = false;
  };
  // Reads every event that has arrived.
  Changes ReadEvents();

 private:
  struct Connection;
  explicit DirectWindow(std::unique_ptr<Connection> connection);

  std::unique_ptr<Connection> connection_;
  QSize size_;
  bool destroyed_ = false;
};

}  // namespace halvick::qt::x11
