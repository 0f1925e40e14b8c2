#pragma once

// The saver's windows in the Win32 binding, one per maze of the monitor setting's plan: the
// saver's own window (its caption, the program's DIB surface) over the first maze's place,
// a window with a DIB surface and presenter of its own over each further maze's, and plain
// windows in the background colour over the monitors the plan covers. Their window procedure
// turns input and close requests into the saver window's handlers, and monitors that come,
// go, change size or resolution into a new plan.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/monitors.h"
#include "settings/settings.h"

namespace halvick {
class PacedYielder;
class Program;
}  // namespace halvick

namespace halvick::win32 {

class DibSurface;

class SaverWindows {
 public:
  // The surface is shown in the saver window; its cover and background handlers are set here.
  // The yielder lets each further surface's refresh handle input.
  SaverWindows(Program& program, DibSurface& surface, PacedYielder& yielder, void* instance);
  SaverWindows(const SaverWindows&) = delete;
  SaverWindows& operator=(const SaverWindows&) = delete;
  ~SaverWindows();

  // Creates the saver window (hidden) over the primary monitor.
  bool Create();
  // Once the settings are loaded: the windows of the monitor setting's plan.
  void Arrange(MonitorMode mode);
  // Shows the windows, above every other.
  void Show();
  void* Window() const { return window_; }

  // The window procedure's work for every window of the saver.
  std::intptr_t Handle(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  class MonitorWindow;

  // The monitors as the system reports them, at the DPI a window was last told of for its
  // monitor.
  std::vector<MonitorInfo> Monitors() const;
  // The windows for the monitors as they are now.
  void Plan();
  // A plan a tenth of a second from now: monitors change in bursts.
  void PlanSoon();
  void CoverScreen();
  void BackColorChanged();
  void* MakeWindow(const char* windowClass, const char* title, const DesktopRect& place);
  MonitorWindow* MonitorWindowOf(void* window) const;

  Program& program_;
  DibSurface& surface_;
  PacedYielder& yielder_;
  void* instance_;
  void* window_ = nullptr;
  MazeArea first_;  // where the saver window's maze is
  std::vector<std::unique_ptr<MonitorWindow>> monitors_;
  std::vector<std::unique_ptr<MonitorWindow>> leaving_;  // removed, until their mazes let go
  std::vector<void*> covers_;
  std::vector<std::pair<DesktopRect, int>> dpiChanges_;  // a monitor's place and its new DPI
  void* backBrush_ = nullptr;
  MonitorMode mode_ = MonitorMode::kPrimary;
  bool arranged_ = false;
  bool shown_ = false;
};

}  // namespace halvick::win32
