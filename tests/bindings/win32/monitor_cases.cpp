// The .scr on a desktop of two monitors (wine_run.sh --monitors): each case first checks that
// the system reports the run's monitors, so that none passes on one.

#include <string>
#include <vector>

#include "cases.h"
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
