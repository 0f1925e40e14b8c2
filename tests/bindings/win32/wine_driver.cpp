// The test driver of the Win32 binding: a console program run under Wine that starts the
// real halvick-maze.scr, finds its windows by caption and its controls by their names in the
// forms, sends them input and messages, and reads the registry and the screen. One case per
// run: wine_driver CASE SCR [ARTEFACT].

#include <cstdio>
#include <string_view>

#include "cases.h"
#include "driver_support.h"

namespace halvick::wine {

namespace {

// How CTest runs a case (tests/bindings/win32/CMakeLists.txt reads this from the table below).
enum class Run {
  kPlain,            // in the Wine prefix, on the .scr of the build
  kScreenshot,       // also given a path for its screenshot, CASE-screen.bmp in the build tree
  kWin98Provider,    // in the Windows 98 prefix, the test password provider beside the .scr
  kWin98NoProvider,  // in the Windows 98 prefix, no provider beside the .scr
  kScreens,          // on screens of 640 x 480 and 800 x 600 (win32.NAME-640x480, ...), with
                     // a path for its screenshot
  kDpi,              // at 144 and at 192 dpi (win32.NAME-144dpi, win32.NAME-192dpi), with a
                     // path for its screenshot
  kMonitors,         // on each desktop of two monitors (win32.NAME-LAYOUT: equal and unequal
                     // sizes, the primary on the left or the right), with a path for its
                     // screenshot of the whole desktop
  kExtraMode,        // on a screen of 1024 x 768 whose output also has a mode of 800 x 600
                     // for the system to change to (wine_run.sh --mode), with a path for
                     // its screenshots
  kOutputs,          // on two outputs of 1024 x 768 and 800 x 600 of an X server of the dummy
                     // video driver (wine_run.sh --outputs), where it has one, with a path
                     // for its screenshots
  kLinuxSnapshot,    // by same_pixels.sh, beside the Linux program's snapshot of the same seed
  kByHand,           // not a test: a script runs it (scripts/bench_win32.sh, x_input_cases.sh)
};

struct Case {
  std::string_view Name;  // the test is win32.NAME (win32.win98-NAME in the Windows 98 prefix)
  void (*Function)(const CaseArguments&);
  Run How;
};

// Every case by name. To add one: write its function in a case file, declare it in cases.h
// and add its row here; CMake registers the test from the row, one row per line as below.
constexpr Case kCases[] = {
    {"resources", ResourcesCase, Run::kPlain},
    {"configure-shows", ConfigureShowsCase, Run::kPlain},
    {"configure-edit", ConfigureEditCase, Run::kScreenshot},
    {"configure-add", ConfigureAddCase, Run::kPlain},
    {"configure-color", ConfigureColorCase, Run::kPlain},
    {"configure-full-list", ConfigureFullListCase, Run::kPlain},
    {"configure-cancel", ConfigureCancelCase, Run::kPlain},
    {"no-window", NoWindowCase, Run::kPlain},
    {"mouse", MouseCase, Run::kPlain},
    {"saver", SaverCase, Run::kScreenshot},
    {"about", AboutCase, Run::kScreenshot},
    {"password", PasswordCase, Run::kWin98Provider},
    {"no-provider", NoProviderCase, Run::kWin98NoProvider},
    {"hidpi-saver", SaverDpiCase, Run::kDpi},
    {"hidpi-dialog", DialogDpiCase, Run::kDpi},
    {"monitors-saver", SaverMonitorsCase, Run::kMonitors},
    {"display-change", DisplayChangeCase, Run::kExtraMode},
    {"monitors-come-and-go", MonitorsComeAndGoCase, Run::kOutputs},
    {"dialog-place", DialogPlaceCase, Run::kScreens},
    {"hidpi-dialog-place", DialogPlaceCase, Run::kDpi},
    {"monitors-dialog-place", DialogPlaceCase, Run::kMonitors},
    {"same-pixels", SamePixelsCase, Run::kLinuxSnapshot},
    {"run-saver", RunSaverFor, Run::kByHand},
    {"check-monitors", CheckMonitorsCase, Run::kByHand},
};

}  // namespace

}  // namespace halvick::wine

int main(int argc, char** argv) {
  using namespace halvick::wine;
  if (argc < 3) {
    std::printf("usage: wine_driver CASE SCR [ARTEFACT]\n");
    return 2;
  }
  const std::string_view which = argv[1];
  for (const Case& c : kCases) {
    if (c.Name != which) continue;
    c.Function({argv[2], argc > 3 ? argv[3] : ""});
    return Failures() == 0 ? 0 : 1;
  }
  std::printf("unknown case %s\n", argv[1]);
  return 2;
}
