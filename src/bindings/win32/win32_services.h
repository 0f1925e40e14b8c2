#pragma once

// The Win32 binding's system services: the platform queries and calls of user32 and kernel32,
// the password providers loaded by name, and the clock, timed wait, pump and present of the
// core's paced yielder (the registry, passed straight through to advapi32, is in
// win32_registry.h). Window handles travel as void* so
// that windows.h stays out of headers.

#include <cstdint>
#include <string>

#include "base/messages.h"
#include "host/host_services.h"
#include "host/version_query.h"
#include "pacing/frame_host.h"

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
  LazyModule passwordCpl_{"password.cpl"};
  LazyModule mpr_{"mpr.dll"};
};

// Called when the yield presents what was drawn (at most once per display frame).
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Copies what changed since the last call to the screen.
  virtual void Present() = 0;
  // Whether anything drawn waits to be shown.
  virtual bool Pending() const = 0;
  // One display frame of the monitor it shows on; zero where none is reported.
  virtual FrameHost::Duration Frame() const { return FrameHost::Duration::zero(); }
};

// The system's clock (QueryPerformanceCounter), timed wait (MsgWaitForMultipleObjects),
// message pump and present, for the core's PacedYielder.
class Win32FrameHost : public FrameHost {
 public:
  Win32FrameHost();

  void SetPresenter(Presenter* presenter) { presenter_ = presenter; }

  Duration Now() override;
  void WaitForEvents(Duration timeout) override;
  // Delivers every pending message, up to the quit message that EndProgram posts. The saver
  // ends only as its window's logic decides: a quit message from elsewhere is dropped.
  void PumpEvents() override;
  void Present() override {
    if (presenter_) presenter_->Present();
  }
  bool PresentPending() override { return presenter_ && presenter_->Pending(); }
  // The refresh rate of the presenter's monitor, where the system reports it.
  Duration Frame() const override { return presenter_ ? presenter_->Frame() : Duration::zero(); }

 private:
  Presenter* presenter_ = nullptr;
  std::int64_t ticksPerSecond_ = 1;
};

}  // namespace halvick::win32
