#pragma once

// The box of one trail marker, shared by the marker primitive and the full repaint so that
// both draw exactly the same pixels.

#include <cstdint>

#include "platform/surface.h"

namespace halvick::display {

// Draws the marker of the cell whose top-left corner is (x, y) with side h, reaching from the
// cell's inside square through side d into the neighbour. The inside square runs from 3 pixels
// after the west and north wall lines to 2 pixels before the east and south ones. Any d other
// than 0 .. 3 draws nothing. 64-bit arithmetic: no geometry can overflow it.
inline void DrawMarkerBox(Surface& window, std::int64_t x, std::int64_t y, std::int64_t h,
                          std::int64_t d, Color color) {
  const auto f = [](std::int64_t v) { return static_cast<float>(v); };
  switch (d) {
    case 0:  // north: from 3 above the north wall line down to the inside's far edge
      window.DrawBox(f(x + 3), f(y - 3), f(h - 5), f(h + 1), color);
      return;
    case 1:  // east: 4 past the east wall line
      window.DrawBox(f(x + 3), f(y + 3), f(h + 1), f(h - 5), color);
      return;
    case 2:  // south: 4 past the south wall line
      window.DrawBox(f(x + 3), f(y + 3), f(h - 5), f(h + 1), color);
      return;
    case 3:  // west: 3 past the west wall line
      window.DrawBox(f(x - 3), f(y + 3), f(h + 1), f(h - 5), color);
      return;
    default:
      return;
  }
}

}  // namespace halvick::display
