#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/surface.h"
#include "maze/layout.h"
#include "maze/maze_grid.h"
#include "pacing/engine_yields.h"
#include "settings/settings.h"

namespace halvick {

// The solver's path: entry k holds the column, the row and the direction last tried at step
// k of the walk (entry 0 is the entrance; -1 before the first try, 4 once all four sides have
// been tried).
class SolverWalk {
 public:
  // Room for entries path entries, all 0; false (and no room) when they cannot be had, or,
  // given the engine's yields, when the end or a restart comes in one of the yields between
  // blocks.
  bool Allocate(std::size_t entries, EngineYields* yields = nullptr);
  void Release();
  std::size_t Capacity() const { return walkX_.size(); }

  std::int16_t WalkX(std::size_t k) const { return walkX_[k]; }
  std::int16_t WalkY(std::size_t k) const { return walkY_[k]; }
  std::int16_t WalkTry(std::size_t k) const { return walkTry_[k]; }

  // The walk from the entrance of a carved grid to its exit: a pause of the settings'
  // SolutionDelay before every try, an ahead marker for every move forward and backtrack
  // markers for every retreat, each recorded in the grid's TrailGrid. Closes both openings
  // first. Returns at the exit, when the work is interrupted, or (on a maze whose entrance is its
  // exit) once the entrance is exhausted. Does nothing unless the ends lie in the grid and
  // the path has room for every cell.
  void SolveMaze(MazeGrid& grid, const MazeLayout& layout, const Settings& settings,
                 EngineYields& yields, Surface& window);

  // One move forward from entry i, which must exist with entry i + 1: the ahead marker
  // through side WalkTry(i), its record in the trail, and entry i + 1 on the neighbour.
  void StepAhead(MazeGrid& grid, const MazeLayout& layout, const Settings& settings,
                 Surface& window, std::size_t i);

  // Sets entry k, for building a path by hand.
  void SetEntry(std::size_t k, std::int16_t x, std::int16_t y, std::int16_t tried);

 private:
  std::vector<std::int16_t> walkX_;
  std::vector<std::int16_t> walkY_;
  std::vector<std::int16_t> walkTry_;
};

}  // namespace halvick
