/*
 * Answers where the desktop's monitors, the pointer and a window are, and how long a display frame
 * lasts. Api() resolves three user32 functions by name once, and callers test the pointers for
 * null before relying on them. WorkAreas and DisplayMonitors build their lists from what Enumerate
 * gathers through the AddMonitor callback, and fall back to the single screen, so neither list is
 * ever empty. MonitorPlaceOf and MonitorFrame instead ask for the monitor nearest to one window.
 */
#include "bindings/win32/monitors.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "bindings/win32/dpi.h"

namespace halvick::win32 {

namespace {

ScreenRect ToScreenRect(const RECT& rect) {
  // RECT's right and bottom are exclusive, so the differences are the size: {-1920, 0, 0, 1080}
  // gives left -1920, width 1920, height 1080.
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

DesktopRect ToDesktopRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

using EnumProc = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using MonitorInfoProc = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
using MonitorOfWindowProc = HMONITOR(WINAPI*)(HWND, DWORD);

// The monitor functions of user32, by name.
struct MonitorApi {
  EnumProc Enumerate = nullptr;
  MonitorInfoProc Info = nullptr;
  MonitorOfWindowProc OfWindow = nullptr;
};

const MonitorApi& Api() {
  static const MonitorApi api = [] {
    MonitorApi found;
    if (const HMODULE user32 = GetModuleHandleA("user32.dll")) {
      found.Enumerate = reinterpret_cast<EnumProc>(
          reinterpret_cast<void*>(GetProcAddress(user32, "EnumDisplayMonitors")));
      found.Info = reinterpret_cast<MonitorInfoProc>(
          reinterpret_cast<void*>(GetProcAddress(user32, "GetMonitorInfoA")));
      found.OfWindow = reinterpret_cast<MonitorOfWindowProc>(
          reinterpret_cast<void*>(GetProcAddress(user32, "MonitorFromWindow")));
    }
    return found;
  }();
  return api;
}

struct Found {
  HMONITOR Handle;
  MONITORINFO Info;
};

// Calls Api().Info untested: Enumerate passes this callback on only after checking that pointer.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (Api().Info(monitor, &info))
    reinterpret_cast<std::vector<Found>*>(data)->push_back({monitor, info});
  // TRUE keeps the enumeration going, so a monitor whose info cannot be read is merely left out;
  // FALSE would end it there.
  return TRUE;
}

// Every monitor the system enumerates, in its order; none where it has no monitor functions.
std::vector<Found> Enumerate() {
  std::vector<Found> found;
  if (Api().Enumerate && Api().Info) {
    // The callback runs before this call returns, so handing it the address of a local vector is
    // sound.
    Api().Enumerate(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
  }
  return found;
}

}  // namespace

std::vector<ScreenRect> WorkAreas() {
  const std::vector<Found> found = Enumerate();
  std::vector<ScreenRect> areas;
  for (const Found& monitor : found) {
    const auto area = ToScreenRect(monitor.Info.rcWork);
    if (monitor.Info.dwFlags & MONITORINFOF_PRIMARY) {
      // Inserting at the front puts the primary first wherever it was enumerated; the others keep
      // their order.
      areas.insert(areas.begin(), area);
    } else {
      areas.push_back(area);
    }
  }
  if (areas.empty()) {
    RECT area{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
      area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    areas.push_back(ToScreenRect(area));
  }
  return areas;
}

std::vector<MonitorInfo> DisplayMonitors() {
  std::vector<MonitorInfo> monitors;
  for (const Found& monitor : Enumerate()) {
    // The cast keeps the division in floating point: 144 DPI gives 1.5, where integers would give
    // 1.
    monitors.push_back({ToDesktopRect(monitor.Info.rcMonitor),
                        static_cast<double>(MonitorDpi(monitor.Handle)) / kBaseDpi,
                        (monitor.Info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  if (monitors.empty()) {
    monitors.push_back({{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                        static_cast<double>(MonitorDpi(nullptr)) / kBaseDpi,
                        true});
  }
  return monitors;
}

std::optional<DesktopRect> MonitorPlaceOf(void* window) {
  if (!Api().OfWindow || !Api().Info) return std::nullopt;
  HMONITOR monitor = Api().OfWindow(static_cast<HWND>(window), MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!monitor || !Api().Info(monitor, &info)) return std::nullopt;
  return ToDesktopRect(info.rcMonitor);
}

std::chrono::nanoseconds MonitorFrame(void* window) {
  DWORD hertz = 0;
  if (Api().OfWindow && Api().Info) {
    // The larger cbSize of the EX structure makes GetMonitorInfoA fill in szDevice too, the name
    // the display settings are looked up by.
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = Api().OfWindow(static_cast<HWND>(window), MONITOR_DEFAULTTONEAREST);
    if (monitor && Api().Info(monitor, &info)) {
      DEVMODEA mode{};
      mode.dmSize = sizeof mode;
      if (EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
        hertz = mode.dmDisplayFrequency;
      }
    }
  }
  if (hertz <= 1) {
    HDC screen = GetDC(nullptr);
    const int refresh = screen ? GetDeviceCaps(screen, VREFRESH) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    hertz = refresh > 1 ? static_cast<DWORD>(refresh) : 0;
  }
  if (hertz <= 1) return std::chrono::nanoseconds::zero();
  // At least 2 Hz here, so no division by zero; whole nanoseconds, rounded down: 60 Hz gives
  // 16,666,666.
  return std::chrono::nanoseconds(1'000'000'000 / hertz);
}

ScreenPoint PointerPosition() {
  POINT point{};
  if (!GetCursorPos(&point)) return {};
  return {point.x, point.y};
}

ScreenRect WindowPlace(void* window) {
  RECT rect{};
  GetWindowRect(static_cast<HWND>(window), &rect);
  return ToScreenRect(rect);
}

}  // namespace halvick::win32
