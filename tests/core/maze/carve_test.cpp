// CarveMaze, ChooseDirection and Backtrack.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "pacing/engine_yields.h"
#include "test_values.h"

namespace halvick::test {
namespace {

struct MazeCase {
  std::int32_t cols, rows;
  std::int16_t hall;
  std::int16_t imageWidth, imageHeight;  // -1: no picture
  std::int32_t blockCols, blockRows;     // the block the picture needs
};

// One case prepared with the generator seeded by seed: laid out and prepared by the engine,
// or, for a single column or row, which the engine never lays out, in a standalone grid
// prepared the same way.
struct CarveFixture : EngineFixture {
  CarveFixture(const MazeCase& c, std::uint32_t seed, std::uint32_t stepInterval = 1)
      : EngineFixture(seed, stepInterval), standalone(c.cols < 2 || c.rows < 2) {
    if (standalone) {
      PrepareByHand(own, draws, c.cols, c.rows);
      return;
    }
    if (c.imageWidth > 0) {
      settings.ImageFiles[0] = "picture.bmp";
      settings.ImageCount = 1;
      window.Pictures["picture.bmp"] = {c.imageWidth, c.imageHeight};
    }
    LayOut(c.cols, c.rows, c.hall);
    maze.PrepareGrid(window);
  }

  const MazeGrid& Grid() const { return standalone ? own : maze.Grid(); }
  void Carve() {
    if (standalone) {
      own.CarveMaze(draws, yields);
    } else {
      maze.CarveMaze();
    }
  }

  bool standalone;
  MazeGrid own;
  RandomDraws draws{random};
  EngineYields yields{yielder};
};

Block BlockOf(const MazeGrid& grid, const MazeCase& c) {
  if (c.imageWidth < 1) return {};
  return {grid.ImageCol(), grid.ImageRow(), c.blockCols, c.blockRows};
}

const std::vector<MazeCase> kMazes = {
    {1, 1, 10, -1, -1, 0, 0},  {2, 1, 10, -1, -1, 0, 0},   {1, 4, 10, -1, -1, 0, 0},
    {2, 2, 10, -1, -1, 0, 0},  {2, 7, 10, -1, -1, 0, 0},   {7, 2, 10, -1, -1, 0, 0},
    {3, 3, 10, -1, -1, 0, 0},  {10, 10, 10, -1, -1, 0, 0}, {63, 47, 16, -1, -1, 0, 0},
    {9, 9, 10, 1, 1, 1, 1},    {20, 15, 10, 40, 30, 5, 4}, {63, 47, 10, 100, 80, 11, 9},
    {200, 3, 5, -1, -1, 0, 0},
};

TEST(CarveMazeTest, CarvesASpanningTreeOfTheOpenCells) {
  for (const MazeCase& c : kMazes) {
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
      SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows << ", picture " << c.imageWidth
                                      << " x " << c.imageHeight << ", seed " << seed);
      CarveFixture f(c, seed);
      ASSERT_EQ(f.Grid().Columns(), c.cols);
      ASSERT_EQ(f.Grid().Rows(), c.rows);
      if (c.imageWidth > 0) {
        ASSERT_GE(f.Grid().ImageCol(), 3);
      }
      f.Carve();

      const MazeReport report = CheckCarved(f.Grid(), BlockOf(f.Grid(), c));
      ASSERT_TRUE(report.Faults.empty()) << Join(report.Faults);
      EXPECT_EQ(report.OpenCells,
                std::int64_t{c.cols} * c.rows - std::int64_t{c.blockCols} * c.blockRows);
      // One yield per forward move and one per step back but the last.
      EXPECT_EQ(f.yielder.StepYields, 2 * (report.OpenCells - 1));
      EXPECT_EQ(f.yielder.PauseYields, 0);
      EXPECT_EQ(f.Grid().StackTop(), -1);
      EXPECT_EQ(f.Grid().CarveX(), f.Grid().Ends().EntranceX);
      EXPECT_EQ(f.Grid().CarveY(), f.Grid().Ends().EntranceY);
    }
  }
}

TEST(CarveMazeTest, TwoByOneGetsItsOnePassageWithoutADraw) {
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    CarveFixture f({2, 1, 10, -1, -1, 0, 0}, seed);
    const int prepared = f.random.Draws();
    f.Carve();
    EXPECT_EQ(f.random.Draws(), prepared);
    const bool eastward = f.Grid().CellGrid(0, 0) & OutEast;
    EXPECT_EQ(f.Grid().CellGrid(0, 0) & (OutEast | InEast), eastward ? OutEast : InEast);
    EXPECT_EQ(f.Grid().CellGrid(1, 0) & (OutWest | InWest), eastward ? InWest : OutWest);
    EXPECT_EQ(f.yielder.StepYields, 2);
  }
}

