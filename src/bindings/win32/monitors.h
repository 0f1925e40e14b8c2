#pragma once

// The monitors of the desktop as the Win32 binding sees them, for placing its windows.

#include <vector>

#include "dialogs/window_place.h"

namespace halvick::win32 {

// The work area of every monitor (EnumDisplayMonitors and GetMonitorInfoA, looked up by name:
// Windows 95 and NT 4 have one screen and lack them), the primary first; on those systems the
// one screen's work area (SPI_GETWORKAREA).
std::vector<ScreenRect> WorkAreas();

// Where the pointer is on the desktop.
ScreenPoint PointerPosition();

// A window's place on the desktop, its frame included.
ScreenRect WindowPlace(void* window);

}  // namespace halvick::win32
