// The real program end to end: on an Xvfb server that each test starts on a free display,
// in a window the test makes, and as a snapshot without any display. Settings come from a
// registry file in a fresh configuration folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "registry_test_support.h"
#include "services/regfile/registry_file.h"
#include "settings/persistence.h"
#include "temp_folder.h"
#include "xvfb_support.h"

namespace halvick::qt {
namespace {

using namespace std::chrono_literals;

constexpr QRgb kWall = 0xFFFFFFFF;  // white walls
constexpr Color kWallColor = 0xFFFFFF;
constexpr QRgb kDefaultWall = 0xFF606060;  // the grey walls of the built-in settings
constexpr int kScreenWidth = 640, kScreenHeight = 400;

using test::Process;
using test::ReadFileBytes;
using test::WaitFor;
using test::Xvfb;

int MissingWalls(const QImage& snapshot, const QImage& shown) {
  return test::MissingPixels(snapshot, shown, kWall);
}
int CountWalls(const QImage& image, QRect area) { return test::CountPixels(image, area, kWall); }
// The window's picture once it shows every wall of the built-in settings' snapshot, checked
// within the guard; the last picture taken when some never showed.
QImage GrabWithDefaultWalls(const Xvfb& server, std::uint64_t window, const QImage& expected) {
  QImage shown;
  const auto missing = [&] { return test::MissingPixels(expected, shown, kDefaultWall); };
  EXPECT_TRUE(WaitFor([&] {
    shown = server.Grab(window);
    return missing() == 0;
  })) << missing()
      << " wall pixels missing";
  return shown;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed colours and hall widths, so that the seed fixes the whole picture.
    regfile::RegistryFile file(folder.Path() / "halvick-maze" / "user.reg");
    const std::pair<const char*, std::string> values[] = {
        {"RandomColors", "False"},
        {"BackgroundColor", "0"},
        {"WallColor", NumberText(std::int32_t{kWallColor})},
        {"MinHallWidth", "10"},
        {"MaxHallWidth", "11"},
        {"SolutionDelay", "0"}};
    for (const auto& [name, text] : values) {
      test::StoreText(file, kHkeyCurrentUser, std::string(kSettingsKey), name, text);
    }
  }

  // The session's runtime folder, the user's alone as Qt wants it.
  std::string RuntimeFolder() const {
    const auto runtime = folder.Path() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    return runtime.string();
  }

  std::vector<std::string> Environment(const std::string& display) const {
    std::vector<std::string> environment = {
        "HOME=" + folder.Path().string(), "XDG_CONFIG_HOME=" + config.string(),
        "XDG_RUNTIME_DIR=" + RuntimeFolder(), "QT_QPA_PLATFORM=xcb"};
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    // Under LeakSanitizer: what D-Bus and fontconfig keep until the end is theirs.
    environment.push_back("LSAN_OPTIONS=suppressions=" HALVICK_LSAN_SUPPRESSIONS);
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name))
        environment.push_back(std::string(name) + "=" + value);
    }
    return environment;
  }

  // The program with the arguments, on the display, with the extra environment's entries.
  std::unique_ptr<Process> Run(std::vector<std::string> args, const std::string& display = {},
                               const std::vector<std::string>& extra = {}) {
    args.insert(args.begin(), HALVICK_MAZE_PROGRAM);
    return RunTool(std::move(args), display, extra);
  }
  // output, when not empty, takes the tool's standard output and error.
  std::unique_ptr<Process> RunTool(std::vector<std::string> args, const std::string& display,
                                   const std::vector<std::string>& extra = {},
                                   const std::filesystem::path& output = {}) {
    auto environment = Environment(display);
    environment.insert(environment.end(), extra.begin(), extra.end());
    auto process = std::make_unique<Process>(args, environment, -1, output.string());
    EXPECT_TRUE(process->Started());
    return process;
  }

  QImage Snapshot(int width, int height, int seed, std::vector<std::string> options = {}) {
    const auto path =
        folder.Path() / ("snapshot-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                         std::to_string(seed) + "-" + std::to_string(++snapshots) + ".png");
    options.insert(options.begin(), {"--snapshot", path.string(), "--size",
                                     std::to_string(width) + "x" + std::to_string(height), "--seed",
                                     std::to_string(seed)});
    auto process = Run(options);
    const auto status = process->Wait();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    return QImage(QString::fromStdString(path.string()));
  }

  // A snapshot with the built-in settings and the options, from a configuration folder of
  // its own.
  QImage DefaultsSnapshot(int width, int height, int seed, std::vector<std::string> options) {
    const auto saved = std::exchange(config, folder.Path() / "defaults");
    QImage image = Snapshot(width, height, seed, std::move(options));
    config = saved;
    return image;
  }

  test::TempFolder folder;
  int snapshots = 0;
  std::filesystem::path config = folder.Path();  // XDG_CONFIG_HOME of the runs
  const std::filesystem::path settingsFile = folder.Path() / "halvick-maze" / "user.reg";
  const std::filesystem::path settingsLock = folder.Path() / "halvick-maze" / "user.reg.lock";
};