TEST(CarveMazeTest, OneCellReturnsAtOnce) {
  CarveFixture f({1, 1, 10, -1, -1, 0, 0}, 3);
  const int prepared = f.random.Draws();
  f.Carve();
  EXPECT_EQ(f.random.Draws(), prepared);
  EXPECT_EQ(f.yielder.StepYields, 0);
  EXPECT_EQ(f.Grid().StackTop(), -1);
}

// The carver as a plain loop of the grid's single steps, yielding at every step.
void CarveStepByStep(MazeGrid& grid, RandomDraws& draws, Yielder& yielder) {
  for (;;) {
    grid.Push();
    Direction d = grid.ChooseDirection(draws);
    while (d == -1) {
      if (grid.Backtrack() == -1) return;
      d = grid.ChooseDirection(draws);
      yielder.StepYield();
    }
    yielder.StepYield();
    grid.Move(d);
  }
}

// What a handler sees at each yield: the cursor, the stack top and the draws so far.
using Trace = std::vector<std::tuple<std::int32_t, std::int16_t, std::int16_t, int>>;

void RecordYields(CountingYielder& yielder, const MazeGrid& grid, const ScriptedUniform& random,
                  Trace& trace) {
  yielder.OnStepYield = [&grid, &random, &trace] {
    trace.emplace_back(grid.StackTop(), grid.CarveX(), grid.CarveY(), random.Draws());
  };
}

TEST(CarveMazeTest, MatchesChooseDirectionAndBacktrackStepByStep) {
  for (const MazeCase& c : kMazes) {
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows << ", seed " << seed);
      CarveFixture fast(c, seed);
      CarveFixture slow(c, seed);
      MazeGrid stepped = slow.Grid();
      Trace fastTrace, slowTrace;
      RecordYields(fast.yielder, fast.Grid(), fast.random, fastTrace);
      RecordYields(slow.yielder, stepped, slow.random, slowTrace);
      fast.Carve();
      CarveStepByStep(stepped, slow.draws, slow.yielder);

      EXPECT_EQ(fastTrace, slowTrace);
      EXPECT_EQ(fast.random.Draws(), slow.random.Draws());
      EXPECT_EQ(fast.Grid().StackTop(), stepped.StackTop());
      EXPECT_EQ(fast.Grid().CarveX(), stepped.CarveX());
      EXPECT_EQ(fast.Grid().CarveY(), stepped.CarveY());
      ASSERT_EQ(fast.Grid().Words(), stepped.Words());
      EXPECT_TRUE(std::equal(fast.Grid().CellData(), fast.Grid().CellData() + stepped.Words(),
                             stepped.CellData()));
    }
  }
}

// With a binding called once every N carving steps, the steps are counted through: the
// binding sees every N-th of the 2 * (cells - 1) steps of a maze, and the count goes on
// into the next maze.
TEST(CarveMazeTest, CallsTheBindingOnceEveryStepInterval) {
  const MazeCase c = {10, 10, 10, -1, -1, 0, 0};
  const std::int64_t steps = 2 * (10 * 10 - 1);
  for (std::uint32_t interval : {1u, 2u, 7u, 100u, 198u, 199u, 1000u}) {
    SCOPED_TRACE(testing::Message() << "interval " << interval);
    CarveFixture f(c, 1, interval);
    f.Carve();
    EXPECT_EQ(f.yielder.StepYields, steps / interval);
    ASSERT_EQ(f.Grid().StackTop(), -1);
    // A second maze with the same engine.
    f.LayOut(c.cols, c.rows, c.hall);
    f.maze.PrepareGrid(f.window);
    f.Carve();
    EXPECT_EQ(f.yielder.StepYields, 2 * steps / interval);
    const MazeReport report = CheckCarved(f.Grid());
    EXPECT_TRUE(report.Faults.empty()) << Join(report.Faults);
  }
}

// A stop requested inside a carving step's yield ends the carving there: the grid, the
// cursor and the draws stay as the handler saw them.
TEST(CarveMazeTest, AStopInAStepYieldEndsTheCarvingThere) {
  const MazeCase c = {10, 10, 10, -1, -1, 0, 0};
  struct Case {
    std::uint32_t interval;
    std::int64_t stopAt;  // the binding call whose handler requests the stop
  };
  const std::vector<Case> cases = {{1, 1}, {1, 57}, {1, 150}, {1, 198}, {7, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "interval " << k.interval << ", stop at call " << k.stopAt);
    CarveFixture f(c, 2, k.interval);
    MazeGrid seen;
    int drawsSeen = 0;
    f.yielder.OnStepYield = [&] {
      if (f.yielder.StepYields != k.stopAt) return;
      f.yielder.End();
      seen = f.maze.Grid();
      drawsSeen = f.random.Draws();
    };
    f.Carve();
    EXPECT_EQ(f.yielder.StepYields, k.stopAt);
    EXPECT_EQ(f.random.Draws(), drawsSeen);
    const MazeGrid& grid = f.maze.Grid();
    EXPECT_GE(grid.StackTop(), 0);
    EXPECT_EQ(grid.StackTop(), seen.StackTop());
    EXPECT_EQ(grid.CarveX(), seen.CarveX());
    EXPECT_EQ(grid.CarveY(), seen.CarveY());
    ASSERT_EQ(grid.Words(), seen.Words());
    EXPECT_TRUE(std::equal(grid.CellData(), grid.CellData() + grid.Words(), seen.CellData()));
  }
}

