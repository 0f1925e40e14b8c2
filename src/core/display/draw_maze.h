#pragma once

#include <cstdint>

#include "maze/cell_word.h"
#include "maze/layout.h"
#include "maze/maze_grid.h"
#include "display/surface.h"
#include "settings/settings.h"

namespace halvick {

// What drawing reads of a maze, and never writes: the geometry, the cells with their walls,
// trail and ends, and the colours.
struct MazeView {
  const MazeLayout& Layout;
  const MazeGrid& Grid;
  const Settings& Colors;  // WallColor, AheadColor, BacktrackColor
};

// The whole maze: for every cell, column by column and each top to bottom, its trail marker
// and then its walls (north, south, east, west); then the entrance and exit markers, each out
// through its opening.
void DrawMaze(const MazeView& maze, Surface& window);

// The marker of cell (c, r) through side d (nothing for a side outside 0 .. 3): one box over
// the cell's inside that reaches into the neighbour through side d.
void DrawPathMarker(const MazeLayout& layout, Surface& window, std::int16_t c, std::int16_t r,
                    Direction d, Color color);

}  // namespace halvick
