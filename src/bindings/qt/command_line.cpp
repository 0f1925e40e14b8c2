/*
 * Turns the argument words into one LaunchOptions value and lays the settings given there over a
 * Settings record. ParseCommandLine walks the words once from left to right, checking values as it
 * meets them, and settles the launch mode after the last word, so the order of the mode options
 * does not matter. A bad word ends the walk, and the message travels back in the result with the
 * mode set to kError. The overrides are held apart as optional values until ApplyOverrides writes
 * them, which has to happen after the settings are loaded. ParseWindowId also serves the caller
 * that reads a window id from the environment.
 */
#include "bindings/qt/command_line.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

#include "settings/persistence.h"
#include "watch/idle_time.h"

namespace halvick::qt {

namespace {

// from_chars skips no blanks and, for an unsigned type, takes no sign, so " 5", "+5" and "-5" all
// give nothing.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text, int base) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Parsing stops at the first character that is no digit, so "12ab" reads 12 and is turned away
  // because the end was not reached. A value beyond 64 bits comes back as an error instead of
  // wrapping.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "WxH" with both sides 1 .. 32767, the 16-bit geometry of the engine.
bool ParseSize(std::string_view text, std::int32_t& width, std::int32_t& height) {
  // The first x splits the text. In "800x600x2" the height part is "600x2", which ParseUnsigned
  // refuses.
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  const auto w = ParseUnsigned(text.substr(0, x), 10);
  const auto h = ParseUnsigned(text.substr(x + 1), 10);
  // Both sides are checked before either output is written, so a refused text leaves the caller's
  // width and height as they were.
  if (!w || !h || *w < 1 || *h < 1 || *w > 32767 || *h > 32767) return false;
  width = static_cast<std::int32_t>(*w);
  height = static_cast<std::int32_t>(*h);
  return true;
}

// A device pixel ratio: a decimal number from 1 to 8 ("2", "1.5", "1.25").
std::optional<double> ParseScale(std::string_view text) {
  double value = 0;
  // The fixed format takes no exponent: "1e0" stops at the e and fails the test for the end below.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  // Written as a negated range so that "nan", which from_chars accepts, is refused too: both
  // comparisons are false for it.
  if (!(value >= 1.0 && value <= 8.0)) return std::nullopt;
  return value;
}

// Whether the text is a number as the settings write them: blanks around it, a sign, digits
// and a fraction after a full stop, whatever its size.
bool IsNumber(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  // For " 12 " first is 1 and the last non-blank is at 2, which gives a length of 2. The text
  // holds at least one character here, so front() below has something to read.
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  // Without a point this is npos, and substr(0, npos) then takes the whole text.
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // One side of the point may be empty, so "5." and ".5" pass while "." and "+" do not. A second
  // point stays in the fraction and fails the digit test, as in "1.2.3".
  return (!whole.empty() || !fraction.empty()) && digits(whole) && digits(fraction);
}

}  // namespace

// Fields without an override keep the value they had. Run it after the settings are loaded, since
// a later load could overwrite these values.
void ApplyOverrides(const SettingOverrides& overrides, Settings& settings) {
  if (overrides.MinHallWidth) settings.MinHallWidth = *overrides.MinHallWidth;
  if (overrides.MaxHallWidth) settings.MaxHallWidth = *overrides.MaxHallWidth;
  if (overrides.SolutionDelay) settings.SolutionDelay = *overrides.SolutionDelay;
  if (overrides.RandomColors) settings.RandomColors = *overrides.RandomColors;
  if (overrides.KeepColorsVisible) settings.KeepColorsVisible = *overrides.KeepColorsVisible;
  if (overrides.Monitors) settings.Monitors = *overrides.Monitors;
  // Pictures from the command line replace the stored list instead of extending it: the count goes
  // back to 0 and the list is filled again, up to the first picture that AddImageFile refuses.
  // With no picture given the stored list stays.
  if (!overrides.Images.empty()) {
    settings.ImageCount = 0;
    for (const std::string& image : overrides.Images) {
      if (!AddImageFile(settings, image)) break;
    }
  }
}

std::optional<std::uint64_t> ParseWindowId(const std::string& text) {
  std::optional<std::uint64_t> id;
  // from_chars does not accept a 0x prefix even in base 16, so it is cut off first. A bare "0x"
  // falls to the decimal branch and fails there at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    id = ParseUnsigned(std::string_view(text).substr(2), 16);
  } else {
    id = ParseUnsigned(text, 10);
  }
  // Zero is refused in either notation, so a caller that gets a value has a non-zero id.
  if (id && *id == 0) return std::nullopt;
  return id;
}

