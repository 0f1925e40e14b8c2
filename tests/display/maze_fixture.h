#pragma once

// Small hand-built mazes for the display tests: every cell starts with all four walls and
// passages are opened by hand, so a test states its maze as a list of passages.

#include <cstdint>
#include <string>
#include <vector>

#include "maze/maze.h"
#include "test_binding.h"

namespace halvick::test {

struct Passage {
  std::int16_t c, r;
  Direction d;  // the passage leads from (c, r) through side d
};

struct DisplayFixture {
  ScriptedUniform random;
  CountingYielder yielder;
  RecordingSurface surface;
  Maze maze{random, yielder};

  DisplayFixture() {
    maze.settings.WallColor = 0x111111;
    maze.settings.AheadColor = 0x00AA00;
    maze.settings.BacktrackColor = 0x0000BB;
    maze.settings.SolutionDelay = 0;
  }

  // Allocates cols x rows cells of the given hall width and margins, every cell walled.
  void Build(std::int32_t cols, std::int32_t rows, std::int16_t hall = 10,
             std::int16_t marginX = 10, std::int16_t marginY = 10) {
    maze.MazeCols = cols;
    maze.MazeRows = rows;
    maze.HallWidth = hall;
    maze.MarginX = marginX;
    maze.MarginY = marginY;
    maze.AllocateGrids();
    for (std::int32_t c = 0; c < cols; ++c) {
      for (std::int32_t r = 0; r < rows; ++r) {
        maze.CellGrid(c, r) = WallNorth | WallEast | WallSouth | WallWest;
      }
    }
  }

  void Open(const Passage& p) {
    const int dx[4] = {0, 1, 0, -1};
    const int dy[4] = {-1, 0, 1, 0};
    maze.CellGrid(p.c, p.r) &= ~WallFlag(p.d);
    maze.CellGrid(p.c + dx[p.d], p.r + dy[p.d]) &= ~WallFlag(Opposite(p.d));
  }
  void Open(const std::vector<Passage>& passages) {
    for (const Passage& p : passages) Open(p);
  }

  // Entrance and exit with their border openings, as grid preparation leaves them.
  void SetEnds(std::int16_t ex, std::int16_t ey, Direction es, std::int16_t xx, std::int16_t xy,
               Direction xs) {
    maze.EntranceX = ex;
    maze.EntranceY = ey;
    maze.EntranceSide = es;
    maze.ExitX = xx;
    maze.ExitY = xy;
    maze.ExitSide = xs;
    maze.CellGrid(ex, ey) &= ~WallFlag(es);
    maze.CellGrid(xx, xy) &= ~WallFlag(xs);
    maze.CellGrid(xx, xy) |= ExitCell;
  }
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
