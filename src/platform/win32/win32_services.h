#pragma once

// The Win32 binding's system services: the platform queries and calls of user32 and kernel32,
// the password providers loaded by name, and the yield paced by time (the registry, passed
// straight through to advapi32, is in win32_registry.h). Window handles travel as void* so
// that windows.h stays out of headers.

#include <cstdint>
#include <string>

#include "platform/host_services.h"
#include "platform/messages.h"
#include "platform/version_query.h"
#include "platform/yielder.h"

namespace halvick::win32 {

// The text of a Win32 error code, as FormatMessageA gives it, without the line end.
std::string SystemErrorText(std::uint32_t code);

// A module loaded by name at the first use of one of its functions; freed at the end.
class LazyModule {
 public:
  explicit LazyModule(const char* name) : name_(name) {}
  LazyModule(const LazyModule&) = delete;
  LazyModule& operator=(const LazyModule&) = delete;
  ~LazyModule();
  // The address of the function, or nullptr when the module or the function is missing.
  void* Function(const char* function);

 private:
  const char* name_;
  void* module_ = nullptr;
  bool tried_ = false;
};

// The system calls of start-up, the saver window and the dialogs.
class Win32System : public VersionQuery,
                    public Messages,
                    public InstanceLookup,
                    public CursorControl,
                    public SaverState,
                    public PasswordProvider,
                    public Clock,
                    public ProgramControl {
 public:
  // The window that owns message boxes and the password dialog (null: none).
  void SetOwner(void* window) { owner_ = window; }
  // Whether EndProgram has been called.
  bool Ended() const { return ended_; }

  bool GetVersionExA(OsVersionInfo& info) override;
  void ShowMessage(const std::string& text, const std::string& caption) override;
  std::string ProgramName() const override;
  bool FindWindowA(const std::string& title) override;
  std::int32_t ShowCursor(bool show) override;
  void SetScreenSaverRunning(bool running) override;
  PasswordCheck VerifyScreenSavePwd() override;
  void PwdChangePasswordA(const std::string& provider, std::uint32_t owner) override;
  double TimeOfDay() override;
  // Posts the quit message; the loops leave once the handler has returned.
  void EndProgram() override;

 private:
  void* owner_ = nullptr;
  bool ended_ = false;
  LazyModule passwordCpl_{"password.cpl"};
  LazyModule mpr_{"mpr.dll"};
};

// Called when the yield presents what was drawn (at most once per display frame).
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Copies what changed since the last call to the screen.
  virtual void Present() = 0;
};

// The yield of the saver: a pause yield is a slice of time added to a deadline that is
// waited for with MsgWaitForMultipleObjects; the message queue is pumped only when due.
class Win32Yielder : public Yielder {
 public:
  explicit Win32Yielder(Win32System& system);

  void SetPresenter(Presenter* presenter) { presenter_ = presenter; }

  void PauseYield() override;
  void StepYield() override;
  // Reading the clock costs more than a carving step: once every 256 steps.
  std::uint32_t StepInterval() const override { return 256; }

  // Delivers every pending message and presents when a frame is due; also on its own
  // whenever a message loop is due.
  void PumpMessages();

 private:
  std::int64_t Now() const;
  // The end of the slices counted so far.
  std::int64_t Deadline() const;
  void PumpIfDue(std::int64_t now);

  Win32System& system_;
  Presenter* presenter_ = nullptr;
  std::int64_t ticksPerSecond_ = 1;
  std::int64_t pumpEvery_ = 0;  // how often the queue is pumped
  std::int64_t frame_ = 0;      // how often what was drawn is presented
  std::int64_t leastWait_ = 0;  // owed time below this runs through without waiting
  std::int64_t catchUp_ = 0;    // a deadline further behind than this starts afresh
  std::int64_t base_ = 0;       // where the slices of the current pause are counted from
  std::int64_t slices_ = 0;     // pause yields since the base
  std::int64_t lastPump_ = 0;
  std::int64_t lastPresent_ = 0;
};

}  // namespace halvick::win32
