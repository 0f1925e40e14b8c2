#pragma once

#include <cstdint>
#include <string>

namespace halvick {

// The services that start-up and the saver window ask of the platform, each a small
// interface of its own. A binding may implement several in one class.

// Finds the saver of another copy of the program.
class InstanceLookup {
 public:
  virtual ~InstanceLookup() = default;

  // FindWindowA(null, title): whether a top-level window with exactly this caption exists,
  // in this process or another one.
  virtual bool FindWindowA(const std::string& title) = 0;

  // Claims the one saver of this user's session for this process until it ends; false when
  // another process holds it. Where window titles tell the copies apart (Windows), there is
  // nothing to claim.
  virtual bool ClaimSaverInstance() { return true; }
};

// The mouse cursor's display counter.
class CursorControl {
 public:
  virtual ~CursorControl() = default;

  // ShowCursor: adds 1 to the display count when show, else takes 1 from it, and returns the
  // new count. The cursor is visible over the saver while the count is 0 or more.
  virtual std::int32_t ShowCursor(bool show) = 0;
};

// Tells the platform that a screen saver is running.
class SaverState {
 public:
  virtual ~SaverState() = default;

  // SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, address of a zeroed
  // 32-bit variable, 0). The result and the previous state are ignored.
  virtual void SetScreenSaverRunning(bool running) = 0;
};

// The outcome of asking for the desktop password.
enum class PasswordCheck {
  kVerified,     // the user gave the password
  kRefused,      // a wrong password, or the user cancelled the platform's dialog
  kUnavailable,  // no password provider: it cannot be loaded, or lacks the function
};

// The platform's screen-saver password provider.
class PasswordProvider {
 public:
  virtual ~PasswordProvider() = default;

  // VerifyScreenSavePwd(saver window) from "password.cpl", loaded by name at the first call:
  // runs the platform's own password dialog, a modal loop of its own, and returns when the
  // user has answered it.
  virtual PasswordCheck VerifyScreenSavePwd() = 0;

  // PwdChangePasswordA(provider, owner, 0, 0) from mpr, loaded by name at the first call:
  // runs the platform's dialog for changing the password, owned by the window whose handle
  // is given. Does nothing when mpr or the function is missing. The result is not used.
  virtual void PwdChangePasswordA(const std::string& provider, std::uint32_t owner) = 0;
};

// The wall clock.
class Clock {
 public:
  virtual ~Clock() = default;

  // The local time of day in seconds since midnight, with its fraction: 0 <= t < 86400.
  virtual double TimeOfDay() = 0;
};

// The end of the program.
class ProgramControl {
 public:
  virtual ~ProgramControl() = default;

  // Ends the program: the binding closes its windows and leaves its event loop as soon as
  // control returns to it, and handles no further window events. Called once; it must
  // return (it runs inside an event handler).
  virtual void EndProgram() = 0;
};

}  // namespace halvick