TEST(ChooseDirectionTest, WallsOffReachedNeighboursAndPicksAmongTheRest) {
  struct Case {
    const char* what;
    std::int32_t center;  // flags of the cursor's cell (1, 1) beforehand
    int visited;          // bit d set: the neighbour in direction d is already reached
    std::vector<float> script;
    Direction expected;
    int draws;
    int walled;  // bit d set: a wall on side d, flagged on both cells
  };
  const std::vector<Case> cases = {
      {"four open sides", 0, 0, {Pick(2, 4)}, 2, 1, 0},
      {"north reached", 0, 0b0001, {Pick(1, 3)}, 2, 1, 0b0001},
      {"east and west left", 0, 0b0101, {kAlmostOne}, 3, 1, 0b0101},
      {"one left, no draw", 0, 0b0111, {}, 3, 0, 0b0111},
      {"all reached", 0, 0b1111, {}, -1, 0, 0b1111},
      {"settled sides not looked across", WallNorth | OutEast | InSouth, 0b1111, {}, -1, 0, 0b1000},
      {"entered from the west", InWest, 0b1000, {Pick(1, 3)}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A hand-made neighbourhood of the cursor on (1, 1), in a standalone grid.
    ScriptedUniform random(c.script);
    RandomDraws draws(random);
    MazeGrid grid;
    ASSERT_TRUE(grid.Allocate(3, 3));
    grid.CellGrid(1, 1) = c.center;
    for (int d = 0; d < 4; ++d) {
      if (c.visited & (1 << d)) grid.CellGrid(1 + kStepX[d], 1 + kStepY[d]) = InFlag(d);
    }
    grid.StartCarving(1, 1);

    EXPECT_EQ(grid.ChooseDirection(draws), c.expected);
    EXPECT_EQ(random.Draws(), c.draws);
    std::int32_t center = c.center;
    for (int d = 0; d < 4; ++d) {
      const bool wall = c.walled & (1 << d);
      if (wall) center |= WallFlag(d);
      const std::int32_t neighbour =
          ((c.visited & (1 << d)) ? InFlag(d) : 0) | (wall ? WallFlag(Opposite(d)) : 0);
      EXPECT_EQ(grid.CellGrid(1 + kStepX[d], 1 + kStepY[d]), neighbour) << "neighbour " << d;
    }
    EXPECT_EQ(grid.CellGrid(1, 1), center);
  }
}

TEST(BacktrackTest, StepsBackAlongTheStackAndEndsOnTheEntrance) {
  // A path (0, 0), (1, 0), (1, 1) carved by hand in a standalone grid.
  MazeGrid grid;
  ASSERT_TRUE(grid.Allocate(3, 3));
  grid.StartCarving(0, 0);
  grid.Push();
  grid.Move(1);
  grid.Push();
  grid.Move(2);
  grid.Push();
  ASSERT_EQ(grid.StackTop(), 2);
  const std::vector<std::tuple<std::int32_t, std::int16_t, std::int16_t>> expected = {
      {1, 1, 0}, {0, 0, 0}, {-1, 0, 0}};
  for (const auto& [top, x, y] : expected) {
    EXPECT_EQ(grid.Backtrack(), top);
    EXPECT_EQ(grid.StackTop(), top);
    EXPECT_EQ(grid.CarveX(), x);
    EXPECT_EQ(grid.CarveY(), y);
  }
}

// A 3840 x 2160 window at hall width 1: 8.3 million cells, past every 16-bit index.
TEST(CarveMazeTest, CarvesAScreenSizedMazeAtHallWidthOne) {
  EngineFixture f;
  f.maze.SetScreenPixels(3840, 2160);
  f.settings.MinHallWidth = 1;
  f.settings.MaxHallWidth = 1;
  f.maze.LayoutMaze(f.window);
  ASSERT_EQ(f.maze.Layout().MazeCols, 3839);
  ASSERT_EQ(f.maze.Layout().MazeRows, 2159);
  f.maze.AllocateGrids();
  ASSERT_FALSE(f.maze.Layout().MazeSkipped);
  f.maze.PrepareGrid(f.window);
  f.yielder.StepYields = 0;  // the allocation's own yields are counted apart
  f.maze.CarveMaze();
  const MazeReport report = CheckCarved(f.maze.Grid());
  ASSERT_TRUE(report.Faults.empty()) << Join(report.Faults);
  EXPECT_EQ(report.OpenCells, 3839LL * 2159);
  EXPECT_EQ(f.yielder.StepYields, 2 * (report.OpenCells - 1));
}

}  // namespace
}  // namespace halvick::test
