#pragma once

// The boxes of the trail markers, shared by the marker primitive, the full repaint and the
// solver walk so that all of them draw exactly the same pixels. Inline: the walk and the
// repaint draw one per step or cell.

#include <cstdint>

#include "display/surface.h"

namespace halvick::display {

// The marker boxes of one maze geometry. A box has the cross-section of its cell's inside
// square (3 pixels after the west and north wall lines to 2 before the east and south ones)
// and runs from the far edge of that square through side d: 3 pixels past a north or west
// wall line, 4 past a south or east one, so that it ends one unit inside the neighbour's
// square. 64-bit sums: no geometry can overflow them.
class MarkerBoxes {
 public:
  MarkerBoxes(std::int16_t marginX, std::int16_t marginY, std::int16_t hall) : hall_(hall) {
    // Per direction north, east, south, west: corner offset and extent relative to the hall.
    constexpr std::int32_t kX[4] = {3, 3, 3, -3};
    constexpr std::int32_t kY[4] = {-3, 3, 3, 3};
    constexpr std::int32_t kDX[4] = {-5, 1, -5, 1};
    constexpr std::int32_t kDY[4] = {1, -5, 1, -5};
    for (int d = 0; d < 4; ++d) {
      originX_[d] = std::int64_t{marginX} + kX[d];
      originY_[d] = std::int64_t{marginY} + kY[d];
      extentX_[d] = static_cast<float>(hall + kDX[d]);
      extentY_[d] = static_cast<float>(hall + kDY[d]);
    }
  }

  // The marker of cell (c, r) through side d, which must be 0 .. 3, on a surface or a raster.
  template <class Window>
  void Draw(Window& window, std::int64_t c, std::int64_t r, unsigned d, Color color) const {
    window.DrawBox(static_cast<float>(originX_[d] + hall_ * c),
                   static_cast<float>(originY_[d] + hall_ * r), extentX_[d], extentY_[d], color);
  }

 private:
  std::int64_t hall_;
  std::int64_t originX_[4];
  std::int64_t originY_[4];
  float extentX_[4];
  float extentY_[4];
};

}  // namespace halvick::display
