#pragma once

// Where the idle watcher learns that the session is idle: the session's own signal, of the
// kinds a Linux desktop offers, tried in one order of preference.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvick {

// The session's idle signals, in the order they are tried.
enum class IdleSource {
  kExtIdleNotify,     // Wayland: ext-idle-notify-v1
  kKdeIdle,           // Wayland: org_kde_kwin_idle (KWin, sway 1.7)
  kGnomeIdleMonitor,  // GNOME, on X11 or Wayland: org.gnome.Mutter.IdleMonitor on the session bus
  kX11ScreenSaver,    // X11: the server's screen-saver extension
};

// The order of preference: the compositor's own protocols first, then GNOME's monitor
// (which a GNOME session offers on X11 too), then the X server's screen saver.
inline constexpr IdleSource kIdleSourceOrder[] = {IdleSource::kExtIdleNotify, IdleSource::kKdeIdle,
                                                  IdleSource::kGnomeIdleMonitor,
                                                  IdleSource::kX11ScreenSaver};

// What the session offers, as the binding finds it.
class SessionProbe {
 public:
  virtual ~SessionProbe() = default;
  // Whether the source can be used here. When it cannot, why, in a few words ("WAYLAND_DISPLAY
  // is not set", "the compositor does not offer it"). Asked in the order of preference, and
  // only until one can be used.
  virtual bool Offers(IdleSource source, std::string& why) = 0;
};

struct IdleSourceChoice {
  std::optional<IdleSource> Source;  // nothing when the session offers none
  std::vector<std::string> Passed;   // each source tried before it: "name: why not"
};

// The first source of the order that the session offers.
IdleSourceChoice ChooseIdleSource(SessionProbe& probe);

// The source's name as the start-up line says it ("ext-idle-notify-v1 (Wayland)").
std::string IdleSourceName(IdleSource source);

// The one line that says why the watcher cannot watch: every source and why it was passed.
std::string NoIdleSourceLine(const IdleSourceChoice& choice);

// The name of the file whose lock keeps a second watcher out of the same session: one per
// display the session runs on (the Wayland display when there is one, else the X display
// without its screen number), in characters safe for a file name.
std::string WatchLockName(std::string_view waylandDisplay, std::string_view x11Display);

}  // namespace halvick
