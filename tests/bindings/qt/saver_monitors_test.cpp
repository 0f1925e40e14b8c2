// The real saver on several monitors (RandR monitors on one Xvfb screen, the first bound to
// the screen's output): each mode on monitors of equal and unequal sizes, three of them, and
// the primary right of the other; monitors removed, added and resized while it shows; input
// on any monitor ends it. Each monitor's picture is saved for a look.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QRect>
#include <csignal>
#include <filesystem>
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
using test::Process;
using test::WaitFor;
using test::Xvfb;

// Static colours, none of them the desktop's black.
constexpr QRgb kBack = 0xFF102040, kWall = 0xFFFFFFFF, kAhead = 0xFF00FF00, kBacktrack = 0xFFFF0000;
constexpr Color kBackColor = 0x402010, kWallColor = 0xFFFFFF, kAheadColor = 0x00FF00,
                kBacktrackColor = 0x0000FF;
constexpr int kSeed = 21;

std::string Text(const QRect& r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
         std::to_string(r.x()) + "+" + std::to_string(r.y());
}

// Pixels of the area that are none of the maze's colours: the desktop, or a blurred wall.
int ForeignPixels(const QImage& image, const QRect& area) {
  int foreign = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      foreign += pixel != kBack && pixel != kWall && pixel != kAhead && pixel != kBacktrack;
    }
  }
  return foreign;
}

class SaverMonitorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    regfile::RegistryFile file(folder.Path() / "halvick-maze" / "user.reg");
    const std::pair<const char*, std::string> values[] = {
        {"RandomColors", "False"},
        {"BackgroundColor", NumberText(std::int32_t{kBackColor})},
        {"WallColor", NumberText(std::int32_t{kWallColor})},
        {"AheadColor", NumberText(std::int32_t{kAheadColor})},
        {"BacktrackColor", NumberText(std::int32_t{kBacktrackColor})},
        {"MinHallWidth", "10"},
        {"MaxHallWidth", "11"}};
    for (const auto& [name, text] : values) {
      test::StoreText(file, kHkeyCurrentUser, std::string(kSettingsKey), name, text);
    }
    const auto runtime = folder.Path() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  }

  std::unique_ptr<Process> Run(std::vector<std::string> args, const std::string& display) {
    args.insert(args.begin(), HALVICK_MAZE_PROGRAM);
    std::vector<std::string> environment = {
        "HOME=" + folder.Path().string(), "XDG_CONFIG_HOME=" + folder.Path().string(),
        "XDG_RUNTIME_DIR=" + (folder.Path() / "runtime").string(), "QT_QPA_PLATFORM=xcb",
        "LSAN_OPTIONS=suppressions=" HALVICK_LSAN_SUPPRESSIONS};
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name))
        environment.push_back(std::string(name) + "=" + value);
    }
    auto process = std::make_unique<Process>(args, environment);
    EXPECT_TRUE(process->Started());
    return process;
  }
  bool Tool(std::vector<std::string> args, const Xvfb& server) {
    Process tool(args, {"DISPLAY=" + server.Name()}, -1, "/dev/null");
    const auto status = tool.Wait();
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }
  // The program's own maze at a size, as the saver shows it on the primary monitor.
  QImage Snapshot(QSize size) {
    const auto path = folder.Path() / ("snapshot-" + std::to_string(++snapshots) + ".png");
    auto process = Run({"--snapshot", path.string(), "--size",
                        std::to_string(size.width()) + "x" + std::to_string(size.height()),
                        "--seed", std::to_string(kSeed)},
                       "");
    const auto status = process->Wait();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
  }
  static void Save(const QImage& image, const std::string& name) {
    image.save(QString::fromStdString(
        (std::filesystem::path(HALVICK_SHOT_FOLDER) / (name + ".png")).string()));
  }
  // Ends the saver by the input on the monitor: a click there, or a key.
  void EndByInput(Process& saver, const Xvfb& server, const QRect& monitor, bool click) {
    const QPoint centre = monitor.center();
    server.MovePointer(centre.x(), centre.y());
    if (click) {
      EXPECT_TRUE(Tool({"/usr/bin/xdotool", "click", "1"}, server));
    } else {
      EXPECT_TRUE(server.Type("space"));
    }
    const auto status = saver.Wait(5s);
    ASSERT_TRUE(status) << "the saver did not end after input on the monitor at " << Text(monitor);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }

  test::TempFolder folder;
  int snapshots = 0;
};

