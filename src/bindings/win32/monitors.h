#pragma once

// The monitors of the desktop as the Win32 binding sees them, for placing its windows: the
// dialogs by the work areas, the saver's windows by the monitors' places and resolutions.

#include <chrono>
#include <optional>
#include <vector>

#include "dialogs/window_place.h"
#include "host/monitors.h"

namespace halvick::win32 {

// The work area of every monitor (EnumDisplayMonitors and GetMonitorInfoA, looked up by name:
// Windows 95 and NT 4 have one screen and lack them), the primary first; on those systems the
// one screen's work area (SPI_GETWORKAREA).
std::vector<ScreenRect> WorkAreas();

// Every monitor in the system's order: its place on the desktop in device pixels (the
// manifest makes the process aware of each monitor's DPI), its scale (its DPI / 96, by
// MonitorDpi) and whether it is the primary one. On systems without the monitor functions
// the one screen, at the screen's DPI.
std::vector<MonitorInfo> DisplayMonitors();

// The place of the monitor nearest to the window; nothing where the system cannot say.
std::optional<DesktopRect> MonitorPlaceOf(void* window);

// One display frame of the monitor nearest to the window: its refresh rate from the display
// settings of its device (EnumDisplaySettingsA, ENUM_CURRENT_SETTINGS), else the screen's
// (VREFRESH); zero where neither reports one (0 and 1 stand for the hardware's default).
std::chrono::nanoseconds MonitorFrame(void* window);

// Where the pointer is on the desktop.
ScreenPoint PointerPosition();

// A window's place on the desktop, its frame included.
ScreenRect WindowPlace(void* window);

}  // namespace halvick::win32
