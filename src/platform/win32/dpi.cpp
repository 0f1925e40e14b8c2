#include "platform/win32/dpi.h"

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
  // Looked up by name: systems before Windows 10 lack it.
  using DpiForWindow = UINT(WINAPI*)(HWND);
  static const auto dpiForWindow = [] {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    return user32 ? reinterpret_cast<DpiForWindow>(
                        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                  : nullptr;
  }();
  if (dpiForWindow && window) {
    const UINT dpi = dpiForWindow(static_cast<HWND>(window));
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

}  // namespace halvick::win32
