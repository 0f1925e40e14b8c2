// Relayout: a new window size abandons the maze under way and starts a new one at once.

#include <gtest/gtest.h>

#include <vector>

#include "engine/maze.h"
#include "test_binding.h"

namespace halvick::test {
namespace {

struct RelayoutFixture {
  Settings settings;
  ScriptedUniform random{{}, 3};
  CountingYielder yielder;
  RecordingSurface window;
  Maze maze{settings, random, yielder};
  std::vector<std::int32_t> shownColumns;  // the grid's width at every refresh

  RelayoutFixture() {
    settings.RandomColors = false;
    settings.MinHallWidth = settings.MaxHallWidth = 10;
    maze.SetScreenPixels(80, 60);  // 7 x 5 cells
    window.OnPaint = [this] { shownColumns.push_back(maze.Grid().Columns()); };
  }
};

TEST(RelayoutTest, DuringThePauseTheNextMazeFollowsAtOnce) {
  RelayoutFixture f;
  f.yielder.OnPauseYield = [&f] {
    if (f.shownColumns.size() == 1 && f.yielder.PauseYields == 1000) f.maze.Relayout(120, 60);
    if (f.shownColumns.size() == 2) f.yielder.End();
  };
  f.maze.RunCycle(f.window);
  EXPECT_EQ(f.shownColumns, (std::vector<std::int32_t>{7, 11}));
  EXPECT_EQ(f.maze.Layout().ScreenPixelsX, 120);
  // The show pause was cut short, and no walk or rest came between the two mazes.
  EXPECT_EQ(f.yielder.PauseYields, 1001);
  EXPECT_EQ(f.yielder.StepYields, 2 * (7 * 5 - 1) + 2 * (11 * 5 - 1));
}

TEST(RelayoutTest, DuringCarvingTheHalfCarvedMazeIsNeverShown) {
  RelayoutFixture f;
  f.yielder.OnStepYield = [&f] {
    if (f.yielder.StepYields == 20) f.maze.Relayout(120, 60);
  };
  f.yielder.OnPauseYield = [&f] { f.yielder.End(); };
  f.maze.RunCycle(f.window);
  EXPECT_EQ(f.shownColumns, std::vector<std::int32_t>{11});
  EXPECT_EQ(f.yielder.StepYields, 20 + 2 * (11 * 5 - 1));
}

}  // namespace
}  // namespace halvick::test
