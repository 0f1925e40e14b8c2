// The .scr on a desktop of two monitors (wine_run.sh --monitors): each case first checks that
// the system reports the run's monitors, so that none passes on one.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cases.h"
#include "dialogs/about_box.h"
#include "driver_support.h"
#include "settings/settings.h"

namespace halvick::wine {

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 128);
constexpr COLORREF kWall = RGB(255, 255, 255);
constexpr COLORREF kAhead = RGB(0, 255, 0);
constexpr COLORREF kBack = RGB(255, 0, 0);
constexpr int kHall = 20;

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") to (" +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Fixed colours and a hall width of 20, so that each maze's walls lie on a grid the case
// knows; the monitor setting as stored (none: the default).
void WriteSaverSettings(const char* monitors) {
  DeleteKey(kSettingsKey);
  const std::pair<const char*, COLORREF> colours[] = {{"BackgroundColor", kBackground},
                                                      {"WallColor", kWall},
                                                      {"AheadColor", kAhead},
                                                      {"BacktrackColor", kBack}};
  WriteText(kSettingsKey, "RandomColors", "False");
  for (const auto& [name, colour] : colours) WriteText(kSettingsKey, name, std::to_string(colour));
  WriteText(kSettingsKey, "MinHallWidth", std::to_string(kHall));
  WriteText(kSettingsKey, "MaxHallWidth", std::to_string(kHall + 1));
  if (monitors) WriteText(kSettingsKey, "Monitors", monitors);
}

// The artefact's path with a tag before its extension, for one screenshot of several.
std::string Tagged(const std::string& artefact, const std::string& tag) {
  if (artefact.empty()) return {};
  const std::size_t dot = artefact.rfind('.');
  return artefact.substr(0, dot) + "-" + tag + artefact.substr(dot);
}

// Where the mazes should be, the saver's own window's first, and which monitors should show
// only the background colour.
struct Expected {
  std::vector<RECT> Mazes;
  std::vector<RECT> Covered;
};

Expected Expect(MonitorMode mode, const std::vector<RECT>& monitors) {
  if (mode == MonitorMode::kPrimary) {
    return {{monitors.front()}, {monitors.begin() + 1, monitors.end()}};
  }
  if (mode == MonitorMode::kAcross) {
    // One maze where the monitors cover the rectangle around them without gaps.
    RECT box = monitors.front();
    long area = 0;
    for (const RECT& m : monitors) {
      UnionRect(&box, &box, &m);
      area += (m.right - m.left) * (m.bottom - m.top);
    }
    if (area == (box.right - box.left) * (box.bottom - box.top)) return {{box}, {}};
  }
  return {monitors, {}};
}

// The visible window of the process that covers the rectangle exactly.
HWND Covering(const Process& process, const RECT& area) {
  for (HWND window : WindowsOf(process)) {
    RECT rect{};
    GetWindowRect(window, &rect);
    if (EqualRect(&rect, &area)) return window;
  }
  return nullptr;
}

// Waits for a maze of hall width 20 at the scale on the area, within the guard, and checks that
// every pixel there is one of the maze's colours, so that nothing else shows; the last
// screenshot goes to bmp and to seen.
bool CheckMazeOn(const RECT& area, int scale, const std::string& bmp, const std::string& what,
                 std::vector<COLORREF>* seen = nullptr) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  std::vector<COLORREF> pixels;
  const bool maze = WaitFor([&] {
    pixels = Screenshot(area, bmp);
    return CheckMaze(pixels, width, height, kWall, kHall * scale, scale);
  });
  Check(maze, what + " shows a maze fitted to it, walls " + std::to_string(scale) +
                  " pixels wide on a grid of " + std::to_string(kHall * scale));
  long others = 0;
  for (const COLORREF p : pixels)
    others += p != kBackground && p != kWall && p != kAhead && p != kBack;
  CheckEqual(others, 0L, what + ": pixels in none of the maze's colours");
  if (seen) *seen = std::move(pixels);
  return maze;
}

