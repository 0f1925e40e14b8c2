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

// Each looked up by name: systems before Windows 10 lack GetDpiForWindow, those before 8.1
// GetDpiForMonitor, and MonitorFromWindow goes back only to 98 and 2000.
using DpiForWindow = UINT(WINAPI*)(HWND);
using MonitorOfWindow = HMONITOR(WINAPI*)(HWND, DWORD);
using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

HMODULE User32() {
  static const HMODULE user32 = GetModuleHandleA("user32.dll");
  return user32;
}

DpiForMonitor DpiForMonitorFunction() {
  static const HMODULE shcore = LoadLibraryA("shcore.dll");
  static const auto function = shcore ? reinterpret_cast<DpiForMonitor>(reinterpret_cast<void*>(
                                            GetProcAddress(shcore, "GetDpiForMonitor")))
                                      : nullptr;
  return function;
}

}  // namespace

int MonitorDpi(void* monitor) {
  const DpiForMonitor dpiForMonitor = monitor ? DpiForMonitorFunction() : nullptr;
  if (dpiForMonitor) {
    constexpr int kEffective = 0;  // MDT_EFFECTIVE_DPI
    UINT x = 0, y = 0;
    if (dpiForMonitor(static_cast<HMONITOR>(monitor), kEffective, &x, &y) == S_OK && x > 0) {
      return static_cast<int>(x);
    }
  }
  return ScreenDpi();
}

int WindowDpi(void* window) {
  static const auto dpiForWindow =
      User32() ? reinterpret_cast<DpiForWindow>(
                     reinterpret_cast<void*>(GetProcAddress(User32(), "GetDpiForWindow")))
               : nullptr;
  if (dpiForWindow && window) {
    const UINT dpi = dpiForWindow(static_cast<HWND>(window));
    if (dpi > 0) return static_cast<int>(dpi);
  }
  static const auto monitorOfWindow =
      User32() ? reinterpret_cast<MonitorOfWindow>(
                     reinterpret_cast<void*>(GetProcAddress(User32(), "MonitorFromWindow")))
               : nullptr;
  if (monitorOfWindow && window) {
    constexpr DWORD kNearest = 2;  // MONITOR_DEFAULTTONEAREST
    return MonitorDpi(monitorOfWindow(static_cast<HWND>(window), kNearest));
  }
  return ScreenDpi();
}

}  // namespace halvick::win32
