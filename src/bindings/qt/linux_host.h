#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/host_services.h"
#include "services/posix/user_lock.h"

namespace halvick::qt {

// The saver's system services on Linux. The desktop's own locker asks for passwords, so
// there is no password provider and no saver-running state to set; the cursor's display
// count is the program's own, and the windows follow it through the cursor handler.
class LinuxHost : public InstanceLookup,
                  public CursorControl,
                  public SaverState,
                  public PasswordProvider,
                  public ProgramControl {
 public:
  // A top-level window on the X display with this title (WM_NAME or _NET_WM_NAME); false
  // when there is no display, and when the saver's windows will not be on X11 (on Wayland
  // no client sees another's titles, and the lock alone tells).
  bool FindWindowA(const std::string& title) override;
  // Takes the lock "halvick-maze.lock" in the user's runtime folder, held until the process
  // ends: false when another saver holds it. When no lock can be had the saver runs all the
  // same, with a message on standard error.
  bool ClaimSaverInstance() override;

  std::int32_t ShowCursor(bool show) override;
  std::int32_t CursorCount() const { return cursorCount_; }
  // Told whether the cursor is to be hidden whenever the count crosses 0.
  void SetCursorHandler(std::function<void(bool hidden)> handler) {
    cursorChanged_ = std::move(handler);
  }

  void SetScreenSaverRunning(bool) override {}

  PasswordCheck VerifyScreenSavePwd() override { return PasswordCheck::kUnavailable; }
  void PwdChangePasswordA(const std::string&, std::uint32_t) override {}

  // Runs the end handler: the saver's windows go at once, or the dialog's event loop is
  // left once control has returned to it. The program records the end itself.
  void EndProgram() override;
  void SetEndHandler(std::function<void()> handler) { end_ = std::move(handler); }

 private:
  posix::UserLock saverLock_;
  std::int32_t cursorCount_ = 0;
  std::function<void(bool)> cursorChanged_;
  std::function<void()> end_;
};

}  // namespace halvick::qt