// "/S" started, its window shown and settled; nullptr (a failed check) when it did not open.
HWND ShownSaver(const Process& process, const std::string& what = "") {
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, what + "the saver window opens");
  if (saver) Settle(saver);
  return saver;
}

// Clicks the left button where the pointer is.
void Click() {
  INPUT input[2]{};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

struct ModeRun {
  const char* Tag;
  MonitorMode Mode;
  const char* Stored;  // the stored setting; null: none
  const char* Option;  // the command line after "/S"
};

void CheckModeRun(const CaseArguments& run, const ModeRun& mode) {
  const std::vector<RECT> monitors = RunMonitors();
  std::printf("-- %s\n", mode.Tag);
  WriteSaverSettings(mode.Stored);
  Process process(run.Scr, std::string("/S") + mode.Option);
  HWND saver = ShownSaver(process, std::string(mode.Tag) + ": ");
  if (!saver) return;
  const Expected expected = Expect(mode.Mode, monitors);
  CheckEqual(static_cast<int>(WindowsOf(process).size()),
             static_cast<int>(expected.Mazes.size() + expected.Covered.size()),
             std::string(mode.Tag) + ": a window for each maze and each covered monitor");
  std::vector<std::vector<COLORREF>> shown;
  for (std::size_t i = 0; i < expected.Mazes.size(); ++i) {
    const RECT& area = expected.Mazes[i];
    const std::string what = std::string(mode.Tag) + ": " + Describe(area);
    HWND window = Covering(process, area);
    Check(window != nullptr, what + " has a window over it");
    if (i == 0) Check(window == saver, what + " is the saver's own window, with its caption");
    shown.emplace_back();
    CheckMazeOn(area, 1, Tagged(run.Artefact, std::string(mode.Tag) + "-" + std::to_string(i + 1)),
                what, &shown.back());
  }
  // Two monitors of one size: each its own maze, not a copy.
  if (shown.size() == 2 && shown[0].size() == shown[1].size()) {
    Check(shown[0] != shown[1], std::string(mode.Tag) + ": each monitor shows a maze of its own");
  }
  for (const RECT& area : expected.Covered) {
    const std::string what = std::string(mode.Tag) + ": " + Describe(area);
    Check(Covering(process, area) != nullptr, what + " has a window over it");
    long others = 0;
    for (const COLORREF p :
         Screenshot(area, Tagged(run.Artefact, std::string(mode.Tag) + "-covered"))) {
      others += p != kBackground;
    }
    CheckEqual(others, 0L, what + " shows only the background colour");
  }
  DesktopScreenshot(Tagged(run.Artefact, mode.Tag));

  if (mode.Mode == MonitorMode::kEvery) {
    // The second monitor's resolution doubles while the saver shows (as Windows tells a
    // window aware of each monitor's DPI): its maze is laid out again at scale 2, walls two
    // pixels wide, while the primary's stays as it was.
    HWND second = Covering(process, monitors[1]);
    if (second) PostMessageA(second, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192), 0);
    CheckMazeOn(monitors[1], 2, Tagged(run.Artefact, "every-2-at-192dpi"),
                "at 192 dpi, " + Describe(monitors[1]));
    Check(Covering(process, monitors[1]) != nullptr, "at 192 dpi its window still covers it");
    CheckMazeOn(monitors[0], 1, "", "beside it, the primary monitor");
    // A click on the second monitor ends the saver.
    SetCursorPos((monitors[1].left + monitors[1].right) / 2,
                 (monitors[1].top + monitors[1].bottom) / 2);
    Settle(saver);
    Click();
    Check(process.WaitEnd(), "a click on the second monitor ends the saver");
    return;
  }
  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), std::string(mode.Tag) + ": a key press ends the saver");
}

}  // namespace

// "/S" in each monitor setting: a window of the process over each maze's area (the saver's
// own over the primary monitor, or across a rectangle of monitors), each with a maze fitted
// to it and nothing else showing, and the covered monitors in the background colour. The
// setting comes from the registry, and once from the command line over a stored one.
void SaverMonitorsCase(const CaseArguments& run) {
  if (!CheckRunMonitors()) return;
  const ModeRun modes[] = {
      {"every", MonitorMode::kEvery, nullptr, ""},
      {"primary", MonitorMode::kPrimary, "Across", " --monitors primary"},
      {"across", MonitorMode::kAcross, "Across", ""},
  };
  for (const ModeRun& mode : modes) CheckModeRun(run, mode);
}

