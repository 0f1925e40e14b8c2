#pragma once

// Small hand-built mazes for the display tests: a standalone grid, layout and solver walk,
// every cell starting with all four walls and passages opened by hand, so a test states its
// maze as a list of passages.

#include <cstdint>
#include <string>
#include <vector>

#include "display/draw_maze.h"
#include "display/solver_walk.h"
#include "maze/cell_word.h"
#include "maze/layout.h"
#include "maze/maze_grid.h"
#include "pacing/engine_yields.h"
#include "settings/settings.h"
#include "test_binding.h"

namespace halvick::test {

struct Passage {
  std::int16_t c, r;
  Direction d;  // the passage leads from (c, r) through side d
};

struct DisplayFixture {
  Settings settings;
  MazeLayout layout;
  MazeGrid grid;
  SolverWalk walk;
  CountingYielder yielder;
  EngineYields yields{yielder};
  RecordingSurface surface;

  DisplayFixture() {
    settings.WallColor = 0x111111;
    settings.AheadColor = 0x00AA00;
    settings.BacktrackColor = 0x0000BB;
    settings.SolutionDelay = 0;
  }

  // The geometry alone: hall width and margins.
  void Place(std::int16_t hall, std::int16_t marginX, std::int16_t marginY) {
    layout.HallWidth = hall;
    layout.MarginX = marginX;
    layout.MarginY = marginY;
  }

  // Lays out cols x rows cells of the given hall width and margins, with a grid and a path
  // for them (as long as the engine's), every cell walled.
  void Build(std::int32_t cols, std::int32_t rows, std::int16_t hall = 10,
             std::int16_t marginX = 10, std::int16_t marginY = 10) {
    Place(hall, marginX, marginY);
    layout.MazeCols = cols;
    layout.MazeRows = rows;
    grid.Allocate(cols, rows);
    walk.Allocate(static_cast<std::size_t>(cols + 2) * static_cast<std::size_t>(rows + 2) + 1);
    for (std::int32_t c = 0; c < cols; ++c) {
      for (std::int32_t r = 0; r < rows; ++r) {
        grid.CellGrid(c, r) = WallNorth | WallEast | WallSouth | WallWest;
      }
    }
  }

  void Open(const Passage& p) {
    grid.CellGrid(p.c, p.r) &= ~WallFlag(p.d);
    grid.CellGrid(p.c + kStepX[p.d], p.r + kStepY[p.d]) &= ~WallFlag(Opposite(p.d));
  }
  void Open(const std::vector<Passage>& passages) {
    for (const Passage& p : passages) Open(p);
  }

  // Entrance and exit with their border openings, as grid preparation leaves them.
  void SetEnds(std::int16_t ex, std::int16_t ey, Direction es, std::int16_t xx, std::int16_t xy,
               Direction xs) {
    grid.OpenEntrance(ex, ey, es);
    grid.OpenExit(xx, xy, xs);
  }

  void Draw() { DrawMaze({layout, grid, settings}, surface); }
  void Solve() { walk.SolveMaze(grid, layout, settings, yields, surface); }
};

// The DrawBox a marker from cell (c, r) through side d is expected to issue, from the box
// corners written out by hand: (x1, y1) to (x2, y2).
inline SurfaceCall Box(double x1, double y1, double x2, double y2, Color color) {
  return {SurfaceCall::Kind::DrawBox, {x1, y1, x2 - x1, y2 - y1, double(color)}, {}};
}
inline SurfaceCall Line(double x1, double y1, double x2, double y2, Color color) {
  return {SurfaceCall::Kind::DrawLine, {x1, y1, x2, y2, double(color)}, {}};
}

inline std::string Dump(const std::vector<SurfaceCall>& calls) {
  std::string out;
  for (const SurfaceCall& call : calls) out += "  " + ToString(call) + "\n";
  return out;
}

}  // namespace halvick::test
