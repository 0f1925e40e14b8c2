// RandomBelow and Pause at the edges of their ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "display/solver_walk.h"
#include "engine_fixture.h"
#include "maze/maze_grid.h"
#include "test_values.h"

namespace halvick::test {
namespace {

TEST(RandomBelowTest, ZeroReturnsZeroWithoutADraw) {
  EngineFixture f;
  EXPECT_EQ(f.maze.RandomBelow(0), 0);
  EXPECT_EQ(f.random.Draws(), 0);
}

TEST(RandomBelowTest, MapsEachUniformOntoItsRange) {
  struct Case {
    std::int32_t n;
    float u;
    std::int32_t expected;
  };
  const std::vector<Case> cases = {
      {1, 0.0f, 0},
      {1, 0.5f, 0},
      {1, kAlmostOne, 0},
      {4, 0.0f, 0},
      {4, 0.2499f, 0},
      {4, 0.25f, 1},
      {4, 0.5f, 2},
      {4, 0.75f, 3},
      {4, kAlmostOne, 3},
      {255, kAlmostOne, 254},
      // A negative n gives n - 1 .. 0 and never n itself: floor lands on n only near 1.
      {-3, 0.0f, 0},
      {-3, 0.1f, -1},
      {-3, 0.5f, -2},
      {-3, 0.9f, -4},
      {-3, kAlmostOne, -4},
      // Near 2^31 the product u * n rounds to a whole number in double precision.
      {2147483647, kAlmostOne, 2147483519},
      {-2147483647, kAlmostOne, -2147483519},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << ", u " << c.u);
    EngineFixture f;
    f.random.Push(c.u);
    EXPECT_EQ(f.maze.RandomBelow(c.n), c.expected);
    EXPECT_EQ(f.random.Draws(), 1);
  }
}

TEST(PauseTest, YieldsOncePlusFourPerWholeCountRoundedUp) {
  struct Case {
    float count;
    std::int64_t yields;
  };
  const std::vector<Case> cases = {
      {0.0f, 1},
      {-0.0f, 1},
      {-3.5f, 1},
      {-std::numeric_limits<float>::infinity(), 1},
      {std::numeric_limits<float>::quiet_NaN(), 1},
      {std::numeric_limits<float>::denorm_min(), 5},
      {1.0f, 5},
      {2.5f, 13},
      {150.0f, 601},
      {50000.0f, 200001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count);
    EngineFixture f;
    EXPECT_TRUE(f.maze.Pause(c.count));
    EXPECT_EQ(f.yielder.PauseYields, c.yields);
    EXPECT_EQ(f.yielder.StepYields, 0);
  }
}

// The end of the program inside a yield ends the pause when that yield returns, and every later
// pause ends at its first yield.
TEST(PauseTest, TheEndEndsThePauseAtTheYieldItCameIn) {
  struct Case {
    float count;
    std::int64_t stopAt;  // the yield whose handler ends the program
  };
  const std::vector<Case> cases = {{0.0f, 1},     {50000.0f, 1}, {50000.0f, 2},
                                   {50000.0f, 5}, {50000.0f, 6}, {2.5f, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << ", stop at yield " << c.stopAt);
    EngineFixture f;
    f.yielder.OnPauseYield = [&] {
      if (f.yielder.PauseYields == c.stopAt) f.yielder.End();
    };
    EXPECT_FALSE(f.maze.Pause(c.count));
    EXPECT_EQ(f.yielder.PauseYields, c.stopAt);
    EXPECT_FALSE(f.maze.Pause(150.0f));
    EXPECT_EQ(f.yielder.PauseYields, c.stopAt + 1);
  }
}

TEST(AllocateGridsTest, AllocatesGridsAndPathsForTheLayout) {
  EngineFixture f;
  f.LayOut(3, 2);
  ASSERT_FALSE(f.maze.Layout().MazeSkipped);
  EXPECT_EQ(f.maze.Grid().Columns(), 3);
  EXPECT_EQ(f.maze.Grid().Rows(), 2);
  EXPECT_EQ(f.maze.Grid().Words(), 6u * 5u);
  EXPECT_EQ(f.maze.Walk().Capacity(), 5u * 4u + 1u);
}

// Grids that cannot be had leave nothing behind (AllocateGrids then skips the maze instead
// of ending the program). A count beyond the 16-bit coordinates, or beyond what a vector can
// index, stands for both failures: it is refused before anything is allocated.
TEST(AllocateGridsTest, GridsThatCannotBeHadLeaveNothingBehind) {
  MazeGrid grid;
  ASSERT_TRUE(grid.Allocate(3, 2));
  for (const auto& [cols, rows] :
       {std::pair{1'600'000'000, 1'600'000'000}, std::pair{32767, 2}, std::pair{2, -1}}) {
    SCOPED_TRACE(testing::Message() << cols << " x " << rows);
    EXPECT_FALSE(grid.Allocate(cols, rows));
    EXPECT_EQ(grid.Columns(), 0);
    EXPECT_EQ(grid.Rows(), 0);
    EXPECT_EQ(grid.Words(), 0u);
  }

  SolverWalk walk;
  ASSERT_TRUE(walk.Allocate(21));
  EXPECT_FALSE(walk.Allocate(std::numeric_limits<std::size_t>::max()));
  EXPECT_EQ(walk.Capacity(), 0u);
}

// Fresh memory is written in blocks with a step yield between them, so a handler can end the
// program while the grids of a large maze are made; a stop or a restart there leaves no grid,
// and nothing yields after it.
TEST(AllocateGridsTest, LargeGridsYieldBetweenBlocksAndAStopInOneLeavesNoGrid) {
  EngineFixture f;
  f.LayOut(1919, 1079, 1);
  ASSERT_FALSE(f.maze.Layout().MazeSkipped);
  const std::int64_t blocks = f.yielder.StepYields;
  EXPECT_GT(blocks, 10);
  EXPECT_EQ(f.maze.Walk().Capacity(), 1921u * 1081u + 1u);
  const std::int32_t* cells = f.maze.Grid().CellData();
  EXPECT_TRUE(std::all_of(cells, cells + f.maze.Grid().Words(),
                          [](std::int32_t word) { return word == 0; }));

  for (const bool restart : {false, true}) {
    for (const std::int64_t at : {std::int64_t{1}, blocks / 2, blocks}) {
      SCOPED_TRACE(testing::Message() << (restart ? "restart" : "stop") << " at yield " << at);
      EngineFixture g;
      g.LayOut(1919, 1079, 1);
      g.yielder.StepYields = 0;
      g.yielder.OnStepYield = [&] {
        if (g.yielder.StepYields != at) return;
        if (restart) {
          g.maze.Relayout(1920, 1080);
        } else {
          g.yielder.End();
        }
      };
      g.maze.AllocateGrids();
      EXPECT_EQ(g.yielder.StepYields, at);
      EXPECT_TRUE(g.maze.Layout().MazeSkipped);
      EXPECT_EQ(g.maze.Grid().Columns(), 0);
      EXPECT_EQ(g.maze.Grid().Words(), 0u);
      EXPECT_EQ(g.maze.Walk().Capacity(), 0u);
    }
  }
}

}  // namespace
}  // namespace halvick::test
