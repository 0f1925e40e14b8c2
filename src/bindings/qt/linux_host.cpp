#include "bindings/qt/linux_host.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "bindings/qt/x11.h"

namespace halvick::qt {

namespace {

constexpr const char* kSaverLockName = "halvick-maze.lock";

// Whether the saver's windows will be on an X display. Qt decides it only once the application
// object exists, after start-up has looked for another saver, as here: the first platform that
// QT_QPA_PLATFORM names, else Wayland when a Wayland display is given, else X11.
bool WindowsOnX11() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && platform[0] != '\0') return std::string_view(platform).substr(0, 3) == "xcb";
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !wayland || wayland[0] == '\0';
}

}  // namespace

bool LinuxHost::FindWindowA(const std::string& title) {
  return WindowsOnX11() && x11::TopLevelWindowExists(title);
}

bool LinuxHost::ClaimSaverInstance() {
  std::string error;
  if (const auto folder = posix::UserRuntimeFolder(error)) {
    switch (saverLock_.Take(*folder / kSaverLockName, error)) {
      case posix::UserLock::Outcome::kTaken:
        return true;
      case posix::UserLock::Outcome::kBusy:
        return false;
      case posix::UserLock::Outcome::kFailed:
        break;
    }
  }
  // A saver that does not start at all would be worse than a second one.
  std::cerr << "halvick-maze: no lock against a second saver: " << error << "\n";
  return true;
}

std::int32_t LinuxHost::ShowCursor(bool show) {
  const bool wasHidden = cursorCount_ < 0;
  cursorCount_ += show ? 1 : -1;
  const bool hidden = cursorCount_ < 0;
  if (hidden != wasHidden && cursorChanged_) cursorChanged_(hidden);
  return cursorCount_;
}

void LinuxHost::EndProgram() {
  if (end_) end_();
}

}  // namespace halvick::qt
