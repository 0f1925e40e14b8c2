/*
 * Walks a fixed preference list of idle signals, asks a probe about each until one is usable, and
 * keeps the reasons for those refused. ChooseIdleSource gathers these reasons and NoIdleSourceLine
 * joins them into one line when nothing was found. The lock name is worked out apart from that,
 * from the two display strings alone, so two spellings of one display should end in one name.
 */
#include "watch/idle_source.h"

namespace halvick {

IdleSourceChoice ChooseIdleSource(SessionProbe& probe) {
  IdleSourceChoice choice;
  for (const IdleSource source : kIdleSourceOrder) {
    std::string why;
    if (probe.Offers(source, why)) {
      choice.Source = source;
      break;
    }
    choice.Passed.push_back(IdleSourceName(source) + ": " + why);
  }
  // When the loop runs out, Source is still empty and Passed has an entry for each source in the
  // order.
  return choice;
}

std::string IdleSourceName(IdleSource source) {
  switch (source) {
    case IdleSource::kExtIdleNotify:
      return "ext-idle-notify-v1 (Wayland)";
    case IdleSource::kKdeIdle:
      return "org_kde_kwin_idle (Wayland)";
    case IdleSource::kGnomeIdleMonitor:
      return "GNOME's idle monitor (org.gnome.Mutter.IdleMonitor)";
    case IdleSource::kX11ScreenSaver:
      return "the X server's screen saver (MIT-SCREEN-SAVER)";
  }
  return {};
}

std::string NoIdleSourceLine(const IdleSourceChoice& choice) {
  std::string line = "no idle signal in this session, so nothing to watch:";
  const char* separator = " ";
  for (const std::string& passed : choice.Passed) {
    line += separator + passed;
    separator = "; ";
  }
  return line;
}

std::string WatchLockName(std::string_view waylandDisplay, std::string_view x11Display) {
  std::string session;
  if (!waylandDisplay.empty()) {
    // A path names the socket itself; its last part is the display's name.
    const auto slash = waylandDisplay.rfind('/');
    session = "wayland-";
    session += slash == std::string_view::npos ? waylandDisplay : waylandDisplay.substr(slash + 1);
    // "wayland-0" has become "wayland-wayland-0" here, and dropping eight characters restores it;
    // a socket "/run/foo" stays "wayland-foo".
    if (session.rfind("wayland-wayland-", 0) == 0) session.erase(0, 8);
  } else if (!x11Display.empty()) {
    // ":0", ":0.0" and "unix:0" are one display; the screen number follows the last full stop
    // after the colon.
    std::string_view display = x11Display;
    const auto colon = display.rfind(':');
    if (colon != std::string_view::npos) {
      // Searching from the colon on leaves full stops in a host name alone: "a.b:0.1" becomes
      // "a.b:0".
      const auto dot = display.find('.', colon);
      if (dot != std::string_view::npos) display = display.substr(0, dot);
      if (display.substr(0, colon) == "unix") display.remove_prefix(4);
    }
    session = "x11";
    session += display;
  }
  std::string name = "halvick-maze-watch";
  if (!session.empty()) name += "." + session;
  for (char& c : name) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    // The colon of an X display goes here: ":0" ends as "halvick-maze-watch.x11_0.lock".
    if (!safe) c = '_';
  }
  return name + ".lock";
}

}  // namespace halvick
