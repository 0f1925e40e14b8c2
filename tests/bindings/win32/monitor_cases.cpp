// The .scr on a desktop of two monitors (wine_run.sh --monitors): each case first checks that
// the system reports the run's monitors, so that none passes on one.

#include <cstdlib>
#include <string>
#include <vector>

#include "cases.h"
#include "dialogs/about_box.h"
#include "driver_support.h"

namespace halvick::wine {

// "/S": a window of the process covers each monitor exactly, the saver's own the primary,
// and the other shows the background colour.
void SaverMonitorsCase(const CaseArguments& run) {
  if (!CheckRunMonitors()) return;
  DeleteKey(kSettingsKey);
  const COLORREF background = RGB(0, 0, 128);
  WriteText(kSettingsKey, "RandomColors", "False");
  WriteText(kSettingsKey, "BackgroundColor", std::to_string(background));
  Process process(run.Scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window opens");
  if (!saver) return;
  Settle(saver);
  const std::vector<RECT> monitors = RunMonitors();
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const RECT& monitor = monitors[i];
    HWND covering = nullptr;
    for (HWND window : WindowsOf(process)) {
      RECT rect{};
      GetWindowRect(window, &rect);
      if (EqualRect(&rect, &monitor)) covering = window;
    }
    const std::string which = i == 0 ? "the primary monitor" : "monitor " + std::to_string(i + 1);
    Check(covering != nullptr, "a window covers " + which);
    if (i == 0) {
      Check(covering == saver, "the saver's own window covers the primary monitor");
      continue;
    }
    const std::vector<COLORREF> pixels = Screenshot(monitor, "");
    long others = 0;
    for (const COLORREF p : pixels) others += p != background;
    CheckEqual(others, 0L, which + " shows only the background colour");
  }
  DesktopScreenshot(run.Artefact);
  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), "a key press ends the saver");
}

}  // namespace halvick::wine

namespace halvick::wine {

namespace {

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") to (" +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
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
