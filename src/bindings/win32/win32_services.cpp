#include "bindings/win32/win32_services.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace halvick::win32 {

static_assert(sizeof(DWORD) == sizeof(std::uint32_t));
static_assert(sizeof(OSVERSIONINFOA) == 148);

namespace {

// The password provider's function and mpr's password change, by their documented types.
using VerifyScreenSavePwdProc = BOOL(WINAPI*)(HWND);
using PwdChangePasswordAProc = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);

}  // namespace

std::string SystemErrorText(std::uint32_t code) {
  char buffer[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

LazyModule::~LazyModule() {
  if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

void* LazyModule::Function(const char* function) {
  if (!tried_) {
    tried_ = true;
    module_ = LoadLibraryA(name_);
  }
  if (!module_) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), function));
}

// ---- The system ----

bool Win32System::GetVersionExA(OsVersionInfo& info) {
  OSVERSIONINFOA record{};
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
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) lines += '\n';
  }
  MessageBoxA(static_cast<HWND>(owner_), lines.c_str(), caption.c_str(), MB_OK);
}

std::string Win32System::ProgramName() const {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path, length);
  if (const auto slash = name.find_last_of("\\/:"); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

bool Win32System::FindWindowA(const std::string& title) {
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
  if (!verify) return PasswordCheck::kUnavailable;
  return verify(static_cast<HWND>(owner_)) ? PasswordCheck::kVerified : PasswordCheck::kRefused;
}

void Win32System::PwdChangePasswordA(const std::string& provider, std::uint32_t owner) {
  const auto change = reinterpret_cast<PwdChangePasswordAProc>(mpr_.Function("PwdChangePasswordA"));
  if (change) {
    change(provider.c_str(), reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner)), 0, 0);
  }
}

double Win32System::TimeOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1000.0;
}

void Win32System::EndProgram() { PostQuitMessage(0); }

// ---- The yield ----

Win32FrameHost::Win32FrameHost() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  ticksPerSecond_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
}

FrameHost::Duration Win32FrameHost::Now() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // In two parts, so that the product does not overflow however long the system has run.
  const std::int64_t seconds = now.QuadPart / ticksPerSecond_;
  const std::int64_t rest = now.QuadPart % ticksPerSecond_;
  return std::chrono::seconds(seconds) +
         std::chrono::nanoseconds(rest * 1'000'000'000 / ticksPerSecond_);
}

void Win32FrameHost::WaitForEvents(Duration timeout) {
  // Whole milliseconds, rounded up, so that the wait does not end early and wake again.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  const auto wait = static_cast<DWORD>(std::min<long long>(milliseconds, 0x7FFFFFFF));
  // Also wakes for messages that came before the wait and were not handled yet.
  if (MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
      WAIT_OBJECT_0) {
    PumpEvents();
  }
}

void Win32FrameHost::PumpEvents() {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The program's own quit (EndProgram) comes after the messages posted before it: the
    // pump ends there and the yielder sees the end. One from elsewhere is dropped.
    if (message.message == WM_QUIT) break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace halvick::win32
