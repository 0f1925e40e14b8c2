// The monitor setting over the monitors a system reports: which mazes the saver shows, in
// which order, over which monitors, and which monitors are covered instead.

#include "host/monitors.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvick::test {
namespace {

// Coordinates may be negative, as for a monitor left of the primary one. The defaults describe a
// secondary monitor at scale 1, so a case spells out only the flag or scale it depends on.
MonitorInfo At(int left, int top, int width, int height, bool primary = false, double scale = 1) {
  return {{left, top, width, height}, scale, primary};
}

// One maze the plan should hold. The numbers in monitors are positions in the case's own list,
// compared in order, and there must be at least one because the scale check reads the first.
struct Expected {
  DesktopRect place;
  std::vector<std::size_t> monitors;
};

TEST(MonitorsTest, PlansTheMazesOfEachMode) {
  using enum MonitorMode;
  struct Case {
    const char* what;
    MonitorMode mode;
    // Kept in the order the system reports them, which need not be the order of the mazes.
    std::vector<MonitorInfo> monitors;
    std::vector<Expected> mazes;
    // Positions of monitors that get no maze but are still covered. A monitor without area appears
    // neither here nor under a maze.
    std::vector<std::size_t> covered;
    bool canSpan = true;
  };
  // Mazes, and the monitors within one, are expected with the primary first, then by left edge,
  // then by top. In the square that gives 0, 2, 1, 3: monitor 2 at (0, 600) precedes monitor 1 at
  // (800, 0). One maze across needs a rectangle filled completely: 1920x1080 beside 1280x1024
  // leaves a strip 56 pixels high, so each monitor gets its own maze, as it does with a gap, an L
  // or differing scales.
  const Case cases[] = {
      {"one monitor, each mode",
       kEvery,
       {At(0, 0, 1920, 1080, true)},
       {{{0, 0, 1920, 1080}, {0}}},
       {}},
      {"one monitor across",
       kAcross,
       {At(0, 0, 1920, 1080, true)},
       {{{0, 0, 1920, 1080}, {0}}},
       {}},
      {"every: the primary first, listed second",
       kEvery,
       {At(0, 0, 1280, 1024), At(1280, 0, 1920, 1080, true)},
       {{{1280, 0, 1920, 1080}, {1}}, {{0, 0, 1280, 1024}, {0}}},
       {}},
      {"every: the others left to right, then top to bottom",
       kEvery,
       {At(3000, 0, 800, 600), At(0, 0, 1000, 800, true), At(1000, 600, 800, 600),
        At(1000, 0, 800, 600)},
       {{{0, 0, 1000, 800}, {1}},
        {{1000, 0, 800, 600}, {3}},
        {{1000, 600, 800, 600}, {2}},
        {{3000, 0, 800, 600}, {0}}},
       {}},
      {"every: no primary named, the first listed is",
       kEvery,
       {At(1920, 0, 1920, 1080), At(0, 0, 1920, 1080)},
       {{{1920, 0, 1920, 1080}, {0}}, {{0, 0, 1920, 1080}, {1}}},
       {}},
      {"every: a mirror shares the maze of what it shows",
       kEvery,
       {At(0, 0, 1920, 1080, true), At(0, 0, 1920, 1080), At(1920, 0, 1280, 1024)},
       {{{0, 0, 1920, 1080}, {0, 1}}, {{1920, 0, 1280, 1024}, {2}}},
       {}},
      {"every: a monitor without area is left out",
       kEvery,
       {At(0, 0, 0, 1080), At(0, 0, 1920, 1080, true)},
       {{{0, 0, 1920, 1080}, {1}}},
       {}},
      {"primary: the others covered",
       kPrimary,
       {At(-1280, 0, 1280, 1024), At(0, 0, 1920, 1080, true), At(1920, 0, 1920, 1080)},
       {{{0, 0, 1920, 1080}, {1}}},
       {0, 2}},
      {"across: two of a size side by side",
       kAcross,
       {At(0, 0, 1920, 1080, true), At(1920, 0, 1920, 1080)},
       {{{0, 0, 3840, 1080}, {0, 1}}},
       {}},
      {"across: the primary right of the other, at a negative origin",
       kAcross,
       {At(0, 0, 1920, 1080, true), At(-1920, 0, 1920, 1080)},
       {{{-1920, 0, 3840, 1080}, {0, 1}}},
       {}},
      {"across: four in a square",
       kAcross,
       {At(0, 0, 800, 600, true), At(800, 0, 800, 600), At(0, 600, 800, 600),
        At(800, 600, 800, 600)},
       {{{0, 0, 1600, 1200}, {0, 2, 1, 3}}},
       {}},
      {"across: unequal, a strip below the smaller one",
       kAcross,
       {At(0, 0, 1920, 1080, true), At(1920, 0, 1280, 1024)},
       {{{0, 0, 1920, 1080}, {0}}, {{1920, 0, 1280, 1024}, {1}}},
       {}},
      {"across: a gap between them",
       kAcross,
       {At(0, 0, 1920, 1080, true), At(2000, 0, 1920, 1080)},
       {{{0, 0, 1920, 1080}, {0}}, {{2000, 0, 1920, 1080}, {1}}},
       {}},
      {"across: three in an L",
       kAcross,
       {At(0, 0, 800, 600, true), At(800, 0, 800, 600), At(0, 600, 800, 600)},
       {{{0, 0, 800, 600}, {0}}, {{0, 600, 800, 600}, {2}}, {{800, 0, 800, 600}, {1}}},
       {}},
      {"across: two scales",
       kAcross,
       {At(0, 0, 1920, 1080, true), At(1920, 0, 1920, 1080, false, 2)},
       {{{0, 0, 1920, 1080}, {0}}, {{1920, 0, 1920, 1080}, {1}}},
       {}},
      {"across where one window cannot span monitors",
       kAcross,
       {At(0, 0, 1920, 1080, true), At(1920, 0, 1920, 1080)},
       {{{0, 0, 1920, 1080}, {0}}, {{1920, 0, 1920, 1080}, {1}}},
       {},
       false},
      {"no monitor", kEvery, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MonitorPlan plan = PlanMonitors(c.mode, c.monitors, c.canSpan);
    // Fatal on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(plan.Mazes.size(), c.mazes.size());
    for (std::size_t i = 0; i < c.mazes.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "maze " << i);
      const DesktopRect& got = plan.Mazes[i].Place;
      const DesktopRect& want = c.mazes[i].place;
      EXPECT_EQ(got, want) << got.Left << "," << got.Top << " " << got.Width << "x" << got.Height;
      EXPECT_EQ(plan.Mazes[i].Monitors, c.mazes[i].monitors);
      // A maze takes the scale of its first monitor: with two scales, the second maze must report
      // 2, from monitor 1.
      EXPECT_EQ(plan.Mazes[i].Scale, c.monitors[c.mazes[i].monitors[0]].Scale);
    }
    // Checked outside the loop, so it also holds for the case with no monitor, where the loop
    // never runs.
    EXPECT_EQ(plan.Covered, c.covered);
  }
}

}  // namespace
}  // namespace halvick::test
