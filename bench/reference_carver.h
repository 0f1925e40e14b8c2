#pragma once

// A tight depth-first carver to measure the engine's carving against. It works on the same
// flag words in the same column-major grid with three spare columns and rows, records walls
// lazily, chooses among the unreached neighbours with the same RandomBelow rule and keeps an
// explicit stack, but it never yields and makes no virtual call except the random draw. Fed
// the same random sequence as the engine, it carves the very same maze.

#include <cstdint>
#include <vector>

#include "maze/maze.h"
#include "platform/random_source.h"

namespace halvick::bench {

class ReferenceCarver {
 public:
  // Room for a path through every cell of a grid of the given size.
  ReferenceCarver(std::int32_t cols, std::int32_t rows);

  // Carves the prepared grid (outer walls, the two openings, picture cells marked visited)
  // from the entrance cell until every reachable cell is visited. Returns the number of
  // forward moves.
  std::int64_t Carve(WordGrid& grid, std::int16_t entranceX, std::int16_t entranceY,
                     RandomSource& random);

 private:
  std::vector<std::int32_t> stack_;  // flat indices of the cells of the current path
};

}  // namespace halvick::bench
