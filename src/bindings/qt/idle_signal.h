#pragma once

// The session's idle signal, one class per kind (Wayland, GNOME's monitor, X11): each turns
// its system's events into Idle and Active and counts the idle time afresh when asked.

#include <cstdint>
#include <functional>
#include <string>

namespace halvick::qt {

class IdleSignal {
 public:
  struct Events {
    std::function<void()> Idle;    // the session has been idle for the whole idle time
    std::function<void()> Active;  // the first input after that
    // The display, the compositor or the bus that the signal came from has gone.
    std::function<void(const std::string& why)> Lost;
  };

  virtual ~IdleSignal() = default;
  // Starts watching for the idle time; false with the reason when the system refuses.
  virtual bool Start(std::int32_t seconds, Events events, std::string& error) = 0;
  // The next Idle comes after the whole idle time from now, whatever input came before.
  virtual void RestartCount() = 0;
};

}  // namespace halvick::qt