// "/S" while the screen changes size (wine_run.sh --mode gives its output a mode of 800 x
// 600 besides its 1024 x 768): the system tells every window, and the saver's window covers
// the new screen with a maze fitted to it, and so again when it is back to its size.
void DisplayChangeCase(const CaseArguments& run) {
  WriteSaverSettings(nullptr);
  Process process(run.Scr, "/S");
  HWND saver = ShownSaver(process);
  if (!saver) return;
  CheckMazeOn({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, 1, "",
              "the screen");
  for (const SIZE size : {SIZE{800, 600}, SIZE{1024, 768}}) {
    const std::string name = std::to_string(size.cx) + "x" + std::to_string(size.cy);
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(size.cx);
    mode.dmPelsHeight = static_cast<DWORD>(size.cy);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG changed = ChangeDisplaySettingsExA(nullptr, &mode, nullptr, 0, nullptr);
    CheckEqual(changed, static_cast<LONG>(DISP_CHANGE_SUCCESSFUL), "the screen changes to " + name);
    if (changed != DISP_CHANGE_SUCCESSFUL) break;
    const RECT screen{0, 0, size.cx, size.cy};
    Check(WaitFor([&] {
            RECT rect{};
            GetWindowRect(saver, &rect);
            return EqualRect(&rect, &screen) != 0;
          }),
          "the saver window covers the screen of " + name);
    CheckEqual(static_cast<int>(WindowsOf(process).size()), 1, "and no other window shows");
    CheckMazeOn(screen, 1, Tagged(run.Artefact, name), "the screen of " + name);
  }
  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), "a key press ends the saver");
}

namespace {

// Starts xrandr of the X server under the saver with the arguments: a Linux program, which
// Wine starts as such and does not wait for.
bool Xrandr(const std::string& arguments) {
  std::string line = "Z:\\usr\\bin\\xrandr " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

// The display settings applied again, as a settings program does after a change, until
// Windows reports that many monitors: Wine reads the X server's outputs anew each time and
// tells every window (WM_DISPLAYCHANGE).
bool AwaitMonitors(int count) {
  return WaitFor([count] {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
      ChangeDisplaySettingsExA(nullptr, &mode, nullptr, CDS_RESET, nullptr);
    }
    return GetSystemMetrics(SM_CMONITORS) == count;
  });
}

}  // namespace

// "/S" on two monitors (two outputs of the X server, wine_run.sh --outputs) while the second
// goes and comes back: once Windows reports one monitor, the saver's windows are the
// primary's alone, its maze going on; once it reports two again, the second has a window
// and a maze of its own again, and nothing else shows.
void MonitorsComeAndGoCase(const CaseArguments& run) {
  if (!CheckRunMonitors()) return;
  const std::vector<RECT> monitors = RunMonitors();
  WriteSaverSettings(nullptr);
  Process process(run.Scr, "/S");
  HWND saver = ShownSaver(process);
  if (!saver) return;
  for (const RECT& monitor : monitors) CheckMazeOn(monitor, 1, "", Describe(monitor));

  const int width = monitors[1].right - monitors[1].left;
  const int height = monitors[1].bottom - monitors[1].top;
  Check(Xrandr("--output DUMMY1 --off"), "xrandr switches the second output off");
  Check(AwaitMonitors(1), "Windows reports one monitor");
  Check(WaitFor([&] { return WindowsOf(process).size() == 1; }),
        "the saver's windows are one, its own");
  Check(Covering(process, monitors[0]) == saver, "the saver window covers the primary monitor");
  CheckMazeOn(monitors[0], 1, Tagged(run.Artefact, "one"), "the primary monitor");
  Check(process.Running(), "the saver runs on");

  Check(Xrandr("--output DUMMY1 --mode halvick-" + std::to_string(width) + "x" +
               std::to_string(height) + " --right-of DUMMY0"),
        "xrandr switches the second output on again");
  Check(AwaitMonitors(2), "Windows reports two monitors");
  Check(WaitFor([&] { return Covering(process, monitors[1]) != nullptr; }),
        "a window covers the second monitor again");
  CheckEqual(static_cast<int>(WindowsOf(process).size()), 2, "and the saver has two windows");
  for (const RECT& monitor : monitors) {
    CheckMazeOn(monitor, 1,
                Tagged(run.Artefact, "again-" + std::to_string(&monitor - &monitors[0] + 1)),
                "again, " + Describe(monitor));
  }
  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), "a key press ends the saver");
}

