/*
 * Checks how program arguments become LaunchOptions, and how the overrides in them change
 * Settings. ParseCommandLine settles on one mode even when several are asked for, and reports bad
 * input through the mode kError with a text in Error. ApplyOverrides is a separate step that
 * writes only what the arguments named over settings that already exist.
 */
#include "platform/qt/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvick::qt {
namespace {

struct Case {
  std::vector<std::string> Args;
  LaunchMode Mode;
  std::string SwitchText;
};

TEST(CommandLine, ModesAndSwitchText) {
  // Switch text is what remains once the program's own options and their values are taken out,
  // joined by a blank: /P and 1234 give "/P 1234". Where modes compete, a window id beats root,
  // root beats window whatever the order, and a snapshot beats window. Help wins even over an
  // unknown option after it.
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
      {{"--help"}, LaunchMode::kHelp, ""},
      {{"-h", "--bogus"}, LaunchMode::kHelp, ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    // Brackets keep the arguments apart in the trace, so an empty one stays visible.
    for (const auto& a : c.Args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    const LaunchOptions options = ParseCommandLine(c.Args);
    EXPECT_EQ(options.Mode, c.Mode) << options.Error;
    EXPECT_EQ(options.SwitchText, c.SwitchText);
  }
}

TEST(CommandLine, WindowIdsInHexOrDecimal) {
  // 0x2A is 2 * 16 + 10 = 42. The prefix may be written in either case.
  EXPECT_EQ(ParseCommandLine({"--window-id", "0x2A"}).WindowId, 42u);
  EXPECT_EQ(ParseCommandLine({"--window-id", "0X1f"}).WindowId, 31u);
  EXPECT_EQ(ParseCommandLine({"--window-id", "4194311"}).WindowId, 4194311u);
  // Refused are zero, a bare prefix, trailing letters, a sign and a number too large to hold.
  for (const char* bad : {"", "0x", "0", "12ab", "-5", "0xz1", "99999999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseWindowId(bad));
  }
}

TEST(CommandLine, ErrorsNameTheOption) {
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
      {{"--image"}, "--image"},
  };
  // The message must contain the option at fault, or for a bad window id the value given.
  for (const auto& [args, named] : cases) {
    SCOPED_TRACE(args.front());
    const LaunchOptions options = ParseCommandLine(args);
    EXPECT_EQ(options.Mode, LaunchMode::kError);
    EXPECT_NE(options.Error.find(named), std::string::npos) << options.Error;
  }
}

TEST(CommandLine, SettingsForOneRunOverrideTheLoadedOnes) {
  // Options work with one dash or two. The empty image name is skipped, so three --image options
  // leave two files.
  const LaunchOptions options =
      ParseCommandLine({"--min-hall-width", "3", "-max-hall-width", "12.5", "--solution-delay", "0",
                        "--static-colors", "--image", "/a.bmp", "--image", "", "--image", "/b.png",
                        "--snapshot", "out.png", "--size", "640x480", "--seed", "77"});
  ASSERT_EQ(options.Mode, LaunchMode::kSnapshot) << options.Error;
  EXPECT_EQ(options.SnapshotFile, "out.png");
  EXPECT_EQ(options.SnapshotWidth, 640);
  EXPECT_EQ(options.SnapshotHeight, 480);
  EXPECT_EQ(options.Seed, 77u);

  Settings settings;
  settings.ImageCount = 1;
  settings.ImageFiles[0] = "/stored.bmp";
  // Taken before the overrides set the delay to 0, to compare with fresh settings further down.
  const float storedDelay = settings.SolutionDelay;
  ApplyOverrides(options.Overrides, settings);
  EXPECT_EQ(settings.MinHallWidth, 3);
  EXPECT_EQ(settings.MaxHallWidth, 12);  // halves go to the even neighbour
  EXPECT_EQ(settings.SolutionDelay, 0);
  EXPECT_FALSE(settings.RandomColors);
  ASSERT_EQ(settings.ImageCount, 2);
  // Images from the command line replace the stored list rather than extend it: /stored.bmp is
  // gone from index 0.
  EXPECT_EQ(settings.ImageFiles[0], "/a.bmp");
  EXPECT_EQ(settings.ImageFiles[1], "/b.png");

  Settings untouched;
  // A single option leaves the delay and the image list as they were.
  ApplyOverrides(ParseCommandLine({"--random-colors"}).Overrides, untouched);
  EXPECT_TRUE(untouched.RandomColors);
  EXPECT_EQ(untouched.SolutionDelay, storedDelay);
  EXPECT_EQ(untouched.ImageCount, 0);
}

}  // namespace
}  // namespace halvick::qt
