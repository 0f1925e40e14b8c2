// The entry point of the Win32 saver: the program object over the binding's services, Main
// with the command line's argument text, then the window Main asks for.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <mmsystem.h>

#include <exception>
#include <string>
#include <string_view>

#include "bindings/win32/dialogs.h"
#include "bindings/win32/dib_surface.h"
#include "bindings/win32/saver_windows.h"
#include "bindings/win32/win32_services.h"
#include "host/program.h"
#include "host/startup.h"
#include "maze/uniform_random.h"
#include "pacing/paced_yielder.h"
#include "services/strands/fiber_strands.h"
#include "services/win32/win32_registry.h"

namespace halvick::win32 {
namespace {

// The text after the program's own name (quoted or not) and the one blank that follows it.
std::string ArgumentText(std::string_view line) {
  std::size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  if (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return std::string(line.substr(i));
}

int Run(HINSTANCE instance) {
  // The manifest asks for Common Controls 6; Windows XP registers their window classes only
  // once the process has called into comctl32.
  InitCommonControls();
  const std::string arguments = ArgumentText(GetCommandLineA());
  Win32Registry registry;
  // "/S --seed N" shows the same mazes as any other run with that seed.
  UniformRandom random(SeedOption(arguments));
  Win32System system;
  Win32FrameHost frames;
  // Further monitors' mazes run on fibers of this thread; without fibers the primary monitor
  // shows the one maze and the others are covered.
  strands::FiberStrands strands;
  PacedYielder yielder(frames, &strands);
  Program program({.Registry = registry,
                   .Random = random,
                   .Yields = yielder,
                   .Version = system,
                   .MessageBoxes = system,
                   .Instances = system,
                   .Cursor = system,
                   .Saver = system,
                   .Passwords = system,
                   .Time = system,
                   .Control = system});

  switch (program.Main(arguments)) {
    case StartMode::kConfigure: {
      ConfigurationDialogWindow dialog(program.Configuration(), program.About(), system, instance);
      if (dialog.Create()) dialog.Run();
      break;
    }
    case StartMode::kSaver: {
      // Millisecond waits where the system's timer is coarser by default.
      timeBeginPeriod(1);
      {
        DibSurface surface;
        surface.SetPaintHandler([&program] { program.Saver().Form_Paint(); });
        // A long refresh handles input meanwhile; it stops once a new maze is to follow.
        surface.SetRefreshPoll(
            [&] { return yielder.PumpInput() && !program.Engine().Interrupted(); });
        SaverWindows windows(program, surface, yielder, instance);
        if (windows.Create()) {
          system.SetOwner(windows.Window());
          frames.SetPresenter(&surface);
          program.Saver().Form_Load(surface);
          // "/S --monitors MODE" chooses the monitors for this run, over the stored setting.
          if (const auto monitors = MonitorsOption(arguments)) {
            program.SettingsRecord().Monitors = *monitors;
          }
          windows.Arrange(program.SettingsRecord().Monitors);
          windows.Show();
          program.Saver().Form_Activate();  // returns once the program has ended
          // Nothing is left to write: the process ends at once and the system takes its
          // windows down with it. Destroying them first would wait, under Wine without a
          // window manager, some 2 s for an answer from X that never comes.
          timeEndPeriod(1);
          ExitProcess(0);
        }
      }
      timeEndPeriod(1);
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace
}  // namespace halvick::win32

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  try {
    return halvick::win32::Run(instance);
  } catch (const std::exception& error) {
    MessageBoxA(nullptr, error.what(), "Halvick Maze Screen Saver", MB_OK | MB_ICONERROR);
  } catch (...) {
    MessageBoxA(nullptr, "Unexpected error", "Halvick Maze Screen Saver", MB_OK | MB_ICONERROR);
  }
  return 1;
}
