#include <cstddef>
#include <cstdint>

#include "display/marker_box.h"
#include "maze/maze.h"

namespace halvick {

namespace {

// True when both grids were allocated for this maze size, so every maze cell can be read.
bool GridsHoldMaze(const WordGrid& cells, const WordGrid& trail, std::int32_t cols,
                   std::int32_t rows) {
  return cells.Columns() == cols + 3 && cells.Stride() == rows + 3 &&
         trail.Columns() == cells.Columns() && trail.Stride() == cells.Stride() &&
         cells.Size() != 0 && trail.Size() == cells.Size();
}

}  // namespace

void Maze::DrawMaze(Surface& window) const {
  const std::int32_t cols = MazeCols;
  const std::int32_t rows = MazeRows;
  if (cols > 0 && rows > 0 && GridsHoldMaze(CellGrid, TrailGrid, cols, rows)) {
    // Locals: the compiler cannot keep members in registers across the surface's calls.
    const Color wall = settings.WallColor;
    const Color ahead = settings.AheadColor;
    const Color backtrack = settings.BacktrackColor;
    const std::int64_t h = HallWidth;
    const display::MarkerBoxes boxes(MarginX, MarginY, HallWidth);
    const auto stride = static_cast<std::size_t>(CellGrid.Stride());
    const std::int32_t* cellColumn = CellGrid.Data();
    const std::int32_t* trailColumn = TrailGrid.Data();
    constexpr std::int32_t kWalls = WallNorth | WallSouth | WallEast | WallWest;

    // Column by column, each top to bottom: where markers overlap, the later one is on top.
    std::int64_t x = MarginX;
    for (std::int64_t c = 0; c < cols; ++c, x += h, cellColumn += stride, trailColumn += stride) {
      const float left = static_cast<float>(x);
      const float right = static_cast<float>(x + h);
      std::int64_t y = MarginY;
      for (std::int64_t r = 0; r < rows; ++r, y += h) {
        // The cell's last trail marker goes under its own walls.
        const std::int64_t v = trailColumn[r];
        if (v != 0) {
          const bool back = v < 2000;
          const std::int64_t d = v - (back ? BacktrackMarker : AheadMarker);
          if (d >= 0 && d <= 3) {
            boxes.Draw(window, c, r, static_cast<unsigned>(d), back ? backtrack : ahead);
          }
        }
        const std::int32_t word = cellColumn[r];
        if ((word & kWalls) == 0) continue;
        const float top = static_cast<float>(y);
        const float bottom = static_cast<float>(y + h);
        if (word & WallNorth) window.DrawLine(left, top, right, top, wall);
        if (word & WallSouth) window.DrawLine(left, bottom, right, bottom, wall);
        if (word & WallEast) window.DrawLine(right, top, right, bottom, wall);
        if (word & WallWest) window.DrawLine(left, top, left, bottom, wall);
      }
    }
  }
  // The end markers go over every wall line, each out through its opening.
  DrawPathMarker(window, EntranceX, EntranceY, EntranceSide, settings.AheadColor);
  DrawPathMarker(window, ExitX, ExitY, ExitSide, settings.AheadColor);
}

}  // namespace halvick
