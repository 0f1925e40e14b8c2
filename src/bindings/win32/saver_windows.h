#pragma once

// The saver's windows in the Win32 binding: a topmost popup over the primary screen that
// shows the DIB surface, plain windows in the background colour over every other monitor,
// and their window procedure, which turns input and close requests into the saver window's
// handlers.

#include <cstdint>
#include <vector>

namespace halvick {
class Program;
}

namespace halvick::win32 {

class DibSurface;

class SaverWindows {
 public:
  // The surface is shown in the saver window; its cover and background handlers are set here.
  SaverWindows(Program& program, DibSurface& surface, void* instance);
  SaverWindows(const SaverWindows&) = delete;
  SaverWindows& operator=(const SaverWindows&) = delete;
  ~SaverWindows();

  // Creates the saver window (hidden) and the windows over the other monitors.
  bool Create();
  // Shows the windows, above every other.
  void Show();
  void* Window() const { return window_; }

  // The window procedure's work for the saver window and the monitor windows.
  std::intptr_t Handle(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  void CoverScreen();
  void BackColorChanged();

  Program& program_;
  DibSurface& surface_;
  void* instance_;
  void* window_ = nullptr;
  std::vector<void*> monitorWindows_;
  void* backBrush_ = nullptr;
};

}  // namespace halvick::win32
