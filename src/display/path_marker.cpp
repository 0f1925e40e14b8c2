#include "display/marker_box.h"
#include "maze/maze.h"

namespace halvick {

void Maze::DrawPathMarker(Surface& window, std::int16_t c, std::int16_t r, Direction d,
                          Color color) const {
  if (d < 0 || d > 3) return;
  // 16-bit factors: every product and sum fits 32 bits.
  const std::int32_t h = HallWidth;
  const std::int32_t x = MarginX + h * c;
  const std::int32_t y = MarginY + h * r;
  display::DrawMarkerBox(window, x, y, h, d, color);
}

}  // namespace halvick
