#include "bindings/win32/dpi.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace halvick::win32 {

namespace {

// The screen's DPI as every system reports it: the system DPI of an aware process, 96 for
// one the system scales.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : kBaseDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

}  // namespace

int WindowDpi(void* window) {
  // Each looked up by name: systems before Windows 10 lack the first, those before 8.1 the
  // second and MonitorFromWindow goes back only to 98 and 2000.
  using DpiForWindow = UINT(WINAPI*)(HWND);
  using MonitorOfWindow = HMONITOR(WINAPI*)(HWND, DWORD);
  using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const HMODULE user32 = GetModuleHandleA("user32.dll");
  static const auto dpiForWindow = user32 ? reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(
                                                GetProcAddress(user32, "GetDpiForWindow")))
                                          : nullptr;
  if (dpiForWindow && window) {
    const UINT dpi = dpiForWindow(static_cast<HWND>(window));
    if (dpi > 0) return static_cast<int>(dpi);
  }
  static const auto monitorOfWindow =
      user32 ? reinterpret_cast<MonitorOfWindow>(
                   reinterpret_cast<void*>(GetProcAddress(user32, "MonitorFromWindow")))
             : nullptr;
  static const HMODULE shcore = dpiForWindow ? nullptr : LoadLibraryA("shcore.dll");
  static const auto dpiForMonitor =
      shcore ? reinterpret_cast<DpiForMonitor>(
                   reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
             : nullptr;
  if (dpiForMonitor && monitorOfWindow && window) {
    constexpr DWORD kNearest = 2;  // MONITOR_DEFAULTTONEAREST
    constexpr int kEffective = 0;  // MDT_EFFECTIVE_DPI
    UINT x = 0, y = 0;
    HMONITOR monitor = monitorOfWindow(static_cast<HWND>(window), kNearest);
    if (monitor && dpiForMonitor(monitor, kEffective, &x, &y) == S_OK && x > 0) {
      return static_cast<int>(x);
    }
  }
  return ScreenDpi();
}

}  // namespace halvick::win32
