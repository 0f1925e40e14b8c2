#pragma once

#include <cstdint>

namespace halvick {

// The window size and what LayoutMaze made of it for the current maze: the hall width, the
// grid size, the margins that centre the maze, and the picture loaded for it.
struct MazeLayout {
  std::int16_t ScreenPixelsX = 0;  // window size in pixels, measured on activation
  std::int16_t ScreenPixelsY = 0;
  std::int16_t HallWidth = 0;  // side of one cell in pixels
  std::int32_t MazeCols = 0;
  std::int32_t MazeRows = 0;
  std::int16_t MarginX = 0;  // pixel offset of the maze's left and top edges
  std::int16_t MarginY = 0;
  bool MazeSkipped = false;     // no maze can be laid out this cycle
  std::int16_t ImageWidth = 0;  // loaded picture size in pixels, -1 when none
  std::int16_t ImageHeight = 0;

  // The pixel corner of cell (c, r), wide enough for any cell of any layout.
  std::int64_t CellX(std::int64_t c) const { return MarginX + std::int64_t{HallWidth} * c; }
  std::int64_t CellY(std::int64_t r) const { return MarginY + std::int64_t{HallWidth} * r; }
};

}  // namespace halvick
