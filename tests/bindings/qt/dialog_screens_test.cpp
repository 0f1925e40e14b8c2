// The real program's dialogs where users meet them: on screens of 640 x 480 and 800 x 600, on
// a desktop scaled to 2x, and on either of two monitors (RandR monitors on one Xvfb screen),
// each opening whole on the monitor with the pointer and its About box whole over it.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "xvfb_support.h"

namespace halvick::qt {
namespace {

using test::Process;
using test::WaitFor;
using test::Xvfb;

constexpr char kDialogTitle[] = "HalvickMaze Screen Saver Setup";
constexpr char kAboutTitle[] = "About Halvick Maze Screen Saver";

std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// Whether the window is centred on the rectangle within a logical pixel (scale device
// pixels) on each axis, or else lies against the edge of the area that it would have passed.
bool CentredOrAgainstEdges(const QRect& window, const QRect& over, const QRect& area, int scale) {
  const auto axis = [scale](int low, int high, int overLow, int overHigh, int areaLow,
                            int areaHigh) {
    return std::abs((low - overLow) - (overHigh - high)) <= scale || low == areaLow ||
           high == areaHigh;
  };
  return axis(window.left(), window.right(), over.left(), over.right(), area.left(),
              area.right()) &&
         axis(window.top(), window.bottom(), over.top(), over.bottom(), area.top(), area.bottom());
}

struct ScreenCase {
  const char* name;
  int width, height;
  std::vector<QRect> monitors;  // none: the screen is one monitor; else the first the primary
  std::vector<std::string> environment;
  std::string resources;
  QPoint pointer;
  QRect expectedMonitor;  // the monitor the dialogs open on, in device pixels
  int scale = 1;          // device pixels per logical pixel
};

TEST(DialogScreensTest, TheDialogsOpenWholeOnTheMonitorWithThePointer) {
  const QRect first(0, 0, 1024, 768), second(1024, 0, 800, 600);
  const QRect right(800, 0, 1024, 768), left(0, 168, 800, 600);
  const ScreenCase cases[] = {
      {"640x480", 640, 480, {}, {}, {}, {320, 240}, {0, 0, 640, 480}},
      {"800x600", 800, 600, {}, {}, {}, {10, 10}, {0, 0, 800, 600}},
      {"scale-factor-2", 1920, 1080, {}, {"QT_SCALE_FACTOR=2"}, {}, {960, 540},
       {0, 0, 1920, 1080}, 2},
      {"xft-dpi-192", 1920, 1080, {}, {}, "Xft.dpi: 192\n", {100, 100}, {0, 0, 1920, 1080}, 2},
      {"monitors-first", 1824, 768, {first, second}, {}, {}, {500, 400}, first},
      {"monitors-second", 1824, 768, {first, second}, {}, {}, {1400, 300}, second},
      {"monitors-primary-right", 1824, 768, {right, left}, {}, {}, {400, 500}, left},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Xvfb server(c.width, c.height);
    ASSERT_TRUE(server.Up());
    if (!c.monitors.empty()) {
      ASSERT_TRUE(server.SetMonitors(c.monitors));
    }
    if (!c.resources.empty()) {
      ASSERT_TRUE(server.MergeResources(c.resources));
    }
    server.MovePointer(c.pointer.x(), c.pointer.y());
    test::TempFolder folder;
    std::vector<std::string> environment = {
        "HOME=" + folder.Path().string(), "XDG_CONFIG_HOME=" + folder.Path().string(),
        "XDG_RUNTIME_DIR=" + folder.Path().string(), "QT_QPA_PLATFORM=xcb",
        "DISPLAY=" + server.Name(),
        "LSAN_OPTIONS=suppressions=" HALVICK_LSAN_SUPPRESSIONS};
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    Process program({HALVICK_MAZE_PROGRAM, "/C"}, environment);
    std::optional<QRect> dialog;
    ASSERT_TRUE(WaitFor([&] { return (dialog = server.WindowPlace(kDialogTitle)).has_value(); }));
    EXPECT_TRUE(c.expectedMonitor.contains(*dialog)) << Text(*dialog);
    EXPECT_TRUE(CentredOrAgainstEdges(*dialog, c.expectedMonitor, c.expectedMonitor, c.scale))
        << Text(*dialog);

    ASSERT_TRUE(server.Type("alt+u"));
    std::optional<QRect> about;
    ASSERT_TRUE(WaitFor([&] { return (about = server.WindowPlace(kAboutTitle)).has_value(); }));
    EXPECT_TRUE(c.expectedMonitor.contains(*about)) << Text(*about);
    EXPECT_TRUE(CentredOrAgainstEdges(*about, *dialog, c.expectedMonitor, c.scale)) << Text(*about);
    // The About box has drawn its texts: kept beside the test, to look at.
    QImage shot;
    WaitFor([&] {
      shot = server.Grab();
      const QImage box = shot.copy(*about);
      for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
          if (qGray(box.pixel(x, y)) < 64) return true;
        }
      }
      return !program.Running();
    });
    shot.save(QString("dialogs-%1.png").arg(c.name));

    ASSERT_TRUE(server.Type("Escape"));
    EXPECT_TRUE(WaitFor([&] { return !server.WindowPlace(kAboutTitle); }));
    EXPECT_TRUE(server.WindowPlace(kDialogTitle).has_value());  // the settings dialog goes on
  }
}

}  // namespace
}  // namespace halvick::qt