struct ModeCase {
  const char* name;
  QSize screen;
  std::vector<QRect> monitors;  // the first the primary
  const char* mode;
  // What each monitor shows: a maze of its own, the background only, or its part of one
  // maze over their union.
  enum Shows { kOwnMaze, kBackground, kUnion };
  std::vector<Shows> shows;
};

TEST_F(SaverMonitorsTest, EachModeCoversEveryMonitorAsItSays) {
  using enum ModeCase::Shows;
  const QRect left(0, 0, 640, 400), right(640, 0, 640, 400);
  const QRect big(0, 0, 640, 480), small(640, 0, 400, 300);
  const ModeCase cases[] = {
      {"equal-every", {1280, 400}, {left, right}, "every", {kOwnMaze, kOwnMaze}},
      {"unequal-every", {1040, 480}, {big, small}, "every", {kOwnMaze, kOwnMaze}},
      {"three-every",
       {1200, 400},
       {{0, 0, 400, 400}, {400, 0, 400, 400}, {800, 0, 400, 400}},
       "every",
       {kOwnMaze, kOwnMaze, kOwnMaze}},
      {"primary-right-every", {1280, 400}, {right, left}, "every", {kOwnMaze, kOwnMaze}},
      {"equal-primary", {1280, 400}, {left, right}, "primary", {kOwnMaze, kBackground}},
      {"unequal-primary", {1040, 480}, {big, small}, "primary", {kOwnMaze, kBackground}},
      {"equal-across", {1280, 400}, {left, right}, "across", {kUnion, kUnion}},
      {"unequal-across", {1040, 480}, {big, small}, "across", {kOwnMaze, kOwnMaze}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Xvfb server(c.screen.width(), c.screen.height());
    ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
    ASSERT_TRUE(server.SetMonitors(c.monitors));
    const QRect primary = c.monitors.front();
    QRect all;
    for (const QRect& m : c.monitors) all |= m;
    const QImage own = Snapshot(primary.size());
    const QImage across = Snapshot(all.size());

    auto saver = Run({"/S", "--seed", std::to_string(kSeed), "--monitors", c.mode}, server.Name());
    std::string seen;
    QImage shown;
    const bool covered = WaitFor([&] {
      shown = server.Grab();
      seen.clear();
      bool good = true;
      for (std::size_t i = 0; i < c.monitors.size(); ++i) {
        const QRect& m = c.monitors[i];
        const QImage part = shown.copy(m);
        const int foreign = ForeignPixels(shown, m);
        const int walls = test::CountPixels(part, part.rect(), kWall);
        int missing = 0;
        if (c.shows[i] == kUnion) {
          missing = test::MissingPixels(across.copy(m.translated(-all.topLeft())), part, kWall);
        } else if (i == 0) {
          missing = test::MissingPixels(own, part, kWall);
        }
        const bool ok =
            foreign == 0 && missing == 0 && (c.shows[i] == kBackground ? walls == 0 : walls > 500);
        seen += "monitor " + Text(m) + ": " + std::to_string(foreign) + " foreign pixels, " +
                std::to_string(walls) + " wall pixels, " + std::to_string(missing) + " missing; ";
        good = good && ok;
      }
      return good;
    });
    EXPECT_TRUE(covered) << seen;
    for (std::size_t i = 0; i < c.monitors.size(); ++i) {
      Save(shown.copy(c.monitors[i]), std::string("monitors-") + c.name + "-" + std::to_string(i));
    }
    // Two monitors that each show a maze of their own show different ones.
    if (c.shows[0] == kOwnMaze && c.shows[1] == kOwnMaze &&
        c.monitors[0].size() == c.monitors[1].size()) {
      EXPECT_NE(shown.copy(c.monitors[0]), shown.copy(c.monitors[1]));
    }
    // Input on the last monitor ends them all: a click, or a key where the pointer is.
    EndByInput(*saver, server, c.monitors.back(), c.shows.back() != kBackground);
  }
}

TEST_F(SaverMonitorsTest, MonitorsRemovedAddedAndResizedWhileItShowsAreCovered) {
  Xvfb server(1280, 400);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  const QRect left(0, 0, 640, 400), right(640, 0, 640, 400);
  ASSERT_TRUE(server.SetMonitors({left, right}));
  auto saver = Run({"/S", "--seed", std::to_string(kSeed)}, server.Name());
  // Covered: no pixel of the monitor but the maze's colours, and walls drawn.
  const auto covered = [&](const QRect& monitor, std::string& seen) {
    const QImage shown = server.Grab();
    const int foreign = ForeignPixels(shown, monitor);
    const int walls = test::CountPixels(shown.copy(monitor), QRect({0, 0}, monitor.size()), kWall);
    // Laid out for this monitor's size: its border lies within it on every side.
    const bool bordered = test::BorderedByWalls(shown.copy(monitor), kWall);
    seen = Text(monitor) + ": " + std::to_string(foreign) + " foreign pixels, " +
           std::to_string(walls) + " wall pixels" + (bordered ? "" : ", no border on some side");
    return foreign == 0 && walls > 500 && bordered;
  };
  std::string seen;
  ASSERT_TRUE(WaitFor([&] { return covered(left, seen) && covered(right, seen); })) << seen;

  // The second monitor goes: its window goes with it, the first goes on.
  ASSERT_TRUE(Tool({"/usr/bin/xrandr", "--delmonitor", "halvick-1"}, server));
  EXPECT_TRUE(WaitFor(
      [&] { return ForeignPixels(server.Grab(), right) == right.width() * right.height(); }, 3s))
      << "the removed monitor's window stayed";
  EXPECT_TRUE(saver->Running());
  // A smaller one comes where it was, then it grows: covered within a second each time.
  const QRect added(640, 0, 400, 300), grown(640, 0, 640, 400);
  for (const QRect& monitor : {added, grown}) {
    SCOPED_TRACE(Text(monitor));
    if (monitor == grown) {
      ASSERT_TRUE(Tool({"/usr/bin/xrandr", "--delmonitor", "halvick-2"}, server));
    }
    ASSERT_TRUE(Tool({"/usr/bin/xrandr", "--setmonitor", "halvick-2",
                      std::to_string(monitor.width()) + "/169x" + std::to_string(monitor.height()) +
                          "/106+" + std::to_string(monitor.x()) + "+0",
                      "none"},
                     server));
    EXPECT_TRUE(WaitFor([&] { return covered(monitor, seen) && covered(left, seen); }, 1500ms))
        << seen;
    Save(server.Grab().copy(monitor), "monitors-added-" + Text(monitor));
    EXPECT_TRUE(saver->Running());
  }
  EndByInput(*saver, server, grown, true);
}

// As XScreenSaver runs it: a copy in a window over each monitor. Each shows a maze in its
// window; with the primary monitor only, the copy off the primary shows the background alone.
TEST_F(SaverMonitorsTest, XScreenSaversCopiesOnEachMonitorFollowTheSetting) {
  Xvfb server(1280, 400);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  const QRect left(0, 0, 640, 400), right(640, 0, 640, 400);
  // The primary on the right (the first made), so that the first window is not on it.
  ASSERT_TRUE(server.SetMonitors({right, left}));
  constexpr QRgb kDefaultWall = 0xFF606060;  // the built-in settings' grey walls
  for (const char* mode : {"every", "primary"}) {
    SCOPED_TRACE(mode);
    std::vector<std::uint64_t> windows;
    std::vector<std::unique_ptr<Process>> copies;
    for (const QRect& m : {left, right}) {
      windows.push_back(server.MakeWindow(m.x(), m.y(), m.width(), m.height()));
      copies.push_back(Run({"--window-id", std::to_string(windows.back()), "--static-colors",
                            "--monitors", mode, "--seed", std::to_string(kSeed)},
                           server.Name()));
    }
    const bool primaryOnly = std::string(mode) == "primary";
    std::string seen;
    const bool right_ = WaitFor([&] {
      seen.clear();
      bool good = true;
      for (std::size_t i = 0; i < windows.size(); ++i) {
        const QImage shown = server.Grab(windows[i]);
        const int walls = test::CountPixels(shown, shown.rect(), kDefaultWall);
        const int first =
            shown.isNull() ? -1 : test::CountPixels(shown, shown.rect(), shown.pixel(0, 0));
        const bool onPrimary = i == 1;
        const bool ok = (primaryOnly && !onPrimary)
                            ? walls == 0 && first == shown.width() * shown.height()
                            : walls > 500;
        seen += "window " + std::to_string(i) + ": " + std::to_string(walls) + " wall pixels, " +
                std::to_string(first) + " of its first pixel's colour; ";
        good = good && ok;
      }
      return good;
    });
    EXPECT_TRUE(right_) << seen;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      Save(server.Grab(windows[i]),
           std::string("monitors-module-") + mode + "-" + std::to_string(i));
      copies[i]->Signal(SIGTERM);
      EXPECT_TRUE(copies[i]->Wait()) << "a copy did not end on SIGTERM";
      server.RemoveWindow(windows[i]);
    }
  }
}

}  // namespace
}  // namespace halvick::qt
