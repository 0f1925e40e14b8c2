// Where the dialogs open: centred on the monitor the user looks at, whole in its work area.

#include "dialogs/window_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace halvick::test {
namespace {

std::string Text(const ScreenRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width) +
         "x" + std::to_string(r.Height);
}

// The settings dialog (362 x 330 with its frame) and the About box over it, on the desktops
// the dialogs meet: small screens, a scaled one, two monitors either way round, a task bar.
TEST(WindowPlaceTest, EachDialogOpensWholeOnTheMonitorTheUserLooksAt) {
  const std::vector<ScreenRect> small{{0, 0, 640, 480}};
  const std::vector<ScreenRect> svga{{0, 0, 800, 600}};
  const std::vector<ScreenRect> scaled{{0, 0, 960, 510}};  // 1920 x 1080 at 2x, less a panel
  const std::vector<ScreenRect> two{{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  const std::vector<ScreenRect> primaryRight{{0, 0, 1024, 768}, {-800, 168, 800, 600}};
  struct Case {
    const char* what;
    std::vector<ScreenRect> areas;
    std::optional<ScreenRect> owner;
    ScreenPoint pointer;
    std::int32_t width, height;
    ScreenRect configuration;  // where the settings dialog opens
    std::int32_t aboutWidth, aboutHeight;
    ScreenRect about;  // where its About box opens
  };
  const Case cases[] = {
      {"640 x 480", small, {}, {5, 5}, 362, 330, {139, 75, 362, 330}, 390, 200,
       {125, 140, 390, 200}},
      {"800 x 600", svga, {}, {700, 500}, 362, 330, {219, 135, 362, 330}, 390, 200,
       {205, 200, 390, 200}},
      {"a form taller than the screen starts at its top", small, {}, {0, 0}, 362, 520,
       {139, 0, 362, 520}, 700, 200, {0, 160, 700, 200}},
      {"2x, less a panel", scaled, {}, {10, 10}, 362, 330, {299, 90, 362, 330}, 390, 200,
       {285, 155, 390, 200}},
      {"the pointer on the second monitor", two, {}, {2500, 900}, 362, 330,
       {2379, 347, 362, 330}, 390, 200, {2365, 412, 390, 200}},
      {"an owner on the first monitor", two, ScreenRect{100, 100, 50, 50}, {2500, 900}, 362, 330,
       {779, 355, 362, 330}, 390, 200, {765, 420, 390, 200}},
      {"the pointer between and off all monitors: the nearest", two, {}, {5000, 10}, 362, 330,
       {2379, 347, 362, 330}, 390, 200, {2365, 412, 390, 200}},
      {"the primary on the right: negative origins", primaryRight, {}, {-400, 700}, 362, 330,
       {-581, 303, 362, 330}, 390, 200, {-595, 368, 390, 200}},
      {"no monitors known: centred, nowhere moved", {}, {}, {100, 100}, 362, 330,
       {-81, -65, 362, 330}, 390, 200, {-95, 0, 390, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenRect dialog = PlaceConfiguration(c.areas, c.owner, c.pointer, c.width, c.height);
    EXPECT_EQ(dialog, c.configuration) << Text(dialog);
    const ScreenRect about = PlaceAbout(c.areas, dialog, c.aboutWidth, c.aboutHeight);
    EXPECT_EQ(about, c.about) << Text(about);
  }
}

// A box that lies whole in the work area keeps its centred place; one that would pass an
// edge moves just inside it, on the monitor of the window it opens over.
TEST(WindowPlaceTest, AWindowNearAnEdgeMovesJustInsideItsMonitor) {
  const std::vector<ScreenRect> two{{0, 0, 1024, 738}, {1024, 0, 1024, 768}};
  struct Case {
    const char* what;
    ScreenRect over;
    ScreenRect expected;
  };
  const Case cases[] = {
      {"inside", {400, 300, 200, 100}, {350, 275, 300, 150}},
      {"past the task bar", {400, 650, 200, 100}, {350, 588, 300, 150}},
      {"past the left edge", {-50, 10, 100, 50}, {0, 0, 300, 150}},
      {"near the monitors' seam, on the first", {900, 300, 100, 100}, {724, 275, 300, 150}},
      {"near the seam, on the second", {1030, 300, 100, 100}, {1024, 275, 300, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenRect got = PlaceOver(two, c.over, 300, 150);
    EXPECT_EQ(got, c.expected) << Text(got);
  }
  EXPECT_EQ(MonitorAt(two, {1024, 0}), &two[1]);
  EXPECT_EQ(MonitorAt(two, {-3000, 700}), &two[0]);
  EXPECT_EQ(MonitorAt({}, {0, 0}), nullptr);
}

}  // namespace
}  // namespace halvick::test
