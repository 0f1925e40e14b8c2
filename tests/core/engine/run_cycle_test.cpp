// RunCycle: the phases in turn, and idling when no maze can be laid out. A test ends the
// cycle by requesting a stop from a yield or a surface call, as the binding's unload would.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "engine_fixture.h"

namespace halvick::test {
namespace {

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
  Settings settings;
  ScriptedUniform random{{}, 7};
  CountingYielder yielder;
  ProbeSurface window;
  Maze maze{settings, random, yielder};

  CycleFixture() {
    settings.RandomColors = false;
    settings.MinHallWidth = 10;
    settings.MaxHallWidth = 10;
    settings.SolutionDelay = 0;
    maze.SetScreenPixels(80, 60);  // 7 x 5 cells
  }

  // Runs the cycle until a handler ends the program.
  void Run() {
    maze.RunCycle(window);
    EXPECT_TRUE(yielder.Ended());
  }
};

TEST(RunCycleTest, RunsThePhasesInTurnUntilAStop) {
  CycleFixture f;
  // Each stretch of one phase, with the yields made in it.
  struct Stretch {
    std::int16_t phase;
    std::int64_t pauseYields = 0, stepYields = 0;
  };
  std::vector<Stretch> seen;
  // False once the stop is requested: at the start of the eleventh stretch.
  const auto note = [&f, &seen] {
    if (f.yielder.Ended()) return false;
    if (seen.empty() || seen.back().phase != f.maze.Phase()) {
      if (seen.size() == 10) {
        f.yielder.End();
        return false;
      }
      seen.push_back({f.maze.Phase()});
    }
    return true;
  };
  f.window.Probe = [&note] { note(); };
  f.yielder.OnPauseYield = [&] {
    if (note()) ++seen.back().pauseYields;
  };
  f.yielder.OnStepYield = [&] {
    if (note()) ++seen.back().stepYields;
  };
  std::vector<std::int16_t> paintedIn;
  f.window.OnPaint = [&f, &paintedIn, &seen] {
    paintedIn.push_back(f.maze.Phase());
    // The refresh comes first in its phase, before any yield of the pause that follows.
    EXPECT_TRUE(seen.empty() || seen.back().phase != 3) << "refresh after the pause began";
  };
  f.Run();
  EXPECT_EQ(f.maze.Phase(), kPhaseLayOut);  // the stop came in the third pass's layout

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
  f.settings.MinHallWidth = 8;
  f.settings.MaxHallWidth = 12;
  f.settings.RandomColors = true;
  std::vector<std::int16_t> halls;
  std::vector<Color> backgrounds;
  f.window.Probe = [&] {
    halls.push_back(f.maze.Layout().HallWidth);
    backgrounds.push_back(f.settings.BackgroundColor);
    if (halls.size() == 6) f.yielder.End();
  };
  // Every carved maze is sound when the walls are shown.
  int shown = 0;
  f.window.OnPaint = [&] {
    ++shown;
    const MazeReport report = CheckCarved(f.maze.Grid());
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
      {"fewer than two cells across", 15, 60, 10, 10},
      {"one column at hall-width bounds 0, raised to 1", 2, 60, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CycleFixture f;
    f.maze.SetScreenPixels(static_cast<std::int16_t>(c.width), static_cast<std::int16_t>(c.height));
    f.settings.MinHallWidth = static_cast<std::int16_t>(c.minHall);
    f.settings.MaxHallWidth = static_cast<std::int16_t>(c.maxHall);
    const int passes = 3;
    std::vector<std::int16_t> pausedIn;
    f.yielder.OnPauseYield = [&] {
      if (pausedIn.empty() || pausedIn.back() != f.maze.Phase()) {
        pausedIn.push_back(f.maze.Phase());
      }
      if (f.yielder.PauseYields == passes * 200001) f.yielder.End();
    };
    f.Run();
    EXPECT_EQ(f.yielder.PauseYields, passes * 200001);

    EXPECT_EQ(pausedIn, std::vector<std::int16_t>{3});  // one phase for all passes
    EXPECT_EQ(f.window.Calls,
              std::vector<SurfaceCall>(passes, SurfaceCall{SurfaceCall::Kind::Refresh, {}, {}}));
    EXPECT_EQ(f.yielder.StepYields, 0);
    EXPECT_EQ(f.random.Draws(), 0);
    EXPECT_EQ(f.maze.Grid().Words(), 0u);
    EXPECT_EQ(f.maze.Walk().Capacity(), 0u);
    EXPECT_TRUE(f.maze.Layout().MazeSkipped);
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
      grid = f.maze.Grid().CellData();
      cols = f.maze.Layout().MazeCols;
      rows = f.maze.Layout().MazeRows;
      // As if the settings changed under the saver: no two cells of that width fit.
      f.settings.MinHallWidth = 1000;
      f.settings.MaxHallWidth = 1000;
    } else {
      EXPECT_TRUE(f.maze.Layout().MazeSkipped);
      EXPECT_EQ(f.maze.Grid().CellData(), grid);
      EXPECT_EQ(f.maze.Layout().MazeCols, cols);
      EXPECT_EQ(f.maze.Layout().MazeRows, rows);
      if (paints == 3) f.yielder.End();
    }
  };
  f.Run();
  EXPECT_EQ(paints, 3);
  EXPECT_EQ(cols, 7);
  EXPECT_EQ(rows, 5);
}

// A stop requested inside a carving step's yield ends the cycle before the carving phase is
// over: no refresh, no pause.
TEST(RunCycleTest, AStopWhileCarvingEndsTheCycleAtOnce) {
  CycleFixture f;
  f.yielder.OnStepYield = [&] {
    if (f.yielder.StepYields == 10) f.yielder.End();
  };
  f.Run();
  EXPECT_EQ(f.maze.Phase(), kPhaseCarve);
  EXPECT_EQ(f.yielder.StepYields, 10);
  EXPECT_EQ(f.yielder.PauseYields, 0);
  EXPECT_GE(f.maze.Grid().StackTop(), 0);  // carving left unfinished
  for (const SurfaceCall& call : f.window.Calls) {
    EXPECT_NE(call.What, SurfaceCall::Kind::Refresh);
  }
}

// A stop inside any pause of the cycle leaves the phase where it was: the show pause, the
// solver's pause before a try and the rest pause before the next maze.
TEST(RunCycleTest, AStopInAPauseLeavesThePhaseWhereItWas) {
  const std::int16_t phases[] = {kPhaseShow, kPhaseSolve, kPhaseRest};
  for (const std::int16_t phase : phases) {
    SCOPED_TRACE(testing::Message() << "phase " << phase);
    CycleFixture f;
    std::int64_t yieldsInPhase = 0;
    f.yielder.OnPauseYield = [&] {
      if (f.maze.Phase() == phase && ++yieldsInPhase == 3) f.yielder.End();
    };
    f.Run();
    EXPECT_EQ(f.maze.Phase(), phase);
    EXPECT_EQ(yieldsInPhase, 3);  // the pause returned at the stop
  }
}

}  // namespace
}  // namespace halvick::test
