#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/color.h"

namespace halvick {

// The program's title: the About box's title and the caption of its message boxes.
inline constexpr std::string_view kAppTitle = "Halvick Maze Screen Saver";

// Which monitors the saver draws a maze on.
enum class MonitorMode : std::uint8_t {
  kEvery,    // a maze of its own on every monitor
  kPrimary,  // the primary monitor only, the others in the background colour
  kAcross,   // one maze across all monitors where they form one rectangle without gaps
};

// The saver's settings, one copy per process. The member initialisers are the defaults.
// Settings added after the first eight are stored only when they differ from their
// defaults: an absent value means the default.
struct Settings {
  // Slots of the picture list; the list itself never holds more than kMaxImages entries.
  static constexpr int kImageSlots = 102;
  static constexpr int kMaxImages = 100;
  // Bounds of the idle watcher's wait in minutes: a minute, and 9 hours, which stays within
  // the X server's 16-bit screen-saver timeout.
  static constexpr std::int16_t kLeastIdleMinutes = 1;
  static constexpr std::int16_t kMostIdleMinutes = 9 * 60;

  bool RandomColors = true;          // pick new random colours for every maze
  Color BackgroundColor = 0x400000;  // dark blue (0, 0, 64)
  Color WallColor = 0x606060;        // grey (96, 96, 96)
  Color AheadColor = 0x6000;         // dark green (0, 96, 0): the solver moving ahead
  Color BacktrackColor = 0x80;       // dark red (128, 0, 0): the solver backing up
  std::int16_t MinHallWidth = 6;     // smallest hall width in pixels (inclusive)
  std::int16_t MaxHallWidth = 30;    // largest hall width in pixels (exclusive)
  float SolutionDelay = 150;         // pause before each solver try; always a whole number
  std::array<std::string, kImageSlots> ImageFiles{};  // full paths of the picture files
  std::int16_t ImageCount = 0;                        // entries of ImageFiles in use, from index 0
  MonitorMode Monitors = MonitorMode::kEvery;  // which monitors show a maze
  // Random colours adjusted afterwards so that the maze stays visible: walls at least 3:1
  // against the background, the two markers apart from each other and the background.
  bool KeepColorsVisible = true;
  // The idle watcher (Linux): minutes without input before it starts the saver,
  // kLeastIdleMinutes to kMostIdleMinutes.
  std::int16_t IdleMinutes = 10;
};

// Text forms of setting values, as stored in the registry and shown in the dialog.

// Plain decimal, no blanks or grouping, a leading minus sign for negative values.
std::string NumberText(std::int64_t value);
// The same for every narrower integer (a 16-bit or 32-bit setting).
inline std::string NumberText(std::int32_t value) { return NumberText(std::int64_t{value}); }
// A float that holds a whole number reads like an integer ("150"); others in shortest form.
std::string NumberText(float value);
// "True" or "False".
std::string BoolText(bool value);
// "Every", "Primary" or "Across".
std::string MonitorModeText(MonitorMode mode);
// The mode a text names exactly, in that spelling; nothing for any other text.
std::optional<MonitorMode> TextToMonitorMode(std::string_view text);

// Reads a number: surrounding blanks ignored, optional sign, optional fraction after a full
// stop, rounded to the nearest whole number with halves to the even neighbour. Text that is
// not a number, or whose rounded value does not fit the type, gives nothing.
std::optional<std::int16_t> TextToInt16(std::string_view text);
std::optional<std::int32_t> TextToInt32(std::string_view text);

// The number at the start of a text: leading blanks skipped, an optional sign, then digits
// with an optional fraction after a full stop, up to the first other character. Nothing
// when the text does not begin with a number.
std::optional<double> LeadingNumber(std::string_view text);

}  // namespace halvick
