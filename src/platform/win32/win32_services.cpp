#include "platform/win32/win32_services.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <string>

namespace halvick::win32 {

static_assert(sizeof(DWORD) == sizeof(std::uint32_t));
// Five 32-bit fields and a 128-character string: 20 + 128 = 148 bytes.
static_assert(sizeof(OSVERSIONINFOA) == 148);

namespace {

// The password provider's function and mpr's password change, by their documented types.
using VerifyScreenSavePwdProc = BOOL(WINAPI*)(HWND);
using PwdChangePasswordAProc = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);

}  // namespace

std::string SystemErrorText(std::uint32_t code) {
  char buffer[512] = {};
  // No insert arguments are supplied, so placeholders such as %1 must be left in the text as they
  // are. A code without a message gives length 0 and ends up as, for example, "error 5".
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

// Addresses obtained from Function may no longer be called after this.
LazyModule::~LazyModule() {
  if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

void* LazyModule::Function(const char* function) {
  if (!tried_) {
    // Set before the load, so a missing module is tried once and later calls return nullptr
    // straight away.
    tried_ = true;
    module_ = LoadLibraryA(name_);
  }
  if (!module_) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), function));
}

// ---- The system ----

bool Win32System::GetVersionExA(OsVersionInfo& info) {
  OSVERSIONINFOA record{};
  // The size comes from the caller, who must have filled it in: the API rejects a record whose
  // size it does not know. On failure info keeps its old contents.
  record.dwOSVersionInfoSize = info.OSVersionInfoSize;
  if (!::GetVersionExA(&record)) return false;
  info.MajorVersion = record.dwMajorVersion;
  info.MinorVersion = record.dwMinorVersion;
  info.BuildNumber = record.dwBuildNumber;
  info.PlatformId = record.dwPlatformId;
  static_assert(sizeof info.CSDVersion == sizeof record.szCSDVersion);
  for (std::size_t i = 0; i < sizeof info.CSDVersion; ++i) {
    info.CSDVersion[i] = record.szCSDVersion[i];
  }
  return true;
}

void Win32System::ShowMessage(const std::string& text, const std::string& caption) {
  // A carriage return alone breaks the line: give the box the pair it expects.
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    lines += text[i];
    // "a\rb" becomes "a\r\nb" and a final '\r' also gains its '\n', while an existing "\r\n" is
    // not doubled.
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) lines += '\n';
  }
  MessageBoxA(static_cast<HWND>(owner_), lines.c_str(), caption.c_str(), MB_OK);
}

std::string Win32System::ProgramName() const {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path, length);
  // The directory is cut before the extension, so a dot in a folder name cannot be taken for it:
  // "C:\my.dir\maze.scr" gives "maze".
  if (const auto slash = name.find_last_of("\\/:"); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

bool Win32System::FindWindowA(const std::string& title) {
  // The null class name matches windows of any class, so the title alone decides.
  return ::FindWindowA(nullptr, title.c_str()) != nullptr;
}

std::int32_t Win32System::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

void Win32System::SetScreenSaverRunning(bool running) {
  UINT previous = 0;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

PasswordCheck Win32System::VerifyScreenSavePwd() {
  const auto verify =
      reinterpret_cast<VerifyScreenSavePwdProc>(passwordCpl_.Function("VerifyScreenSavePwd"));
  // A missing provider is reported apart from a refused password, so the caller can tell the two
  // cases apart.
  if (!verify) return PasswordCheck::kUnavailable;
  return verify(static_cast<HWND>(owner_)) ? PasswordCheck::kVerified : PasswordCheck::kRefused;
}

// Does nothing when mpr.dll lacks the function, and the result of the change is not passed on.
void Win32System::PwdChangePasswordA(const std::string& provider, std::uint32_t owner) {
  const auto change = reinterpret_cast<PwdChangePasswordAProc>(mpr_.Function("PwdChangePasswordA"));
  if (change) {
    change(provider.c_str(), reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner)), 0, 0);
  }
}

double Win32System::TimeOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Seconds since local midnight: 13:30:15.250 gives 46800 + 1800 + 15 + 0.25 = 48615.25. The
  // value drops back to 0 at midnight, so a difference taken across it is negative.
  return now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1000.0;
}

void Win32System::EndProgram() {
  if (ended_) return;
  ended_ = true;
  PostQuitMessage(0);
}

// ---- The yield ----

Win32Yielder::Win32Yielder(Win32System& system) : system_(system) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  ticksPerSecond_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  pumpEvery_ = ticksPerSecond_ / 1000;  // 1 ms
  // One display frame: the refresh rate where the system reports it, else 60 Hz.
  HDC screen = GetDC(nullptr);
  const int refresh = screen ? GetDeviceCaps(screen, VREFRESH) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  frame_ = ticksPerSecond_ / (refresh > 1 ? refresh : 60);
  // Every wake-up costs, under Wine more than elsewhere: waits are at least two frames
  // long, so a pause shows its changes up to 30 times a second, and the walk keeps its pace
  // because the owed time carries from one try's pause to the next.
  leastWait_ = 2 * frame_;
  catchUp_ = ticksPerSecond_ / 10;  // 100 ms: timers are coarse on some systems
  base_ = lastPump_ = lastPresent_ = Now();
}

std::int64_t Win32Yielder::Deadline() const {
  // Whole slices of 25 us from the base, without the rounding of a slice in clock ticks.
  return base_ + slices_ * 25 * ticksPerSecond_ / 1'000'000;
}

std::int64_t Win32Yielder::Now() const {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

void Win32Yielder::PumpMessages() {
  MSG message{};
  while (!system_.Ended() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The saver ends only as its window's logic decides; a quit from elsewhere is dropped.
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  const std::int64_t now = Now();
  lastPump_ = now;
  if (presenter_ && now - lastPresent_ >= frame_) {
    lastPresent_ = now;
    presenter_->Present();
  }
}

void Win32Yielder::PumpIfDue(std::int64_t now) {
  if (now - lastPump_ >= pumpEvery_) PumpMessages();
}

void Win32Yielder::StepYield() { PumpIfDue(Now()); }

void Win32Yielder::PauseYield() {
  std::int64_t now = Now();
  // A pause after work (carving, a repaint) starts from now, not from a stale deadline.
  if (now - Deadline() > catchUp_) {
    base_ = now;
    slices_ = 0;
  }
  // Rebased every 25 s, so that the product in Deadline stays small.
  if (slices_ >= 1'000'000) {
    base_ = Deadline();
    slices_ = 0;
  }
  ++slices_;
  const std::int64_t deadline = Deadline();
  PumpIfDue(now);
  // Slices run back to back until the deadline is two frames ahead; then the rest is waited
  // for, handling messages as they come.
  while (!system_.Ended()) {
    now = Now();
    const std::int64_t ahead = deadline - now;
    if (ahead < leastWait_) break;
    const auto milliseconds = static_cast<DWORD>(ahead * 1000 / ticksPerSecond_);
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT) == WAIT_OBJECT_0) {
      PumpMessages();
    } else {
      PumpIfDue(Now());
    }
  }
}

}  // namespace halvick::win32
