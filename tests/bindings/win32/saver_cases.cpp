// The saver of "/S": its window, its picture on the screen, the end by a key or by the
// movement rule, the password path, and the switches that open no window.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cases.h"
#include "driver_support.h"

namespace halvick::wine {

// "/S": the window covers the screen with the cursor hidden and draws a maze; a second "/S"
// ends at once; a key ends the saver.
void SaverCase(const CaseArguments& run) {
  DeleteKey(kSettingsKey);
  const std::pair<const char*, const char*> values[] = {
      {"RandomColors", "False"}, {"BackgroundColor", "0"},  {"WallColor", "16777215"},
      {"AheadColor", "65280"},   {"BacktrackColor", "255"}, {"MinHallWidth", "20"},
      {"MaxHallWidth", "21"}};
  for (const auto& [name, text] : values) WriteText(kSettingsKey, name, text);
  // A picture the maze makes room for, in a colour of its own.
  const COLORREF magenta = RGB(255, 0, 255);
  WriteText(kSettingsKey, "Image0", WritePicture("halvick-picture.bmp", 50, 30, magenta));
  Process process(run.Scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window has its caption");
  if (!saver) return;
  Settle(saver);
  RECT rect{};
  GetWindowRect(saver, &rect);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  Check(rect.left == 0 && rect.top == 0 && rect.right == width && rect.bottom == height,
        "the window covers the screen");
  const LONG exStyle = GetWindowLongA(saver, GWL_EXSTYLE);
  Check((exStyle & WS_EX_TOPMOST) != 0, "the window is topmost");
  Check((exStyle & WS_EX_TOOLWINDOW) != 0 && (exStyle & WS_EX_APPWINDOW) == 0,
        "the window has no taskbar button");
  Check((GetWindowLongA(saver, GWL_STYLE) & WS_CAPTION) != WS_CAPTION, "the window has no border");
  const int count = CursorCount(saver);
  Check(count <= -6, "the cursor count is " + std::to_string(count) + ", -6 or lower");

  bool maze = false;
  WaitFor([&] {
    maze =
        CheckMaze(Screenshot(width, height, run.Artefact), width, height, RGB(255, 255, 255), 20);
    return maze || !process.Running();
  });
  Check(maze, "the screen shows a maze of hall width 20 in the wall colour");
  long pictured = 0;
  for (const COLORREF pixel : Screenshot(width, height, "")) pictured += pixel == magenta;
  CheckEqual(pictured, 50L * 30L, "the picture is shown whole");

  Process second(run.Scr, "/S");
  Check(second.WaitEnd(), "a second /S ends at once");
  CheckEqual(CountWindows(kSaverTitle), 1, "and opens no window");

  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), "a key press ends the saver");
  CheckEqual(CountWindows(kSaverTitle), 0, "its window is gone");
}

// For the CPU benchmark, not a test: "/S" with the default settings for the seconds given as
// the artefact (20 by default), then a key.
void RunSaverFor(const CaseArguments& run) {
  const int seconds = run.Artefact.empty() ? 20 : std::atoi(run.Artefact.c_str());
  DeleteKey(kSettingsKey);
  Process process(run.Scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window opens");
  if (!saver) return;
  Sleep(static_cast<DWORD>(seconds) * 1000);
  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), "a key press ends the saver");
}

// The movement rule through real pointer moves: three moves leave the saver running, as does
// a move message at the same place; the fourth move ends it.
void MouseCase(const CaseArguments& run) {
  DeleteKey(kSettingsKey);
  SetCursorPos(500, 400);
  Process process(run.Scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window opens");
  if (!saver) return;
  Settle(saver);
  const auto moveTo = [&](int x, int y) {
    MoveMouse(x, y);
    Settle(saver);
  };
  moveTo(510, 400);
  moveTo(520, 400);
  moveTo(530, 400);
  Check(process.Running(), "three moves leave the saver running");
  PostMessageA(saver, WM_MOUSEMOVE, 0, MAKELPARAM(530, 400));
  Settle(saver);
  Check(process.Running(), "a move message at the same place is no move");
  moveTo(540, 400);
  Check(process.WaitEnd(), "the fourth move ends the saver");
}

// Switches that open nothing end at once without a window: the preview, the password
// change (passed on to the system), a dash for the slash, a blank before the switch.
void NoWindowCase(const CaseArguments& run) {
  for (const char* arguments : {"/P 1234", "/p", "/A 1234", "-s", " /s", "/X"}) {
    Process process(run.Scr, arguments);
    bool window = false;
    const bool ended = WaitFor([&] {
      window = window || CountWindows(kSaverTitle) > 0 || CountWindows(kDialogTitle) > 0;
      return !process.Running();
    });
    const std::string what = std::string("\"") + arguments + "\"";
    Check(ended, what + " ends");
    Check(!window, what + " creates no window");
  }
}

namespace {

// The consumer platform's password path with the test provider (or none) beside the .scr.
void CheckPasswordPath(const std::string& scr, bool provider) {
  WriteText("Control Panel\\Desktop", "ScreenSaveUsePassword", "1");
  DeleteKey(kProviderKey);
  WriteText(kProviderKey, "Answer", "0");
  Process process(scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window opens");
  if (!saver) return;
  Settle(saver);
  if (provider) {
    SetForegroundWindow(saver);
    Press(VK_SPACE);
    Check(WaitFor([] { return ReadText(kProviderKey, "Calls") == "1"; }),
          "a key asks the provider once");
    Settle(saver);
    Check(process.Running(), "a refused password keeps the saver running");
    const std::string during = ReadText(kProviderKey, "Cursor");
    Check(!during.empty() && std::stoi(during) >= 6,
          "the cursor count is " + during + " during the password dialog, 6 or higher");
    const int count = CursorCount(saver);
    Check(count <= -6, "the cursor count is " + std::to_string(count) + " again, -6 or lower");
    WriteText(kProviderKey, "Answer", "1");
  }
  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), provider ? "an accepted password ends the saver"
                                    : "without a provider the close is allowed");
  if (provider) CheckEqual(ReadText(kProviderKey, "Calls"), std::string("2"), "asked twice");
}

}  // namespace

void PasswordCase(const CaseArguments& run) { CheckPasswordPath(run.Scr, true); }

void NoProviderCase(const CaseArguments& run) { CheckPasswordPath(run.Scr, false); }

}  // namespace halvick::wine