// The options of the module's runs: the colours and hall widths fixed, so that the seed fixes
// the picture.
const std::vector<std::string> kModuleOptions = {
    "--static-colors", "--min-hall-width", "10", "--max-hall-width", "11", "--solution-delay", "0"};

TEST_F(ProgramTest, SaverShowsTheMazeASecondCopyEndsAtOnceAndAKeyEndsIt) {
  Xvfb server(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  const QImage expected = Snapshot(kScreenWidth, kScreenHeight, 9);
  ASSERT_GT(CountWalls(expected, expected.rect()), 1000);

  auto saver = Run({"/S", "--seed", "9"}, server.Name());
  QImage shown;
  EXPECT_TRUE(WaitFor([&] {
    shown = server.Grab();
    return MissingWalls(expected, shown) == 0;
  })) << MissingWalls(expected, shown)
      << " wall pixels missing";
  EXPECT_TRUE(saver->Running());

  // A window over part of it and gone again: the saver's own presents (Qt keeps no image of
  // the window) put the uncovered part back.
  const std::uint64_t over = server.MakeWindow(100, 80, 300, 200);
  ASSERT_TRUE(WaitFor([&] { return MissingWalls(expected, server.Grab()) > 1000; }));
  server.RemoveWindow(over);
  EXPECT_TRUE(WaitFor([&] {
    shown = server.Grab();
    return MissingWalls(expected, shown) == 0;
  })) << MissingWalls(expected, shown)
      << " wall pixels missing once uncovered";

  // The second finds the first by its window's title, and without any display by the lock in
  // the runtime folder alone (a copy that got past it would fail to open a display).
  for (const std::string& display : {server.Name(), std::string()}) {
    SCOPED_TRACE(display.empty() ? "no display" : "on the display");
    auto second = Run({"/s"}, display);
    const auto secondStatus = second->Wait();
    ASSERT_TRUE(secondStatus);
    EXPECT_TRUE(WIFEXITED(*secondStatus) && WEXITSTATUS(*secondStatus) == 0);
  }
  EXPECT_EQ(server.WindowsTitled("Halvick Maze Screen Saver n"), 1);
  EXPECT_TRUE(saver->Running());

  auto key = RunTool({"/usr/bin/xdotool", "key", "space"}, server.Name());
  key->Wait();
  const auto status = saver->Wait(5s);
  ASSERT_TRUE(status) << "the saver did not end after a key";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(ProgramTest, InAWindowOfItsOwnResizesMakeANewMazeAndQEndsIt) {
  Xvfb server(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  auto saver = Run({"--window", "--seed", "3"}, server.Name());
  ASSERT_TRUE(WaitFor([&] { return server.WindowsTitled("Halvick Maze Screen Saver n") == 1; }));
  auto find =
      RunTool({"/usr/bin/xdotool", "search", "--sync", "--name", "Halvick Maze"}, server.Name());
  ASSERT_TRUE(find->Wait());
  // The window is larger than the screen at first; made small, the maze fits it.
  RunTool({"/usr/bin/xdotool", "search", "--name", "Halvick Maze", "windowmove", "0", "0",
           "windowsize", "300", "200"},
          server.Name())
      ->Wait();
  EXPECT_TRUE(WaitFor([&] {
    const QImage shown = server.Grab();
    // The new maze's bottom border: a wall across nearly the whole width, low in the window.
    bool border = false;
    for (int y = 100; y < 200 && !border; ++y)
      border = CountWalls(shown, QRect(0, y, 300, 1)) > 250;
    return border && CountWalls(shown, QRect(310, 210, 300, 180)) == 0;
  })) << "no maze at the window's new size";
  // Other keys and clicks do nothing; q closes the window and ends the program.
  RunTool(
      {"/usr/bin/xdotool", "search", "--name", "Halvick Maze", "key", "--window", "%1", "space"},
      server.Name())
      ->Wait();
  EXPECT_TRUE(saver->Running());
  RunTool({"/usr/bin/xdotool", "search", "--name", "Halvick Maze", "key", "--window", "%1", "q"},
          server.Name())
      ->Wait();
  const auto status = saver->Wait();
  ASSERT_TRUE(status) << "q did not end the saver";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// As XScreenSaver's module the settings are the options over the built-in defaults: the
// registry file's white walls are not used, and the file is neither read nor written.
TEST_F(ProgramTest, InAGivenWindowItDrawsAtItsSizeFollowsResizesAndEndsOnTerm) {
  Xvfb server(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  const std::uint64_t window = server.MakeWindow(10, 10, 320, 200);
  const QImage expected = DefaultsSnapshot(320, 200, 4, kModuleOptions);
  std::filesystem::remove(settingsLock);
  const std::string stored = ReadFileBytes(settingsFile);
  const auto storedTime = std::filesystem::last_write_time(settingsFile);

  std::ostringstream id;
  id << "0x" << std::hex << window;
  std::vector<std::string> args = {"--window-id", id.str(), "--seed", "4", "--root"};
  args.insert(args.end(), kModuleOptions.begin(), kModuleOptions.end());
  auto saver = Run(args, server.Name());
  QImage shown = GrabWithDefaultWalls(server, window, expected);
  EXPECT_EQ(CountWalls(shown, QRect(0, 0, 320, 200)), 0) << "the registry file's walls are shown";
  // Keys are XScreenSaver's business.
  RunTool({"/usr/bin/xdotool", "mousemove", "100", "100", "key", "space", "click", "1"},
          server.Name())
      ->Wait();
  EXPECT_TRUE(saver->Running());

  server.ResizeWindow(window, 480, 300);
  EXPECT_TRUE(WaitFor([&] {
    shown = server.Grab(window);
    return test::CountPixels(shown, QRect(330, 210, 150, 90), kDefaultWall) > 100;
  })) << "no new maze over the grown window";

  saver->Signal(SIGTERM);
  const auto status = saver->Wait();
  ASSERT_TRUE(status) << "the saver did not end on SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
  EXPECT_EQ(ReadFileBytes(settingsFile), stored);
  EXPECT_EQ(std::filesystem::last_write_time(settingsFile), storedTime);
  EXPECT_FALSE(std::filesystem::exists(settingsLock)) << "the module took the file's lock";
}

TEST_F(ProgramTest, UnderRootItDrawsInXScreenSaversWindowAndEndsWhenItIsDestroyed) {
  Xvfb server(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  const std::uint64_t window = server.MakeWindow(0, 0, 200, 150);
  // XScreenSaver names its window in the environment.
  auto environment = Environment(server.Name());
  environment.push_back("XSCREENSAVER_WINDOW=" + std::to_string(window));
  // A configuration folder with nothing in it stays empty.
  const auto empty = folder.Path() / "empty";
  std::filesystem::create_directories(empty);
  for (auto& entry : environment) {
    if (entry.starts_with("XDG_CONFIG_HOME=")) entry = "XDG_CONFIG_HOME=" + empty.string();
  }
  std::vector<std::string> args = {HALVICK_MAZE_PROGRAM, "--root"};
  args.insert(args.end(), kModuleOptions.begin(), kModuleOptions.end());
  auto saver = std::make_unique<Process>(args, environment);
  EXPECT_TRUE(WaitFor([&] {
    return test::CountPixels(server.Grab(window), QRect(0, 0, 200, 150), kDefaultWall) > 100;
  }));
  server.RemoveWindow(window);
  const auto status = saver->Wait();
  ASSERT_TRUE(status) << "the saver did not end with its window";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0);
  EXPECT_TRUE(std::filesystem::is_empty(empty)) << "the module made its settings file";
}

TEST_F(ProgramTest, SnapshotsOfOneSeedAreTheSameWithoutAnyDisplay) {
  std::vector<std::string> pictures;
  for (const char* seed : {"12", "12", "13"}) {
    const auto path = folder.Path() / (std::to_string(pictures.size()) + ".png");
    auto process = Run({"--snapshot", path.string(), "--size", "300x200", "--seed", seed,
                        "--random-colors", "--min-hall-width", "4", "--max-hall-width", "9"});
    const auto status = process->Wait();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    pictures.push_back(ReadFileBytes(path));
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(pictures.back())).size(), QSize(300, 200));
  }
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0], pictures[2]);
}

// The fixture's four maze colours: the black background, the white walls and the built-in
// colours of the solver's two markers.
QRgb Rgb(Color color) { return qRgb(RedOf(color), GreenOf(color), BlueOf(color)); }
const std::set<QRgb> kMazeColors = {qRgb(0, 0, 0), kWall, Rgb(Settings{}.AheadColor),
                                    Rgb(Settings{}.BacktrackColor)};

// Pixels of the image in none of the maze's colours: a blend of two, as smooth scaling or a
// seam between cells leaves.
int StrayPixels(const QImage& image) {
  int stray = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      stray += kMazeColors.count(image.pixel(x, y) | 0xFF000000u) == 0;
  }
  return stray;
}

