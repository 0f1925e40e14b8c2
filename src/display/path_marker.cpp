/*
 * Draws one trail marker, leaving out directions outside 0 .. 3, which would index past the
 * four-entry box tables.
 */
#include "display/marker_box.h"
#include "maze/maze.h"

namespace halvick {

void Maze::DrawPathMarker(Surface& window, std::int16_t c, std::int16_t r, Direction d,
                          Color color) const {
  if (d < 0 || d > 3) return;
  display::MarkerBoxes(MarginX, MarginY, HallWidth)
      .Draw(window, c, r, static_cast<unsigned>(d), color);
}

}  // namespace halvick
