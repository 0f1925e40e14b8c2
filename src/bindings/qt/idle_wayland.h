#pragma once

// Wayland's idle signals, from the compositor: ext-idle-notify-v1, else org_kde_kwin_idle
// (KWin, and sway 1.7). Both count from the last input on the seat and honour the
// compositor's own idle inhibitors (a client's surface that asks not to idle).

#include <memory>
#include <string>

#include "bindings/qt/idle_signal.h"
#include "watch/idle_source.h"

namespace halvick::qt {

class WaylandIdle : public IdleSignal {
 public:
  // The display of $WAYLAND_DISPLAY and what its compositor offers; nothing, with the reason,
  // when there is none.
  static std::unique_ptr<WaylandIdle> Connect(std::string& why);
  ~WaylandIdle() override;

  // Whether the compositor offers the protocol (kExtIdleNotify or kKdeIdle) and a seat to
  // watch; when it does not, why. The first offered is the one used.
  bool Offers(IdleSource protocol, std::string& why);

  bool Start(std::int32_t seconds, Events events, std::string& error) override;
  void RestartCount() override;

  struct Globals;
  // From the protocol's listeners.
  void Idle();
  void Resumed();

 private:
  explicit WaylandIdle(std::unique_ptr<Globals> globals);
  void Arm();
  void Dispatch();

  std::unique_ptr<Globals> wl_;
  Events events_;
};

}  // namespace halvick::qt
