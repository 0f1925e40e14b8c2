#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/maze.h"
#include "maze_fixture.h"

namespace halvick::test {
namespace {

// An engine with the test binding, to build and walk mazes as the run cycle does.
struct EngineParts {
  explicit EngineParts(std::uint32_t seed) : random({}, seed) { settings.SolutionDelay = 0; }

  Settings settings;
  ScriptedUniform random;
  CountingYielder yielder;
  RecordingSurface surface;
  Maze maze{settings, random, yielder};
};

struct Geometry {
  int width, height;  // window in pixels
  std::int16_t minHall, maxHall;
  int pictureW, pictureH;  // 0: no picture listed
};

std::size_t Index(const MazeGrid& m, int c, int r) {
  return std::size_t(c) * std::size_t(m.Rows()) + std::size_t(r);
}

// The tree of passages read from the Wall flags alone: for every cell reachable from the
// entrance, the side through which it is entered on the way from the entrance (-1 there).
std::vector<int> ParentSides(const MazeGrid& m) {
  const auto index = [&](int c, int r) { return Index(m, c, r); };
  std::vector<int> parent(std::size_t(m.Columns()) * std::size_t(m.Rows()), -2);
  const MazeEnds& ends = m.Ends();
  std::deque<std::pair<int, int>> queue{{ends.EntranceX, ends.EntranceY}};
  parent[index(ends.EntranceX, ends.EntranceY)] = -1;
  while (!queue.empty()) {
    const auto [c, r] = queue.front();
    queue.pop_front();
    for (int d = 0; d < 4; ++d) {
      if (m.CellGrid(c, r) & WallFlag(d)) continue;
      const int nc = c + kStepX[d], nr = r + kStepY[d];
      if (nc < 0 || nr < 0 || nc >= m.Columns() || nr >= m.Rows()) continue;
      if (parent[index(nc, nr)] != -2) continue;
      parent[index(nc, nr)] = Opposite(d);
      queue.push_back({nc, nr});
    }
  }
  return parent;
}

// Builds many random mazes the way the run cycle does, walks each, and checks the walk
// against the maze read independently from its Wall flags.
TEST(SolveMaze, WalksEveryCarvedMazeFromTheEntranceToTheExit) {
  std::mt19937 pick(2024);
  std::vector<Geometry> geometries;
  for (int n = 0; n < 300; ++n) {
    const bool picture = n % 3 == 0;
    geometries.push_back({int(pick() % 280) + 20, int(pick() % 280) + 20,
                          std::int16_t(6 + pick() % 4), std::int16_t(10 + pick() % 8),
                          picture ? int(pick() % 90) + 1 : 0, picture ? int(pick() % 90) + 1 : 0});
  }
  // A few fine grids of many thousand cells.
  geometries.push_back({320, 180, 1, 1, 0, 0});
  geometries.push_back({240, 200, 2, 4, 40, 30});
  geometries.push_back({2, 300, 1, 1, 0, 0});

  int walked = 0, pictured = 0;
  std::int64_t backedOut = 0;
  for (std::size_t n = 0; n < geometries.size(); ++n) {
    const Geometry& g = geometries[n];
    SCOPED_TRACE(testing::Message() << "maze " << n << ": window " << g.width << "x" << g.height
                                    << ", hall " << g.minHall << ".." << g.maxHall << ", picture "
                                    << g.pictureW << "x" << g.pictureH);
    EngineParts f(std::uint32_t(n + 1));
    f.maze.SetScreenPixels(std::int16_t(g.width), std::int16_t(g.height));
    f.settings.MinHallWidth = g.minHall;
    f.settings.MaxHallWidth = g.maxHall;
    if (g.pictureW > 0) {
      f.settings.ImageFiles[0] = "picture.bmp";
      f.settings.ImageCount = 1;
      f.surface.Pictures["picture.bmp"] = {g.pictureW, g.pictureH};
    }
    f.maze.LayoutMaze(f.surface);
    if (f.maze.Layout().MazeSkipped) continue;
    f.maze.AllocateGrids();
    f.maze.PrepareGrid(f.surface);
    f.maze.CarveMaze();
    const MazeGrid& m = f.maze.Grid();
    const SolverWalk& walk = f.maze.Walk();
    const MazeEnds& ends = m.Ends();
    const std::vector<int> parent = ParentSides(m);  // openings still open: not followed
    f.surface.Calls.clear();
    f.yielder.PauseYields = 0;

    f.maze.SolveMaze(f.surface);
    ++walked;
    pictured += m.ImageCol() >= 0;

    // Openings closed.
    EXPECT_TRUE(m.CellGrid(ends.EntranceX, ends.EntranceY) & WallFlag(ends.EntranceSide));
    EXPECT_TRUE(m.CellGrid(ends.ExitX, ends.ExitY) & WallFlag(ends.ExitSide));

    // The path: from entry 0, each entry the neighbour of the one before through its WalkTry,
    // up to the exit; it must be the tree's path from the entrance to the exit.
    std::vector<std::pair<int, int>> path{{walk.WalkX(0), walk.WalkY(0)}};
    ASSERT_EQ(path[0], std::make_pair(int(ends.EntranceX), int(ends.EntranceY)));
    while (path.back() != std::make_pair(int(ends.ExitX), int(ends.ExitY))) {
      const std::size_t k = path.size() - 1;
      ASSERT_LT(k + 1, walk.Capacity());
      const int d = walk.WalkTry(k);
      ASSERT_TRUE(d >= 0 && d < 4) << "entry " << k;
      const std::pair<int, int> next{walk.WalkX(k + 1), walk.WalkY(k + 1)};
      ASSERT_EQ(next, std::make_pair(path.back().first + kStepX[d], path.back().second + kStepY[d]))
          << "entry " << k + 1;
      path.push_back(next);
    }
    std::vector<std::pair<int, int>> treePath{{ends.ExitX, ends.ExitY}};
    for (;;) {
      const auto [c, r] = treePath.back();
      const int side = parent[Index(m, c, r)];
      ASSERT_NE(side, -2) << "exit not reachable through passages";
      if (side == -1) break;
      treePath.push_back({c + kStepX[side], r + kStepY[side]});
    }
    const std::vector<std::pair<int, int>> expectedPath(treePath.rbegin(), treePath.rend());
    ASSERT_EQ(path, expectedPath);

    // The trail: ahead markers along the path toward the next cell, nothing from the exit,
    // and on every cell backed out of a backtrack marker toward the cell it was entered from.
    std::vector<bool> onPath(parent.size());
    for (const auto& [c, r] : path) onPath[Index(m, c, r)] = true;
    std::int64_t passes = 0, exhausted = 0;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
      EXPECT_EQ(m.TrailGrid(path[k].first, path[k].second), AheadMarker + walk.WalkTry(k));
      passes += walk.WalkTry(k) + 1;  // every side up to the one taken, once each
    }
    EXPECT_EQ(m.TrailGrid(ends.ExitX, ends.ExitY), 0);
    for (std::int32_t c = 0; c < m.Columns(); ++c) {
      for (std::int32_t r = 0; r < m.Rows(); ++r) {
        const std::size_t at = Index(m, c, r);
        const std::int32_t v = m.TrailGrid(c, r);
        if (onPath[at] || v == 0) continue;
        ++exhausted;
        ASSERT_GE(parent[at], 0) << "cell " << c << "," << r;
        EXPECT_EQ(v, BacktrackMarker + parent[at]) << "cell " << c << "," << r;
      }
    }
    backedOut += exhausted;
    // Four tries and a back-up for every cell backed out of; one box per move and two per
    // back-up; no pause after the exit is reached.
    EXPECT_EQ(f.yielder.PauseYields, passes + 5 * exhausted);
    const auto moves = std::int64_t(path.size()) - 1 + exhausted;
    EXPECT_EQ(std::int64_t(f.surface.Calls.size()), moves + 2 * exhausted);
    for (const SurfaceCall& call : f.surface.Calls) {
      ASSERT_EQ(call.What, SurfaceCall::Kind::DrawBox);
    }
  }
  // The mazes were of every kind the test means to cover.
  EXPECT_GT(walked, 290);
  EXPECT_GT(pictured, 20);
  EXPECT_GT(backedOut, 1000);
}

}  // namespace
}  // namespace halvick::test
