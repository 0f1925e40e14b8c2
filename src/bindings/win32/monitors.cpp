#include "bindings/win32/monitors.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace halvick::win32 {

namespace {

ScreenRect ToScreenRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

using MonitorInfoProc = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

struct Found {
  MonitorInfoProc Info;
  std::vector<ScreenRect> Areas;
  std::size_t Primary = 0;
};

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (found->Info(monitor, &info)) {
    if (info.dwFlags & MONITORINFOF_PRIMARY) found->Primary = found->Areas.size();
    found->Areas.push_back(ToScreenRect(info.rcWork));
  }
  return TRUE;
}

}  // namespace

std::vector<ScreenRect> WorkAreas() {
  using EnumProc = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
  static const HMODULE user32 = GetModuleHandleA("user32.dll");
  static const auto enumerate =
      user32 ? reinterpret_cast<EnumProc>(
                   reinterpret_cast<void*>(GetProcAddress(user32, "EnumDisplayMonitors")))
             : nullptr;
  static const auto info =
      user32 ? reinterpret_cast<MonitorInfoProc>(
                   reinterpret_cast<void*>(GetProcAddress(user32, "GetMonitorInfoA")))
             : nullptr;
  Found found{info, {}};
  if (enumerate && info) enumerate(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&found));
  if (found.Areas.empty()) {
    RECT area{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
      area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return {ToScreenRect(area)};
  }
  std::rotate(found.Areas.begin(), found.Areas.begin() + static_cast<std::ptrdiff_t>(found.Primary),
              found.Areas.begin() + static_cast<std::ptrdiff_t>(found.Primary) + 1);
  return found.Areas;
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
