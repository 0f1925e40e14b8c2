/*
 * Answers title lookups through X11 and turns cursor-count and end-of-program calls into
 * callbacks.
 */
#include "platform/qt/linux_host.h"

#include "platform/qt/x11.h"

namespace halvick::qt {

bool LinuxHost::FindWindowA(const std::string& title) { return x11::TopLevelWindowExists(title); }

std::int32_t LinuxHost::ShowCursor(bool show) {
  const bool wasHidden = cursorCount_ < 0;
  cursorCount_ += show ? 1 : -1;
  // Only crossing between 0 and -1 calls back; -1 to -2 does not.
  const bool hidden = cursorCount_ < 0;
  if (hidden != wasHidden && cursorChanged_) cursorChanged_(hidden);
  return cursorCount_;
}

void LinuxHost::EndProgram() {
  if (ended_) return;
  ended_ = true;
  if (end_) end_();
}

}  // namespace halvick::qt
