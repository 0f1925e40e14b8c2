#pragma once

// The Wine driver's support code: checks that report and count failures, starting the .scr,
// finding its windows, typing into them, and reading the registry and the screen. Every wait
// is a hang guard only; no case asserts on time.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "dialogs/dialog_layout.h"

namespace halvick::wine {

inline constexpr char kSaverTitle[] = "Halvick Maze Screen Saver n";
inline constexpr char kDialogTitle[] = "HalvickMaze Screen Saver Setup";
inline constexpr char kAboutTitle[] = "About Halvick Maze Screen Saver";
inline constexpr char kSettingsKey[] = "Software\\Halvick\\MazeScreenSaver";
inline constexpr char kProviderKey[] = "Software\\Halvick\\TestProvider";
inline constexpr DWORD kGuardMs = 30000;  // a hang guard, never a measured time

// ---- Checks ----

// Prints the check's outcome and counts a failure.
void Check(bool ok, const std::string& what);
// The number of failed checks so far.
int Failures();

template <typename T>
void CheckEqual(const T& got, const T& expected, const std::string& what) {
  Check(got == expected, what);
  if (!(got == expected)) {
    if constexpr (std::is_same_v<T, std::string>) {
      std::printf("  got \"%s\", expected \"%s\"\n", got.c_str(), expected.c_str());
    } else {
      std::printf("  got %ld, expected %ld\n", static_cast<long>(got), static_cast<long>(expected));
    }
  }
}

// Polls until the condition holds; false when the guard runs out.
bool WaitFor(const std::function<bool()>& condition, DWORD guardMs = kGuardMs);

// ---- Processes and windows ----

// A program started with a command line, ended by force if it still runs at the end of the
// case.
class Process {
 public:
  Process(const std::string& scr, const std::string& arguments);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return started_; }
  bool Running() const;
  // Waits for the end within the guard; true when it ended.
  bool WaitEnd(DWORD guardMs = kGuardMs) const;
  DWORD ExitCode() const;
  DWORD Id() const { return info_.dwProcessId; }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

// The visible top-level window of the process with the caption, within the guard; nullptr
// when there is none by then or the process ended.
HWND WaitWindow(const Process& process, const char* title);
// The first of the dialog's own windows that is not the dialog itself: a system dialog it
// opened, within the guard.
HWND WaitOwned(HWND dialog);
// The number of top-level windows with the caption.
int CountWindows(const char* title);
// Waits until the window's thread has handled everything sent so far.
void Settle(HWND window);
// The settings dialog of the process, checked to have opened, brought to the foreground and
// settled, ready for typing; nullptr when it did not open.
HWND OpenedDialog(const Process& process);

// The dialog's control of the form by the control's name in the form; nullptr when the form
// has no such control.
HWND Control(HWND dialog, const FormSpec& form, const char* name);
// The text of a window, or of the dialog's control with the system identifier.
std::string WindowText(HWND window);
std::string ControlText(HWND dialog, int id);
// The text of the dialog's control of the form by name.
std::string ControlText(HWND dialog, const FormSpec& form, const char* name);
// The text of the first child window of the class whose text is not empty.
std::string ChildText(HWND parent, const char* windowClass);
// The cursor's display count of the window's thread, read by sharing its input state.
int CursorCount(HWND window);

// ---- Input ----

// Presses and releases the keys, with Alt held down when alt is true.
void Type(const std::string& keys, bool alt = false);
void Press(WORD key);
// Moves the pointer to the screen position as real input.
void MoveMouse(int x, int y);

// ---- Registry ----

struct Value {
  DWORD Type;
  std::string Data;
  bool operator==(const Value&) const = default;
};

void DeleteKey(const char* subKey);
void WriteText(const char* subKey, const char* name, const std::string& text);
// Every value of the key by name.
std::map<std::string, Value> ReadValues(const char* subKey);
// The text of one value; empty when it is missing.
std::string ReadText(const char* subKey, const char* name);

// ---- Monitors ----

struct Monitor {
  RECT Area;  // the whole monitor, in the desktop's coordinates
  RECT Work;  // its work area
  bool Primary;
};

// Every monitor the system reports (EnumDisplayMonitors, GetMonitorInfoA), in its order.
std::vector<Monitor> Monitors();
// The monitors that wine_run.sh --monitors made (HALVICK_MONITORS, "WxH+X+Y,..." on the X
// screen, the first the primary) in the desktop's coordinates, where the primary's top-left
// corner is 0, 0; empty when the run has none.
std::vector<RECT> RunMonitors();
// Checks that the system reports exactly the run's monitors: as many by SM_CMONITORS and by
// enumeration, each at its place, the first as the primary; so that a case for several
// monitors cannot pass on one. True when it does.
bool CheckRunMonitors();
// The visible top-level windows of the process.
std::vector<HWND> WindowsOf(const Process& process);

// ---- Files and the screen ----

// A 24-bit bitmap file of one colour in the temporary folder; its full path.
std::string WritePicture(const char* name, int width, int height, COLORREF colour);
// The screen's top-left width × height pixels, row by row; also written to bmpPath as a
// bitmap file unless it is empty.
std::vector<COLORREF> Screenshot(int width, int height, const std::string& bmpPath);
// The pixels of a rectangle of the desktop (any monitor), row by row, likewise.
std::vector<COLORREF> Screenshot(const RECT& area, const std::string& bmpPath);
// The whole desktop, every monitor (SM_XVIRTUALSCREEN ...), written to bmpPath.
void DesktopScreenshot(const std::string& bmpPath);
// Whether the pixels (width x height, row by row) show a maze in the wall colour: every wall
// pixel on the grid of one hall width (in device pixels) whose lines are thick pixels wide,
// the walls' extent a whole number of halls, centred within thick pixels. Prints what it saw.
bool CheckMaze(const std::vector<COLORREF>& pixels, int width, int height, COLORREF wall, int hall,
               int thick = 1);

}  // namespace halvick::wine
