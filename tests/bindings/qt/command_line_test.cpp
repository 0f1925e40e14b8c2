/*
 * Tests the path from command-line arguments to the settings of a run. ParseCommandLine turns the
 * arguments into LaunchOptions, and ApplyOverrides then lays their overrides over a Settings
 * object, changing only what the arguments named. Most tests are tables of arguments with the
 * expected mode, text or error. One test instead reads the XScreenSaver description of the module
 * and runs the options found there through the same two steps, so that description and program
 * cannot drift apart unnoticed.
 */
#include "bindings/qt/command_line.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <sstream>
#include <string>
#include <vector>

namespace halvick::qt {
namespace {

// One command line with the mode and the switch text it must give.
struct Case {
  std::vector<std::string> Args;
  LaunchMode Mode;
  std::string SwitchText;
};

TEST(CommandLine, ModesAndSwitchText) {
  // The order of the arguments does not decide the mode: a window id wins over --root and --window
  // even when it comes first, --root wins over --window, and a snapshot over a window. Help wins
  // even beside an unknown option. Without a mode option the mode is kSwitch, and its text is the
  // remaining arguments joined by a space, with the program's own options such as --seed 4 taken
  // out.
  const Case cases[] = {
      {{}, LaunchMode::kSwitch, ""},
      {{"/S"}, LaunchMode::kSwitch, "/S"},
      {{"/c:1234"}, LaunchMode::kSwitch, "/c:1234"},
      {{"/P", "1234"}, LaunchMode::kSwitch, "/P 1234"},
      {{"--seed", "4", "/s"}, LaunchMode::kSwitch, "/s"},
      {{"/s", "--seed", "4"}, LaunchMode::kSwitch, "/s"},
      {{"--root"}, LaunchMode::kRoot, ""},
      {{"-root"}, LaunchMode::kRoot, ""},
      {{"--window"}, LaunchMode::kWindow, ""},
      {{"--root", "--window-id", "0x2a"}, LaunchMode::kWindowId, ""},
      {{"-window-id", "42", "-root", "-window"}, LaunchMode::kWindowId, ""},
      {{"--root", "--window"}, LaunchMode::kRoot, ""},
      {{"--window", "--snapshot", "a.png"}, LaunchMode::kSnapshot, ""},
      {{"--watch"}, LaunchMode::kWatch, ""},
      {{"--seed", "4", "--watch", "90s", "--verbose"}, LaunchMode::kWatch, ""},
      {{"--help"}, LaunchMode::kHelp, ""},
      {{"-h", "--bogus"}, LaunchMode::kHelp, ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The brackets show where each argument ends, so "/P" and "1234" read differently from a
    // single "/P 1234".
    for (const auto& a : c.Args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    const LaunchOptions options = ParseCommandLine(c.Args);
    EXPECT_EQ(options.Mode, c.Mode) << options.Error;
    EXPECT_EQ(options.SwitchText, c.SwitchText);
  }
}

TEST(CommandLine, WindowIdsInHexOrDecimal) {
  // The prefix and the digits may be in either case: 0x2A is 2 * 16 + 10 = 42, and 0X1f is 16 + 15
  // = 31.
  EXPECT_EQ(ParseCommandLine({"--window-id", "0x2A"}).WindowId, 42u);
  EXPECT_EQ(ParseCommandLine({"--window-id", "0X1f"}).WindowId, 31u);
  EXPECT_EQ(ParseCommandLine({"--window-id", "4194311"}).WindowId, 4194311u);
  // Zero is refused although it is a number, and so are a prefix without digits, digits with other
  // characters after them, a sign, and a number too long for 64 bits.
  for (const char* bad : {"", "0x", "0", "12ab", "-5", "0xz1", "99999999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseWindowId(bad));
  }
}

TEST(CommandLine, ErrorsNameTheOption) {
  // Each entry pairs arguments with a piece of text that the error must contain. The conflicts
  // with --watch are tried with it before and after the other option, since neither order may let
  // the pair through. For 20000x10 at scale 2 it is --scale that must be named.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"-x"}, "-x"},
      {{"--window-id"}, "--window-id"},
      {{"--window-id", "abc"}, "abc"},
      {{"--min-hall-width", "wide"}, "--min-hall-width"},
      {{"--max-hall-width", "40000"}, "--max-hall-width"},
      {{"--solution-delay"}, "--solution-delay"},
      {{"--seed", "-1"}, "--seed"},
      {{"--snapshot"}, "--snapshot"},
      {{"--snapshot", "a.png", "--size", "0x10"}, "--size"},
      {{"--size", "640"}, "--size"},
      {{"--scale"}, "--scale"},
      {{"--scale", "0.5"}, "--scale"},
      {{"--scale", "9"}, "--scale"},
      {{"--scale", "2x"}, "--scale"},
      {{"--snapshot", "a.png", "--size", "20000x10", "--scale", "2"}, "--scale"},
      {{"--image"}, "--image"},
      {{"--monitors"}, "--monitors needs every, primary or across"},
      {{"--monitors", "Both"}, "--monitors: every, primary or across, not \"Both\""},
      {{"--watch", "0"}, "1 second to 9 hours"},
      {{"--watch", "soon"}, "not an idle time: \"soon\""},
      {{"--watch=10x"}, "--watch: not an idle time"},
      {{"--watch", "--window"}, "--watch does not go with --window"},
      {{"--root", "--watch"}, "--watch does not go with --root"},
      {{"--watch", "--snapshot", "a.png"}, "--watch does not go with --snapshot"},
      {{"--watch", "--scale", "2"}, "--watch does not go with --scale"},
      {{"--watch", "/S"}, "--watch does not go with the switch /S"},
  };
  for (const auto& [args, named] : cases) {
    SCOPED_TRACE(args.front());
    const LaunchOptions options = ParseCommandLine(args);
    EXPECT_EQ(options.Mode, LaunchMode::kError);
    // Only a part of the message is looked for, so the words around it can change without breaking
    // this test.
    EXPECT_NE(options.Error.find(named), std::string::npos) << options.Error;
  }
}

TEST(CommandLine, TheWatcherTakesItsIdleTimeAndPassesTheSaversOptionsOnAsGiven) {
  // A bare number counts minutes, so 10 gives 600 seconds, while 90s gives 90 and 2h gives 7200.
  // Without a time the value stays empty, also when another option follows: "--seed" must not be
  // read as the time.
  const std::pair<std::vector<std::string>, std::optional<std::int32_t>> times[] = {
      {{"--watch"}, std::nullopt},
      {{"--watch", "90s"}, 90},
      {{"-watch", "10"}, 600},
      {{"--watch=2h"}, 7200},
      {{"--watch", "--seed", "1"}, std::nullopt}};
  for (const auto& [args, seconds] : times) {
    // Names the time where there is one: with one argument 1 % 1 is 0, the option itself; with two
    // or more the index is 1.
    SCOPED_TRACE(args[1 % args.size()]);
    EXPECT_EQ(ParseCommandLine(args).WatchSeconds, seconds);
  }
  // --watch, its 5m and --verbose are kept back; the rest must come out in the same order and
  // spelling, "-seed" still with one dash and the path with a space still one argument.
  const LaunchOptions options = ParseCommandLine(
      {"--static-colors", "--watch", "5m", "-seed", "7", "--verbose", "--min-hall-width", "4",
       "--image", "/a b.png", "--solution-delay", "0", "--any-colors"});
  EXPECT_EQ(options.Mode, LaunchMode::kWatch);
  EXPECT_TRUE(options.Verbose);
  EXPECT_EQ(
      options.SaverArgs,
      (std::vector<std::string>{"--static-colors", "-seed", "7", "--min-hall-width", "4", "--image",
                                "/a b.png", "--solution-delay", "0", "--any-colors"}));
}

TEST(CommandLine, SettingsForOneRunOverrideTheLoadedOnes) {
  const LaunchOptions options =
      ParseCommandLine({"--min-hall-width", "3",       "-max-hall-width", "12.5",
                        "--solution-delay", "0",       "--static-colors", "--any-colors",
                        "--image",          "/a.bmp",  "--image",         "",
                        "--image",          "/b.png",  "--snapshot",      "out.png",
                        "--size",           "640x480", "--seed",          "77",
                        "--monitors",       "primary"});
  ASSERT_EQ(options.Mode, LaunchMode::kSnapshot) << options.Error;
  EXPECT_EQ(options.SnapshotFile, "out.png");
  EXPECT_EQ(options.SnapshotWidth, 640);
  EXPECT_EQ(options.SnapshotHeight, 480);
  // No --scale was given, so this is the default.
  EXPECT_EQ(options.SnapshotScale, 1.0);
  EXPECT_EQ(options.Seed, 77u);
  EXPECT_EQ(ParseCommandLine({"--snapshot", "a.png", "--scale", "1.25"}).SnapshotScale, 1.25);

  // A stored picture is set first to show that pictures on the command line replace the stored
  // list: the count ends at 2, not 3, and the empty --image between the two adds nothing.
  Settings settings;
  settings.ImageCount = 1;
  settings.ImageFiles[0] = "/stored.bmp";
  // Nothing has changed the delay yet, so this is the default, compared again below with settings
  // that must keep it.
  const float storedDelay = settings.SolutionDelay;
  ApplyOverrides(options.Overrides, settings);
  EXPECT_EQ(settings.MinHallWidth, 3);
  EXPECT_EQ(settings.MaxHallWidth, 12);  // halves go to the even neighbour
  EXPECT_EQ(settings.SolutionDelay, 0);
  EXPECT_FALSE(settings.RandomColors);
  EXPECT_FALSE(settings.KeepColorsVisible);
  EXPECT_EQ(settings.Monitors, MonitorMode::kPrimary);
  ASSERT_EQ(settings.ImageCount, 2);
  EXPECT_EQ(settings.ImageFiles[0], "/a.bmp");
  EXPECT_EQ(settings.ImageFiles[1], "/b.png");

  // One option alone must leave every other setting checked here at its default.
  Settings untouched;
  ApplyOverrides(ParseCommandLine({"--random-colors"}).Overrides, untouched);
  EXPECT_TRUE(untouched.RandomColors);
  EXPECT_EQ(untouched.SolutionDelay, storedDelay);
  EXPECT_EQ(untouched.ImageCount, 0);
  EXPECT_EQ(untouched.Monitors, MonitorMode::kEvery);
  for (const auto& [text, mode] :
       {std::pair{"every", MonitorMode::kEvery}, std::pair{"across", MonitorMode::kAcross}}) {
    Settings chosen;
    // Starts from a mode that neither option asks for; from the default, "every" would pass even
    // if it were ignored.
    chosen.Monitors = MonitorMode::kPrimary;
    ApplyOverrides(ParseCommandLine({"--monitors", text}).Overrides, chosen);
    EXPECT_EQ(chosen.Monitors, mode) << text;
  }
  // The two colour settings are independent: --random-colors leaves KeepColorsVisible off, and
  // only --visible-colors turns it on.
  Settings anyColors;
  anyColors.KeepColorsVisible = false;
  ApplyOverrides(ParseCommandLine({"--random-colors"}).Overrides, anyColors);
  EXPECT_FALSE(anyColors.KeepColorsVisible);
  ApplyOverrides(ParseCommandLine({"--visible-colors"}).Overrides, anyColors);
  EXPECT_TRUE(anyColors.KeepColorsVisible);
}

// The settings of a module run for the arguments XScreenSaver's pane passes, over the defaults.
Settings ModuleSettings(const std::string& pane) {
  std::vector<std::string> args;
  // Splits at white space only, without a shell's quoting, so a value with a space in it would
  // fall apart into several arguments.
  std::istringstream words(pane);
  for (std::string word; words >> word;) args.push_back(word);
  // With --root at the end, even an empty pane string gives a valid command line, and it yields
  // the defaults.
  args.push_back("--root");
  const LaunchOptions options = ParseCommandLine(args);
  // An EXPECT, as gtest's ASSERT macros return without a value and so cannot be used in a function
  // that returns one.
  EXPECT_EQ(options.Mode, LaunchMode::kRoot) << pane << ": " << options.Error;
  Settings settings;
  ApplyOverrides(options.Overrides, settings);
  return settings;
}

// Compares field by field: a new setting is covered only once it has a line here. Pictures are
// compared by their count, not their names.
void ExpectSameSettings(const Settings& got, const Settings& expected) {
  EXPECT_EQ(got.MinHallWidth, expected.MinHallWidth);
  EXPECT_EQ(got.MaxHallWidth, expected.MaxHallWidth);
  EXPECT_EQ(got.SolutionDelay, expected.SolutionDelay);
  EXPECT_EQ(got.RandomColors, expected.RandomColors);
  EXPECT_EQ(got.KeepColorsVisible, expected.KeepColorsVisible);
  EXPECT_EQ(got.ImageCount, expected.ImageCount);
  EXPECT_EQ(got.Monitors, expected.Monitors);
}

// The settings that a checkbox of the pane can turn.
constexpr bool Settings::*kSwitches[] = {&Settings::RandomColors, &Settings::KeepColorsVisible};

// XScreenSaver's pane passes nothing for a control left at its default, so each default of
// the module's description must be the program's own; every value a control can take must
// be an option the program reads.
TEST(CommandLine, TheSettingsPaneDefaultsAreTheProgramDefaults) {
  QFile file(HALVICK_SHARE_DIR "/halvick-maze.xml");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  int controls = 0;
  while (!xml.atEnd()) {
    // Malformed XML also ends the loop, as the reader then reports its end; the hasError check
    // after the loop tells the two apart.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto attributes = xml.attributes();
    const std::string id = attributes.value("id").toString().toStdString();
    SCOPED_TRACE(id);
    if (xml.name() == u"number") {
      ++controls;
      const QString arg = attributes.value("arg").toString();
      // At its default the control passes nothing: the program's default must be the same.
      QString atDefault = arg;
      // The value takes the place of the percent sign: "--min-hall-width %" with a default of 3
      // would become "--min-hall-width 3".
      atDefault.replace("%", attributes.value("default").toString());
      ExpectSameSettings(ModuleSettings(atDefault.toStdString()), Settings{});
      for (const char* bound : {"low", "high"}) {
        QString atBound = arg;
        atBound.replace("%", attributes.value(bound).toString());
        // The settings are not needed: the call itself fails the test if the program refuses the
        // value at this end of the range.
        ModuleSettings(atBound.toStdString());
      }
    } else if (xml.name() == u"boolean") {
      ++controls;
      // Ticked unless an arg-set is given: the other state passes its option.
      const bool tickedByDefault = attributes.hasAttribute("arg-unset");
      const QString other = attributes.value(tickedByDefault ? "arg-unset" : "arg-set").toString();
      const Settings changed = ModuleSettings(other.toStdString());
      // The option turns one setting away from its default, which is the box's own.
      int turned = 0;
      for (const auto setting : kSwitches) {
        // Each switch is read through its member pointer and compared with a fresh Settings, so no
        // default is written down twice.
        if (changed.*setting == Settings{}.*setting) continue;
        ++turned;
        EXPECT_EQ(Settings{}.*setting, tickedByDefault);
      }
      // Zero would mean that the option does nothing or repeats the default; two, that one
      // checkbox changes both settings.
      EXPECT_EQ(turned, 1) << other.toStdString();
    } else if (xml.name() == u"select") {
      // Only counted here: its options come later in the loop as elements of their own.
      ++controls;
    } else if (xml.name() == u"option") {
      // The option without an argument is the default; each other one passes its own.
      const QString arg = attributes.value("arg-set").toString();
      const Settings chosen = ModuleSettings(arg.toStdString());
      // Checks both directions: an empty argument must give the default mode, and an option with
      // an argument must not.
      EXPECT_EQ(arg.isEmpty(), chosen.Monitors == Settings{}.Monitors) << arg.toStdString();
    } else if (xml.name() == u"file") {
      ++controls;
      QString arg = attributes.value("arg").toString();
      // The path has no space because ModuleSettings splits its text at spaces.
      arg.replace("%", "/some/picture.png");
      EXPECT_EQ(ModuleSettings(arg.toStdString()).ImageCount, 1);
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  // Counts the number, boolean, select and file elements. Without it, a description whose elements
  // are missing or renamed would pass with nothing checked; adding a control means raising the
  // number.
  EXPECT_EQ(controls, 7);
}

TEST(CommandLine, NumbersOutOfRangeSayTheRange) {
  // Here the whole message must match. It repeats the option as typed, with one dash or two, and
  // the value as given. A number of thirty digits is out of range, not unreadable, whereas 1e3 and
  // a lone point do not count as numbers.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--min-hall-width", "99999"}, "--min-hall-width must be 1 to 32767, not 99999"},
      {{"-max-hall-width", "0"}, "-max-hall-width must be 1 to 32767, not 0"},
      {{"--min-hall-width", "-4"}, "--min-hall-width must be 1 to 32767, not -4"},
      {{"--max-hall-width", "32767.5"}, "--max-hall-width must be 1 to 32767, not 32767.5"},
      {{"--min-hall-width", "123456789012345678901234567890"},
       "--min-hall-width must be 1 to 32767, not 123456789012345678901234567890"},
      {{"--solution-delay", "-1"}, "--solution-delay must be 0 to 32767, not -1"},
      {{"--min-hall-width", "wide"}, "option --min-hall-width needs a number"},
      {{"--min-hall-width", "1e3"}, "option --min-hall-width needs a number"},
      {{"--max-hall-width", "."}, "option --max-hall-width needs a number"},
      {{"--solution-delay"}, "option --solution-delay needs a number"},
  };
  for (const auto& [args, error] : refused) {
    // An option given without its value has no second argument to show.
    SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
    const LaunchOptions options = ParseCommandLine(args);
    EXPECT_EQ(options.Mode, LaunchMode::kError);
    EXPECT_EQ(options.Error, error);
  }
  // The range applies after rounding: 32767.4 becomes 32767 and passes, while 32767.5 is refused
  // above. Spaces around a number and a plus sign are accepted, and a delay of 0.4 rounds to 0.
  const LaunchOptions edges = ParseCommandLine(
      {"--min-hall-width", " +1 ", "--max-hall-width", "32767.4", "--solution-delay", "0.4"});
  ASSERT_EQ(edges.Mode, LaunchMode::kSwitch) << edges.Error;
  EXPECT_EQ(edges.Overrides.MinHallWidth, 1);
  EXPECT_EQ(edges.Overrides.MaxHallWidth, 32767);
  EXPECT_EQ(edges.Overrides.SolutionDelay, 0.0f);
}

TEST(CommandLine, MoreThanAHundredPicturesKeepTheFirstHundredAndSaySo) {
  // 100 is the most that passes without a warning, and 1000 is well past it.
  for (const int given : {100, 1000}) {
    SCOPED_TRACE(given);
    std::vector<std::string> args;
    for (int i = 0; i < given; ++i) {
      args.push_back("--image");
      args.push_back("/p" + std::to_string(i) + ".bmp");
    }
    args.push_back("--image");
    // It must not count either: with 100 pictures it brings no warning, and with 1000 the warning
    // still says 1000, not 1001.
    args.push_back("");  // an empty field passes no picture
    const LaunchOptions options = ParseCommandLine(args);
    ASSERT_EQ(options.Overrides.Images.size(), 100u);
    // Names count from 0, so /p99.bmp is the hundredth: the first pictures are kept, not the last.
    EXPECT_EQ(options.Overrides.Images.back(), "/p99.bmp");
    Settings settings;
    ApplyOverrides(options.Overrides, settings);
    EXPECT_EQ(settings.ImageCount, 100);
    if (given == 100) {
      EXPECT_TRUE(options.Warnings.empty());
    } else {
      EXPECT_EQ(options.Warnings,
                std::vector<std::string>{
                    "only the first 100 pictures are used: --image was given 1000 times"});
    }
  }
}

}  // namespace
}  // namespace halvick::qt
