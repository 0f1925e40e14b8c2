// RandomBelow and Pause at the edges of their ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine_fixture.h"

namespace halvick::test {
namespace {

const float kAlmostOne = std::nextafter(1.0f, 0.0f);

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
    f.maze.Pause(c.count);
    EXPECT_EQ(f.yielder.PauseYields, c.yields);
    EXPECT_EQ(f.yielder.StepYields, 0);
  }
}

// Grids that cannot be had leave no grid behind and skip the maze, instead of ending the
// program. A count beyond what a vector can index stands for both failures: it is refused
// before anything is allocated (on 32-bit targets the largest windows get there).
TEST(AllocateGridsTest, GridsThatCannotBeHadSkipTheMaze) {
  EngineFixture f;
  f.maze.MazeCols = 3;
  f.maze.MazeRows = 2;
  f.maze.AllocateGrids();
  ASSERT_FALSE(f.maze.MazeSkipped);
  EXPECT_EQ(f.maze.CellGrid.Size(), 6u * 5u);
  EXPECT_EQ(f.maze.WalkTry.size(), 5u * 4u + 1u);

  f.maze.MazeCols = 1'600'000'000;
  f.maze.MazeRows = 1'600'000'000;
  f.maze.AllocateGrids();
  EXPECT_TRUE(f.maze.MazeSkipped);
  EXPECT_EQ(f.maze.MazeCols, 0);
  EXPECT_EQ(f.maze.MazeRows, 0);
  EXPECT_EQ(f.maze.CellGrid.Size(), 0u);
  EXPECT_EQ(f.maze.TrailGrid.Size(), 0u);
  for (const auto* stack :
       {&f.maze.StackX, &f.maze.StackY, &f.maze.WalkX, &f.maze.WalkY, &f.maze.WalkTry}) {
    EXPECT_TRUE(stack->empty());
  }
}

}  // namespace
}  // namespace halvick::test
