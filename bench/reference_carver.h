#pragma once

// A tight depth-first carver to measure the engine's carving against. It works on the same
// flag words in the same column-major grid with three spare columns and rows, records walls
// lazily, chooses among the unreached neighbours with the same RandomBelow rule and keeps an
// explicit stack, but it never yields and makes no virtual call except the random draw. Fed
// the same random sequence as the engine, it carves the very same maze.

#include <cstdint>
#include <vector>

#include "maze/maze_grid.h"
#include "maze/random_source.h"

namespace halvick::bench {

class ReferenceCarver {
 public:
  // Room for a path through every cell of a grid of the given size.
  ReferenceCarver(std::int32_t cols, std::int32_t rows);

  // Carves the prepared grid (outer walls, the two openings, picture cells marked visited)
  // from its entrance cell until every reachable cell is visited, drawing from random as the
  // engine draws from its source. Returns the number of forward moves. The grid's size must
  // be the carver's.
  std::int64_t Carve(MazeGrid& grid, RandomSource& random);

 private:
  std::vector<std::int32_t> stack_;  // flat indices of the cells of the current path
};

}  // namespace halvick::bench
