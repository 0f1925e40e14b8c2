// RunCycle: the phases in turn, and idling when no maze can be laid out. A test ends the
// endless cycle by throwing from a yield or a surface call, as the binding's unload would.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "engine_fixture.h"

namespace halvick::test {
namespace {

struct StopCycle {};

// A recording surface that also reports each call to a probe, so a test sees the phases
// that never yield (layout and preparation).
class ProbeSurface : public RecordingSurface {
 public:
  void SetBackColor(Color color) override {
    RecordingSurface::SetBackColor(color);
    if (Probe) Probe();
  }
  std::function<void()> Probe;
};

struct CycleFixture {
  ScriptedUniform random{{}, 7};
  CountingYielder yielder;
  ProbeSurface window;
  Maze maze{random, yielder};

  CycleFixture() {
    maze.settings.RandomColors = false;
    maze.settings.MinHallWidth = 10;
    maze.settings.MaxHallWidth = 10;
    maze.settings.SolutionDelay = 0;
    maze.ScreenPixelsX = 80;  // 7 x 5 cells
    maze.ScreenPixelsY = 60;
  }

  void Run() {
    try {
      maze.RunCycle(window);
    } catch (const StopCycle&) {
    }
  }
};

TEST(RunCycleTest, RunsThePhasesInTurnWithoutEnd) {
  CycleFixture f;
  f.maze.Phase = 4;  // the cycle starts at 1 whatever it was
  // Each stretch of one phase, with the yields made in it.
  struct Stretch {
    std::int16_t phase;
    std::int64_t pauseYields = 0, stepYields = 0;
  };
  std::vector<Stretch> seen;
  const auto note = [&f, &seen] {
    if (seen.empty() || seen.back().phase != f.maze.Phase) {
      if (seen.size() == 10) throw StopCycle{};
      seen.push_back({f.maze.Phase});
    }
  };
  f.window.Probe = note;
  f.yielder.OnPauseYield = [&] {
    note();
    ++seen.back().pauseYields;
  };
  f.yielder.OnStepYield = [&] {
    note();
    ++seen.back().stepYields;
  };
  std::vector<std::int16_t> paintedIn;
  f.window.OnPaint = [&f, &paintedIn, &seen] {
    paintedIn.push_back(f.maze.Phase);
    // The refresh comes first in its phase, before any yield of the pause that follows.
    EXPECT_TRUE(seen.empty() || seen.back().phase != 3) << "refresh after the pause began";
  };
  f.Run();

  std::vector<std::int16_t> phases;
  for (const Stretch& s : seen) phases.push_back(s.phase);
  EXPECT_EQ(phases, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
  EXPECT_EQ(paintedIn, (std::vector<std::int16_t>{3, 3}));
  for (std::size_t pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(testing::Message() << "pass " << pass);
    const Stretch* p = &seen[pass * 5];
    EXPECT_EQ(p[0].pauseYields + p[0].stepYields, 0);  // layout and preparation never yield
    EXPECT_EQ(p[1].stepYields, 2 * (7 * 5 - 1));       // carving
    EXPECT_EQ(p[1].pauseYields, 0);
    EXPECT_EQ(p[2].pauseYields, 200001);  // Pause 50000 after the walls are shown
    EXPECT_EQ(p[2].stepYields, 0);
    EXPECT_GE(p[3].pauseYields, 1);  // the solver's pause of 0 before each try
    EXPECT_EQ(p[3].stepYields, 0);
    EXPECT_EQ(p[4].pauseYields, 80001);  // Pause 20000 before the next maze
  }
}

TEST(RunCycleTest, EachPassLaysOutAFreshMaze) {
  CycleFixture f;
  f.maze.settings.MinHallWidth = 8;
  f.maze.settings.MaxHallWidth = 12;
  f.maze.settings.RandomColors = true;
  std::vector<std::int16_t> halls;
  std::vector<Color> backgrounds;
  f.window.Probe = [&] {
    halls.push_back(f.maze.HallWidth);
    backgrounds.push_back(f.maze.settings.BackgroundColor);
    if (halls.size() == 6) throw StopCycle{};
  };
  // Every carved maze is sound when the walls are shown.
  int shown = 0;
  f.window.OnPaint = [&] {
    ++shown;
    const MazeReport report = CheckCarved(f.maze);
    EXPECT_TRUE(report.Faults.empty()) << Join(report.Faults);
  };
  f.Run();
  EXPECT_EQ(shown, 5);
  for (std::int16_t h : halls) {
    EXPECT_GE(h, 8);
    EXPECT_LE(h, 11);
  }
  // Fresh draws for every maze: the hall width changes at least once over six passes, and
  // no two passes share a random background colour.
  EXPECT_GT(std::set<std::int16_t>(halls.begin(), halls.end()).size(), 1u);
  EXPECT_EQ(std::set<Color>(backgrounds.begin(), backgrounds.end()).size(), backgrounds.size());
}

// With no maze to lay out, each pass lays out, refreshes and pauses 50000, and nothing else.
TEST(RunCycleTest, IdlesWhileNoMazeCanBeLaidOut) {
  struct Case {
    const char* what;
    int width, height, minHall, maxHall;
  };
  const std::vector<Case> cases = {
      {"window without area", 0, 0, 10, 10},
      {"hall-width bounds below 1", 80, 60, -5, 30},
      {"fewer than two cells across", 15, 60, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CycleFixture f;
    f.maze.ScreenPixelsX = static_cast<std::int16_t>(c.width);
    f.maze.ScreenPixelsY = static_cast<std::int16_t>(c.height);
    f.maze.settings.MinHallWidth = static_cast<std::int16_t>(c.minHall);
    f.maze.settings.MaxHallWidth = static_cast<std::int16_t>(c.maxHall);
    const int passes = 3;
    std::vector<std::int16_t> pausedIn;
    f.yielder.OnPauseYield = [&] {
      if (pausedIn.empty() || pausedIn.back() != f.maze.Phase) pausedIn.push_back(f.maze.Phase);
      if (f.yielder.PauseYields == passes * 200001) throw StopCycle{};
    };
    f.Run();

    EXPECT_EQ(pausedIn, std::vector<std::int16_t>{3});  // one phase for all passes
    EXPECT_EQ(f.window.Calls,
              std::vector<SurfaceCall>(passes, SurfaceCall{SurfaceCall::Kind::Refresh, {}, {}}));
    EXPECT_EQ(f.yielder.StepYields, 0);
    EXPECT_EQ(f.random.Draws(), 0);
    EXPECT_EQ(f.maze.CellGrid.Size(), 0u);
    EXPECT_TRUE(f.maze.StackX.empty());
    EXPECT_TRUE(f.maze.MazeSkipped);
  }
}

// A layout that turns unusable mid-run keeps the last maze in place for the repaints.
TEST(RunCycleTest, AnUnusableLayoutKeepsTheLastMazeForRepaints) {
  CycleFixture f;
  int paints = 0;
  const std::int32_t* grid = nullptr;
  std::int32_t cols = 0, rows = 0;
  f.window.OnPaint = [&] {
    ++paints;
    if (paints == 1) {
      grid = f.maze.CellGrid.Data();
      cols = f.maze.MazeCols;
      rows = f.maze.MazeRows;
      f.maze.settings.MaxHallWidth = 0;  // as if the settings changed under the saver
    } else {
      EXPECT_TRUE(f.maze.MazeSkipped);
      EXPECT_EQ(f.maze.CellGrid.Data(), grid);
      EXPECT_EQ(f.maze.MazeCols, cols);
      EXPECT_EQ(f.maze.MazeRows, rows);
      if (paints == 3) throw StopCycle{};
    }
  };
  f.Run();
  EXPECT_EQ(paints, 3);
  EXPECT_EQ(cols, 7);
  EXPECT_EQ(rows, 5);
}

}  // namespace
}  // namespace halvick::test