LaunchOptions ParseCommandLine(const std::vector<std::string>& args) {
  LaunchOptions options;
  // Flags rather than a mode set on the spot, because several may be given and their precedence is
  // decided after the loop.
  bool root = false, window = false, windowId = false, snapshot = false, watch = false;
  std::string placed;  // the first option that picks where the saver draws: none goes with --watch
  std::size_t images = 0;  // non-empty --image options
  // Returns a copy of the options, so that a caller can report the error and leave in one
  // statement.
  auto fail = [&options](std::string message) {
    options.Mode = LaunchMode::kError;
    options.Error = std::move(message);
    return options;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as words of the switch text, not as options.
    if (arg.size() < 2 || arg[0] != '-') {
      // The switch and the words that follow it ("/P 1234") form the argument text.
      if (!options.SwitchText.empty()) options.SwitchText += ' ';
      options.SwitchText += arg;
      continue;
    }
    // Reading a value moves i on, so the option's own place is kept for copying the option and its
    // value together below.
    const std::size_t start = i;
    // One dash or two give the same name. A bare "--" gives an empty name and ends as an unknown
    // option.
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::optional<std::string> attached;  // the value in "--watch=TIME"
    // The equals form is split for watch alone. "--seed=5" keeps its whole text as the name and is
    // reported as unknown.
    if (const auto equals = name.find('=');
        equals != std::string::npos && name.rfind("watch=", 0) == 0) {
      attached = name.substr(equals + 1);
      name.erase(equals);
    }
    // The value of an option that takes one.
    auto value = [&](std::string& out) {
      // The next word is taken whatever it looks like, so "--image --root" names a file "--root".
      // Moving i here also makes the outer loop skip that word.
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    // A whole number from low to high (a fraction is rounded as the settings round it); an
    // error when there is none, or it is out of range.
    auto number = [&](std::int16_t low, std::int16_t high,
                      std::optional<std::int16_t>& target) -> std::optional<std::string> {
      std::string text;
      if (!value(text) || !IsNumber(text)) return "option " + arg + " needs a number";
      // IsNumber has settled the form, so what is left to fail is the conversion or the range.
      // "--min-hall-width 0" reports "--min-hall-width must be 1 to 32767, not 0".
      const auto read = TextToInt32(text);
      if (!read || *read < low || *read > high) {
        return arg + " must be " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
               text;
      }
      target = static_cast<std::int16_t>(*read);
      return std::nullopt;
    };
    std::string text;
    if (name == "help" || name == "h") {
      // Help wins over whatever follows it, but a bad option before it has already ended the walk
      // with an error.
      options.Mode = LaunchMode::kHelp;
      return options;
    } else if (name == "watch") {
      watch = true;
      // The next argument is the idle time unless it is an option or a switch.
      if (!attached && i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' &&
          args[i + 1][0] != '/') {
        attached = args[++i];
      }
      if (attached) {
        std::string error;
        options.WatchSeconds = ParseIdleTime(*attached, error);
        if (!options.WatchSeconds) return fail("option --watch: " + error);
      }
      // Skips the copy into SaverArgs at the end of the loop body: the watcher's own options must
      // not reach the savers it starts.
      continue;
    } else if (name == "verbose") {
      options.Verbose = true;
      continue;
    } else if (name == "root") {
      root = true;
    } else if (name == "window") {
      window = true;
    } else if (name == "window-id") {
      if (!value(text)) return fail("option " + arg + " needs a window id");
      const auto id = ParseWindowId(text);
      if (!id) return fail("option " + arg + ": not a window id: " + text);
      options.WindowId = *id;
      windowId = true;
    } else if (name == "min-hall-width") {
      if (auto error = number(1, 32767, options.Overrides.MinHallWidth)) return fail(*error);
    } else if (name == "max-hall-width") {
      if (auto error = number(1, 32767, options.Overrides.MaxHallWidth)) return fail(*error);
    } else if (name == "solution-delay") {
      // The number helper fills a 16-bit target while this override is a float, so the value goes
      // through a local.
      std::optional<std::int16_t> delay;
      if (auto error = number(0, 32767, delay)) return fail(*error);
      options.Overrides.SolutionDelay = static_cast<float>(*delay);
    } else if (name == "random-colors") {
      // This option and its opposite write the same field, so the later one on the command line
      // wins. The two options for visible colours work alike.
      options.Overrides.RandomColors = true;
    } else if (name == "static-colors") {
      options.Overrides.RandomColors = false;
    } else if (name == "visible-colors") {
      options.Overrides.KeepColorsVisible = true;
    } else if (name == "any-colors") {
      options.Overrides.KeepColorsVisible = false;
    } else if (name == "monitors") {
      if (!value(text)) return fail("option " + arg + " needs every, primary or across");
      constexpr std::pair<std::string_view, MonitorMode> kModes[] = {
          {"every", MonitorMode::kEvery},
          {"primary", MonitorMode::kPrimary},
          {"across", MonitorMode::kAcross}};
      const auto mode = std::find_if(std::begin(kModes), std::end(kModes),
                                     [&](const auto& m) { return m.first == text; });
      if (mode == std::end(kModes)) {
        return fail("option " + arg + ": every, primary or across, not \"" + text + "\"");
      }
      options.Overrides.Monitors = mode->second;
    } else if (name == "image") {
      if (!value(text)) return fail("option " + arg + " needs a file name");
      // An empty field of the settings pane passes no picture.
      if (!text.empty()) {
        // Counts pictures beyond the limit too, which are not stored. The difference from the
        // stored list is what raises the warning after the loop.
        ++images;
        if (options.Overrides.Images.size() < Settings::kMaxImages) {
          options.Overrides.Images.push_back(text);
        }
      }
    } else if (name == "seed") {
      if (!value(text)) return fail("option " + arg + " needs a number");
      options.Seed = ParseUnsigned(text, 10);
      if (!options.Seed) return fail("option " + arg + ": not a number: " + text);
    } else if (name == "snapshot") {
      if (!value(options.SnapshotFile) || options.SnapshotFile.empty()) {
        return fail("option " + arg + " needs a file name");
      }
      snapshot = true;
    } else if (name == "size") {
      if (!value(text) || !ParseSize(text, options.SnapshotWidth, options.SnapshotHeight)) {
        return fail("option " + arg + " needs a size WIDTHxHEIGHT, each 1 to 32767");
      }
    } else if (name == "scale") {
      const auto scale = value(text) ? ParseScale(text) : std::nullopt;
      if (!scale) return fail("option " + arg + " needs a scale from 1 to 8 (2, 1.5 ...)");
      options.SnapshotScale = *scale;
    } else {
      return fail("unknown option: " + arg);
    }
    // Where to draw is not the watcher's affair; every other option goes to the saver.
    static constexpr std::string_view kPlacing[] = {"root",     "window", "window-id",
                                                    "snapshot", "size",   "scale"};
    // Compares the name without its dashes, so "-root" is recognised as well as "--root".
    if (std::find(std::begin(kPlacing), std::end(kPlacing), name) != std::end(kPlacing)) {
      if (placed.empty()) placed = arg;
    } else {
      // Copies the words from start to i, with one added because the end of the range is
      // exclusive. For "--seed 5" at places 2 and 3 both words are copied.
      options.SaverArgs.insert(options.SaverArgs.end(),
                               args.begin() + static_cast<std::ptrdiff_t>(start),
                               args.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
  }

  if (images > options.Overrides.Images.size()) {
    options.Warnings.push_back("only the first " + std::to_string(Settings::kMaxImages) +
                               " pictures are used: --image was given " + std::to_string(images) +
                               " times");
  }
  // Checked after the loop because --size and --scale may come in either order. A side of 20000 at
  // scale 2 would be 40000 and is refused, while 1920 at scale 8 is 15360 and passes.
  if (snapshot && (options.SnapshotWidth * options.SnapshotScale > 32767.0 ||
                   options.SnapshotHeight * options.SnapshotScale > 32767.0)) {
    return fail("--size times --scale must stay within 32767 pixels a side");
  }
  // The order of these branches is the precedence: snapshot, then window id, root and window. With
  // none of the flags Mode keeps its initial value.
  if (watch) {
    // The watcher starts "/S" with the saver's options; where else to draw is not its affair.
    if (!placed.empty()) return fail("option --watch does not go with " + placed);
    if (!options.SwitchText.empty()) {
      return fail("option --watch does not go with the switch " + options.SwitchText);
    }
    options.Mode = LaunchMode::kWatch;
  } else if (snapshot) {
    options.Mode = LaunchMode::kSnapshot;
  } else if (windowId) {
    options.Mode = LaunchMode::kWindowId;
  } else if (root) {
    options.Mode = LaunchMode::kRoot;
  } else if (window) {
    options.Mode = LaunchMode::kWindow;
  }
  return options;
}

// The ranges and the picture limit are spelled out by hand in this text, so a change to the checks
// in ParseCommandLine or to kMaxImages has to be repeated here.
std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [SWITCH | OPTION...]\n"
         "\n"
         "Switches, as on Windows:\n"
         "  /C              the settings dialog (also with no argument)\n"
         "  /S              the saver, full screen; a key or a click ends it\n"
         "  /P N, /A N      do nothing (the preview and the password change)\n"
         "\n"
         "Where to draw:\n"
         "  --root          the window in $XSCREENSAVER_WINDOW, else the root window\n"
         "  --window-id ID  the X window ID (0x... or decimal); wins over --root\n"
         "  --window        a window of its own; q, Escape or closing it ends it\n"
         "  --snapshot FILE.png [--size WxH] [--scale S]\n"
         "                  write one finished maze (default 1920x1080), no display needed;\n"
         "                  with --scale, drawn at S device pixels per pixel of the size, as\n"
         "                  on a screen of that scale (1 to 8, default 1)\n"
         "\n"
         "Settings for this run only (the stored settings stay as they are):\n"
         "  --min-hall-width N   --max-hall-width N   (1 to 32767)\n"
         "  --solution-delay N   (0 to 32767)\n"
         "  --random-colors | --static-colors\n"
         "  --visible-colors | --any-colors\n"
         "                  random colours kept visible (walls at least 3:1 against the\n"
         "                  background, the markers apart), or any colours the draws give\n"
         "  --monitors every | primary | across\n"
         "                  a maze on every monitor (the default), on the primary one only\n"
         "                  (the others in the background colour), or one maze across all\n"
         "                  where they form one rectangle at one scale (X11)\n"
         "  --image FILE    a picture for the mazes; repeat it for more (up to 100)\n"
         "  --seed N        the same seed shows the same mazes again\n"
         "\n"
         "The idle watcher:\n"
         "  --watch [TIME]  start the saver (\"/S\") each time the session has been idle for\n"
         "                  TIME: 90s, 10m, 2h or a number of minutes (1 second to 9 hours;\n"
         "                  default: the stored setting, 10 minutes); the settings above go\n"
         "                  to each saver it starts\n"
         "  --verbose       with --watch, report every event on standard error\n"
         "\n"
         "Options also take one dash (-root). --help prints this text.\n";
}

}  // namespace halvick::qt
