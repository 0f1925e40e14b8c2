#pragma once

// The screen resolution the Win32 binding lays out and draws at. A program that declares
// itself aware of each monitor's DPI (its manifest) gets device pixels from the system, so
// it must scale by the DPI of the monitor a window is on; older systems have one DPI for the
// whole screen.

namespace halvick::win32 {

// 96 dots per inch: device pixels are logical pixels.
inline constexpr int kBaseDpi = 96;

// The DPI of the window's monitor: GetDpiForWindow where the system has it (Windows 10
// 1607 on), else MonitorDpi of the monitor it is on. Never below 1.
int WindowDpi(void* window);

// The DPI of a monitor (an HMONITOR): GetDpiForMonitor's effective DPI where the system has
// it (Windows 8.1 on), else the screen's LOGPIXELSX, which is also the answer for no monitor.
// Never below 1.
int MonitorDpi(void* monitor);

}  // namespace halvick::win32
