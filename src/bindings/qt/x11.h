#pragma once

// The few X11 calls the binding makes itself: finding a window by its title, and drawing
// straight into a window (XScreenSaver's, the root window, or the saver's own on X11). Xlib's
// headers stay in x11.cpp: their macros (None, Bool, KeyPress ...) would clash with Qt's names.

#include <QGuiApplication>  // before Xlib's headers in x11.cpp
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bindings/qt/pixel_memory.h"

namespace halvick::qt::x11 {

// Whether a top-level window (a child of the root window, or the client window in a window
// manager's frame) has this title in WM_NAME or _NET_WM_NAME. False when there is no display.
bool TopLevelWindowExists(const std::string& title);

// The root window of the default screen; 0 when there is no display.
std::uint64_t RootWindowId();

// The descriptor of Qt's own connection to the X server, which input comes in on; -1 when
// Qt's platform is not X11.
int QtConnectionDescriptor();

// An X window that the saver draws into directly, over a connection of its own to the
// display: a window of another program (XScreenSaver's, the root window), or the saver's own
// window, where a put costs a fraction of a repaint through Qt. Reports its size and, when
// watched, its resizes, exposures and destruction; input is left alone. Where the server
// offers MIT-SHM and can attach this process's memory (a local display), the pixels are put
// from memory the server reads itself (SharedPixels), without passing them through the
// connection.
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
  // The refresh rate of the RandR monitor (its CRTC's mode) under the window's centre, in
  // hertz; 0 where the server reports none (Xvfb's own mode).
  double RefreshRate() const;

  // Gives memory for width x height pixels that the X server reads from when they are put
  // (a MIT-SHM segment attached to it), or nothing where it cannot be had (no MIT-SHM, a
  // display on another machine). Each block stays attached, and the connection open, until
  // the last copy of its owner goes, also after this window; so does the allocator.
  using Allocator = std::function<std::optional<PixelMemory>(int width, int height)>;
  Allocator SharedPixels() const;

  // Copies the rectangle of the image to the same place in the window: from the server's
  // side when the image's pixels are SharedPixels of this window, else through the
  // connection.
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
  struct Segment;
  explicit DirectWindow(std::shared_ptr<Connection> connection);
  static std::optional<PixelMemory> Share(const std::shared_ptr<Connection>& connection, int width,
                                          int height);

  std::shared_ptr<Connection> connection_;
  QSize size_;
  bool destroyed_ = false;
};

}  // namespace halvick::qt::x11
