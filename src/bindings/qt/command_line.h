#pragma once

// The Linux command line: the Windows switches ("/S", "/C" ...) and the conventions of an
// XScreenSaver module (--root, --window-id, --window and the settings pane's options), plus
// the still picture (--snapshot, --size, --scale) and the idle watcher (--watch). Plain C++:
// no Qt and no X11 here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace halvick::qt {

// Settings given on the command line for one run. They are applied over the loaded settings
// and never written back.
struct SettingOverrides {
  std::optional<std::int16_t> MinHallWidth;
  std::optional<std::int16_t> MaxHallWidth;
  std::optional<float> SolutionDelay;
  std::optional<bool> RandomColors;
  std::optional<bool> KeepColorsVisible;
  std::optional<MonitorMode> Monitors;
  std::vector<std::string> Images;  // replaces the picture list when not empty; at most 100
};

// Puts the overrides into the settings record.
void ApplyOverrides(const SettingOverrides& overrides, Settings& settings);

// Where the saver draws, or what else the program does.
enum class LaunchMode {
  kSwitch,    // a Windows switch (or none): Program::Main decides
  kRoot,      // the window in $XSCREENSAVER_WINDOW, else the root window
  kWindowId,  // the X window given by --window-id
  kWindow,    // a normal resizable window of its own
  kSnapshot,  // one finished maze written to a PNG file, no display needed
  kWatch,     // the idle watcher: "/S" each time the session has been idle long enough
  kHelp,      // print the usage and exit 0
  kError,     // print Error and exit 1
};

struct LaunchOptions {
  LaunchMode Mode = LaunchMode::kSwitch;
  std::string SwitchText;  // the argument text for Program::Main ("/S", "/c:1234", "")
  std::uint64_t WindowId = 0;
  std::optional<std::uint64_t> Seed;
  std::string SnapshotFile;
  std::int32_t SnapshotWidth = 1920;
  std::int32_t SnapshotHeight = 1080;
  // Device pixels per logical pixel of the snapshot: the maze is laid out on the --size and
  // drawn at that size times the scale, as on a screen of that device pixel ratio.
  double SnapshotScale = 1.0;
  SettingOverrides Overrides;
  // --watch: the idle time given with it, in seconds (else the stored setting's), whether
  // every event is reported, and the saver's options as given, for each "/S" it starts.
  std::optional<std::int32_t> WatchSeconds;
  bool Verbose = false;
  std::vector<std::string> SaverArgs;
  std::string Error;
  std::vector<std::string> Warnings;  // to print before the program goes on
};

// Reads the arguments after the program's name. Options take one or two leading dashes;
// "--window-id" wins over "--root", which wins over "--window"; "--snapshot" wins over all of
// them. The arguments that are not options, joined by blanks, are the switch text. "--watch"
// takes an idle time when the next argument is neither an option nor a switch, or as
// "--watch=TIME", and goes with the saver's own options only.
LaunchOptions ParseCommandLine(const std::vector<std::string>& args);

// A window id: "0x" or "0X" and hexadecimal digits, or decimal digits. Nothing when the text
// is neither, or is 0.
std::optional<std::uint64_t> ParseWindowId(const std::string& text);

// The usage text that --help prints.
std::string UsageText(const std::string& program);

}  // namespace halvick::qt
