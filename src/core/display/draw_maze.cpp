#include "display/draw_maze.h"

#include <cstddef>
#include <cstdint>

#include "display/marker_box.h"
#include "display/raster.h"

namespace halvick {

namespace {

// The cells' markers and walls, on the surface or straight into its raster: the same calls,
// with the walls' whole-number coordinates as floats for the surface and as they are for the
// raster.
template <class Window, class Coordinate>
void DrawCells(const MazeView& maze, Window& window) {
  const MazeLayout& layout = maze.Layout;
  const MazeGrid& grid = maze.Grid;
  const std::int32_t cols = grid.Columns();
  const std::int32_t rows = grid.Rows();
  // Locals: the compiler cannot keep members in registers across the surface's calls.
  const Color wall = maze.Colors.WallColor;
  const Color ahead = maze.Colors.AheadColor;
  const Color backtrack = maze.Colors.BacktrackColor;
  const display::MarkerBoxes boxes(layout.MarginX, layout.MarginY, layout.HallWidth);
  const std::int64_t h = layout.HallWidth;
  const auto stride = static_cast<std::size_t>(grid.Stride());
  const std::int32_t* cellColumn = grid.CellData();
  const std::int32_t* trailColumn = grid.TrailData();
  constexpr std::int32_t kWalls = WallNorth | WallSouth | WallEast | WallWest;

  // Column by column, each top to bottom: where markers overlap, the later one is on top.
  std::int64_t x = layout.MarginX;
  for (std::int64_t c = 0; c < cols; ++c, x += h, cellColumn += stride, trailColumn += stride) {
    const auto left = static_cast<Coordinate>(x);
    const auto right = static_cast<Coordinate>(x + h);
    std::int64_t y = layout.MarginY;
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
      const auto top = static_cast<Coordinate>(y);
      const auto bottom = static_cast<Coordinate>(y + h);
      if (word & WallNorth) window.DrawLine(left, top, right, top, wall);
      if (word & WallSouth) window.DrawLine(left, bottom, right, bottom, wall);
      if (word & WallEast) window.DrawLine(right, top, right, bottom, wall);
      if (word & WallWest) window.DrawLine(left, top, left, bottom, wall);
    }
  }
}

}  // namespace

void DrawMaze(const MazeView& maze, Surface& window) {
  if (Raster* raster = window.PixelRaster()) {
    DrawCells<Raster, std::int32_t>(maze, *raster);
  } else {
    DrawCells<Surface, float>(maze, window);
  }
  const MazeLayout& layout = maze.Layout;
  const MazeGrid& grid = maze.Grid;
  const Color ahead = maze.Colors.AheadColor;
  // The end markers go over every wall line, each out through its opening.
  const MazeEnds& ends = grid.Ends();
  DrawPathMarker(layout, window, ends.EntranceX, ends.EntranceY, ends.EntranceSide, ahead);
  DrawPathMarker(layout, window, ends.ExitX, ends.ExitY, ends.ExitSide, ahead);
}

void DrawPathMarker(const MazeLayout& layout, Surface& window, std::int16_t c, std::int16_t r,
                    Direction d, Color color) {
  if (d < 0 || d > 3) return;
  display::MarkerBoxes(layout.MarginX, layout.MarginY, layout.HallWidth)
      .Draw(window, c, r, static_cast<unsigned>(d), color);
}

}  // namespace halvick