// The maze of a size drawn at a scale: the maze of the same size at scale 1, each pixel as
// many device pixels wide as it covers, in the same colour; at a whole-number scale exactly
// its enlargement.
TEST_F(ProgramTest, SnapshotsAtAScaleShowTheMazeOfTheirSizeAtTheScalesResolution) {
  const QImage one = Snapshot(320, 200, 5);
  ASSERT_GT(CountWalls(one, one.rect()), 1000);
  for (const double scale : {2.0, 3.0, 1.5, 1.25}) {
    std::ostringstream text;
    text << scale;
    SCOPED_TRACE("--scale " + text.str());
    const QImage scaled = Snapshot(320, 200, 5, {"--scale", text.str()});
    ASSERT_EQ(scaled.size(), QSize(static_cast<int>(320 * scale), static_cast<int>(200 * scale)));
    EXPECT_EQ(StrayPixels(scaled), 0);
    if (scale == std::floor(scale)) {
      const QImage enlarged =
          one.scaled(scaled.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
      EXPECT_EQ(scaled.convertToFormat(QImage::Format_RGB32),
                enlarged.convertToFormat(QImage::Format_RGB32));
    }
    // The device pixel at the middle of each pixel of the size has that pixel's colour.
    int differ = 0;
    for (int y = 0; y < one.height(); ++y) {
      for (int x = 0; x < one.width(); ++x) {
        const QRgb got =
            scaled.pixel(static_cast<int>((x + 0.5) * scale), static_cast<int>((y + 0.5) * scale));
        differ += (got | 0xFF000000u) != (one.pixel(x, y) | 0xFF000000u);
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

// A desktop at twice (or one and a half times) the resolution, by its Xft.dpi resource or by
// Qt's scale factor: "/S" covers the whole screen with the maze of the screen's logical size
// at the device's resolution, in the maze's colours alone.
TEST_F(ProgramTest, OnAScaledDesktopTheSaverCoversTheScreenAtItsResolution) {
  struct Case {
    const char* what;
    const char* resources;
    std::vector<std::string> environment;
    int width, height;  // the screen's device pixels: 640 x 400 logical ones
    const char* scale;
  };
  const Case cases[] = {
      {"Xft.dpi 192", "Xft.dpi: 192\n", {}, 1280, 800, "2"},
      {"QT_SCALE_FACTOR 2", "", {"QT_SCALE_FACTOR=2"}, 1280, 800, "2"},
      {"Xft.dpi 144", "Xft.dpi: 144\n", {}, 960, 600, "1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Xvfb server(c.width, c.height);
    ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
    if (*c.resources) {
      ASSERT_TRUE(server.MergeResources(c.resources));
    }
    const QImage expected = Snapshot(kScreenWidth, kScreenHeight, 9, {"--scale", c.scale});
    ASSERT_EQ(expected.size(), QSize(c.width, c.height));
    auto saver = Run({"/S", "--seed", "9"}, server.Name(), c.environment);
    QImage shown;
    EXPECT_TRUE(WaitFor([&] {
      shown = server.Grab();
      return MissingWalls(expected, shown) == 0;
    })) << MissingWalls(expected, shown)
        << " wall pixels missing";
    EXPECT_EQ(StrayPixels(shown), 0);
    RunTool({"/usr/bin/xdotool", "key", "space"}, server.Name())->Wait();
    const auto status = saver->Wait(5s);
    ASSERT_TRUE(status) << "the saver did not end after a key";
  }
}

// A window of its own on a desktop at twice the resolution: the window of 960 x 600 logical
// pixels shows the maze of that size at the device's resolution, to its far edges.
TEST_F(ProgramTest, OnAScaledDesktopAWindowOfItsOwnShowsItsMazeAtTheDevicesResolution) {
  Xvfb server(2560, 1600);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  ASSERT_TRUE(server.MergeResources("Xft.dpi: 192\n"));
  const QImage expected = Snapshot(960, 600, 3, {"--scale", "2"});
  auto saver = Run({"--window", "--seed", "3"}, server.Name());
  auto find = RunTool({"/usr/bin/xdotool", "search", "--sync", "--name", "Halvick Maze"},
                      server.Name(), {}, folder.Path() / "window-id");
  ASSERT_TRUE(find->Wait());
  std::uint64_t window = 0;
  std::istringstream(ReadFileBytes(folder.Path() / "window-id")) >> window;
  ASSERT_NE(window, 0u);
  QImage shown;
  EXPECT_TRUE(WaitFor([&] {
    shown = server.Grab(window);
    return shown.size() == expected.size() && MissingWalls(expected, shown) == 0;
  })) << shown.width()
      << " x " << shown.height() << ", " << MissingWalls(expected, shown) << " wall pixels missing";
  EXPECT_EQ(StrayPixels(shown), 0);
  RunTool({"/usr/bin/xdotool", "key", "--window", std::to_string(window), "q"}, server.Name())
      ->Wait();
  ASSERT_TRUE(saver->Wait()) << "q did not end the saver";
}

// XScreenSaver's window on a desktop at Xft.dpi 192: the window's device pixels show the maze
// of half its size at twice the resolution.
TEST_F(ProgramTest, OnAScaledDesktopXScreenSaversWindowShowsItsMazeAtTheDevicesResolution) {
  Xvfb server(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  ASSERT_TRUE(server.MergeResources("Xft.dpi: 192\n"));
  const std::uint64_t window = server.MakeWindow(0, 0, 640, 400);
  std::vector<std::string> options = kModuleOptions;
  options.insert(options.end(), {"--scale", "2"});
  const QImage expected = DefaultsSnapshot(320, 200, 4, options);
  std::vector<std::string> args = {"--window-id", std::to_string(window), "--seed", "4"};
  args.insert(args.end(), kModuleOptions.begin(), kModuleOptions.end());
  auto saver = Run(args, server.Name());
  GrabWithDefaultWalls(server, window, expected);
  saver->Signal(SIGTERM);
  ASSERT_TRUE(saver->Wait()) << "the saver did not end on SIGTERM";
}

TEST_F(ProgramTest, HelpAndUnknownOptionsExitWithTheirStatus) {
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"--help"}, 0}, {{"-help"}, 0}, {{"--frobnicate"}, 1}, {{"/P", "1234"}, 0}, {{"/x"}, 0}};
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(args.front());
    auto process = Run(args);
    const auto status = process->Wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), expected);
  }
}

}  // namespace
}  // namespace halvick::qt