// For x_input_cases.sh on two monitors: whether the system reports the run's monitors.
void CheckMonitorsCase(const CaseArguments&) { CheckRunMonitors(); }

}  // namespace halvick::wine

namespace halvick::wine {

namespace {

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Whether the window is centred on the rectangle within a pixel, or else lies against the
// edges of the work area that it would have passed.
bool CentredOrAgainstEdges(const RECT& window, const RECT& over, const RECT& work) {
  const auto axis = [](LONG low, LONG high, LONG overLow, LONG overHigh, LONG workLow,
                       LONG workHigh) {
    const LONG offset = (low - overLow) - (overHigh - high);
    return std::abs(offset) <= 1 || low == workLow || high == workHigh;
  };
  return axis(window.left, window.right, over.left, over.right, work.left, work.right) &&
         axis(window.top, window.bottom, over.top, over.bottom, work.top, work.bottom);
}

}  // namespace

// "/C" with the pointer on each monitor in turn: the dialog opens whole and centred in the
// work area of the monitor with the pointer, its About box whole on the same monitor,
// centred over the dialog where it fits, with the icon at the resolution. Runs on the small
// screens, at 192 dpi and on two monitors.
void DialogPlaceCase(const CaseArguments& run) {
  if (!RunMonitors().empty() && !CheckRunMonitors()) return;
  SetProcessDPIAware();
  DeleteKey(kSettingsKey);
  const std::vector<Monitor> monitors = Monitors();
  Check(!monitors.empty(), "the system reports a monitor");
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Monitor& monitor = monitors[i];
    const std::string on = " on monitor " + std::to_string(i + 1) + " " + Describe(monitor.Area);
    SetCursorPos((monitor.Area.left + monitor.Area.right) / 2,
                 (monitor.Area.top + monitor.Area.bottom) / 2);
    Process process(run.Scr, "/C");
    HWND dialog = OpenedDialog(process);
    if (!dialog) return;
    RECT place{};
    GetWindowRect(dialog, &place);
    Check(Inside(place, monitor.Work), "the dialog " + Describe(place) + " lies whole" + on);
    Check(CentredOrAgainstEdges(place, monitor.Work, monitor.Work),
          "the dialog is centred in the work area" + on);
    Type("u", true);
    HWND about = WaitWindow(process, kAboutTitle);
    Check(about != nullptr, "Alt+U opens the About box" + on);
    if (!about) return;
    Settle(about);
    RECT box{};
    GetWindowRect(about, &box);
    Check(Inside(box, monitor.Work), "the About box " + Describe(box) + " lies whole" + on);
    Check(CentredOrAgainstEdges(box, place, monitor.Work),
          "the About box is centred over the dialog" + on);
    RECT icon{};
    GetWindowRect(Control(about, kAboutForm, "picIcon"), &icon);
    CheckEqual(static_cast<int>(icon.right - icon.left), MulDiv(32, dpi, 96),
               "the icon's size at " + std::to_string(dpi) + " dpi");
    if (i + 1 == monitors.size()) DesktopScreenshot(run.Artefact);
    Press(VK_ESCAPE);
    Check(WaitFor([&] { return !IsWindow(about); }), "Escape closes the About box");
    Settle(dialog);
    Press(VK_ESCAPE);
    Check(process.WaitEnd(), "Escape ends the program");
  }
}

}  // namespace halvick::wine
