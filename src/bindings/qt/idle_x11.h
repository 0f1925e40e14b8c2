#pragma once

// X11's idle signal: the server's own screen saver (the MIT-SCREEN-SAVER extension). The
// watcher waits for the extension's events, so the server's timer decides: `xset s` changes
// it, `xset s off` turns it off, and programs that reset it (video players) hold the saver off.

#include <functional>
#include <memory>
#include <string>

#include "bindings/qt/idle_signal.h"

namespace halvick::qt {

class X11Idle : public IdleSignal {
 public:
  // The display of $DISPLAY with the extension; nothing, with the reason, without either.
  static std::unique_ptr<X11Idle> Open(std::string& why);
  ~X11Idle() override;

  // Sets the server's screen-saver timeout to the idle time (put back at the end if nobody
  // has changed it meanwhile; by the next watcher on the display when this one is killed) and
  // takes the server's saver window, an invisible one, so that the server blanks nothing
  // itself when its saver comes on and the watcher's saver shows.
  bool Start(std::int32_t seconds, Events events, std::string& error) override;
  void RestartCount() override;
  // What must be done before the process ends when the connection breaks inside Xlib, which
  // then ends the process at once (the watcher ends its saver there).
  static void SetLastWish(std::function<void()> wish);

 private:
  struct Connection;
  explicit X11Idle(std::unique_ptr<Connection> connection);
  void ReadEvents();

  std::unique_ptr<Connection> x_;
  Events events_;
};

}  // namespace halvick::qt
