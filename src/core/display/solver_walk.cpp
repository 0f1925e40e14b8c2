#include "display/solver_walk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "display/marker_box.h"
#include "maze/zeroed_blocks.h"

namespace halvick {

namespace {

// The arrays of a walk, as plain pointers the compiler can keep in registers.
struct WalkArrays {
  std::int16_t* x;
  std::int16_t* y;
  std::int16_t* tried;
};

// One move forward from entry k through side d = tried[k]: the ahead marker, its record in
// the cell's trail word, and entry k + 1 on the neighbour. Entry k + 1 must exist. A side
// outside 0 .. 3 draws nothing and leaves the new entry's cell as it was.
inline void Advance(Surface& window, const display::MarkerBoxes& boxes, Color ahead,
                    const WalkArrays& walk, std::size_t k, std::int32_t d,
                    std::int32_t& trailWord) {
  const std::int16_t x = walk.x[k];
  const std::int16_t y = walk.y[k];
  const bool side = d >= 0 && d <= 3;
  if (side) boxes.Draw(window, x, y, static_cast<unsigned>(d), ahead);
  trailWord = AheadMarker + d;
  walk.tried[k + 1] = -1;
  if (side) {
    walk.x[k + 1] = static_cast<std::int16_t>(x + kStepX[d]);
    walk.y[k + 1] = static_cast<std::int16_t>(y + kStepY[d]);
  }
}

}  // namespace

bool SolverWalk::Allocate(std::size_t entries, EngineYields* yields) {
  Release();
  try {
    if (ZeroedBlocks(walkX_, entries, yields) && ZeroedBlocks(walkY_, entries, yields) &&
        ZeroedBlocks(walkTry_, entries, yields)) {
      return true;
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  Release();
  return false;
}

void SolverWalk::Release() {
  std::vector<std::int16_t>().swap(walkX_);
  std::vector<std::int16_t>().swap(walkY_);
  std::vector<std::int16_t>().swap(walkTry_);
}

void SolverWalk::SetEntry(std::size_t k, std::int16_t x, std::int16_t y, std::int16_t tried) {
  if (k >= Capacity()) return;
  walkX_[k] = x;
  walkY_[k] = y;
  walkTry_[k] = tried;
}

void SolverWalk::StepAhead(MazeGrid& grid, const MazeLayout& layout, const Settings& settings,
                           Surface& window, std::size_t i) {
  if (i + 1 >= Capacity() || !grid.Contains(walkX_[i], walkY_[i])) return;
  Advance(window, display::MarkerBoxes(layout.MarginX, layout.MarginY, layout.HallWidth),
          settings.AheadColor, {walkX_.data(), walkY_.data(), walkTry_.data()}, i, walkTry_[i],
          grid.TrailGrid(walkX_[i], walkY_[i]));
}

void SolverWalk::SolveMaze(MazeGrid& grid, const MazeLayout& layout, const Settings& settings,
                           EngineYields& yields, Surface& window) {
  const std::int32_t cols = grid.Columns();
  const std::int32_t rows = grid.Rows();
  const MazeEnds& ends = grid.Ends();
  // Nothing to walk without a maze whose ends lie in it and a path with room for every cell.
  if (Capacity() <= static_cast<std::size_t>(grid.Cells()) ||
      !grid.Contains(ends.EntranceX, ends.EntranceY) || !grid.Contains(ends.ExitX, ends.ExitY)) {
    return;
  }

  std::int32_t* const cells = grid.CellData();
  std::int32_t* const trail = grid.TrailData();
  const std::ptrdiff_t stride = grid.Stride();
  const auto at = [stride](std::int16_t x, std::int16_t y) { return x * stride + y; };

  // Close both openings so that the walk can leave neither end cell through the border.
  if (ends.EntranceSide >= 0 && ends.EntranceSide <= 3) {
    cells[at(ends.EntranceX, ends.EntranceY)] |= WallFlag(ends.EntranceSide);
  }
  if (ends.ExitSide >= 0 && ends.ExitSide <= 3) {
    cells[at(ends.ExitX, ends.ExitY)] |= WallFlag(ends.ExitSide);
  }

  const WalkArrays walk{walkX_.data(), walkY_.data(), walkTry_.data()};
  // Highest usable entry. A carved maze's path never gets there (the path has room for more
  // entries than the maze has cells); only a model with a cycle in its passages could.
  const auto lastEntry = static_cast<std::ptrdiff_t>(std::min<std::size_t>(
      Capacity() - 1, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
  // Nothing the walk calls changes these; locals keep them out of memory across the calls.
  const float delay = settings.SolutionDelay;
  const Color ahead = settings.AheadColor;
  const Color backtrack = settings.BacktrackColor;
  const display::MarkerBoxes boxes(layout.MarginX, layout.MarginY, layout.HallWidth);
  const std::ptrdiff_t step[4] = {-1, stride, 1, -stride};  // flat index of each neighbour
  constexpr std::int32_t kWall[4] = {WallNorth, WallEast, WallSouth, WallWest};

  walk.x[0] = ends.EntranceX;
  walk.y[0] = ends.EntranceY;
  walk.tried[0] = -1;
  // The current cell, entry i of the path: its WalkTry entry and its flat grid index.
  std::int16_t* tried = walk.tried;
  std::ptrdiff_t here = at(ends.EntranceX, ends.EntranceY);
  for (;;) {
    if (!yields.Pause(delay)) return;  // before every try; the end or a restart ends the walk
    // Unsigned: 0 .. 3 is a side to try, anything else means all four have been tried.
    const auto d = static_cast<std::uint32_t>(++*tried);
    if (d >= 4) {
      // Back up to the cell this one was entered from. Only a maze whose entrance is also its
      // exit can exhaust the entrance; then there is nowhere to go.
      if (tried == walk.tried) return;
      const std::ptrdiff_t k = tried - walk.tried;
      const auto entered = static_cast<unsigned>(tried[-1] ^ 2);  // opposite of the move in
      boxes.Draw(window, walk.x[k], walk.y[k], entered, backtrack);
      trail[here] = BacktrackMarker + static_cast<std::int32_t>(entered);
      --tried;
      const auto out = static_cast<unsigned>(*tried);
      here -= step[out];
      boxes.Draw(window, walk.x[k - 1], walk.y[k - 1], out, backtrack);
      trail[here] = BacktrackMarker + static_cast<std::int32_t>(out);
      yields.MarkerMoved();
      continue;
    }
    if (cells[here] & kWall[d]) continue;
    if (tried != walk.tried && d == static_cast<std::uint32_t>(tried[-1] ^ 2)) {
      continue;  // the side it came in through
    }

    const std::ptrdiff_t k = tried - walk.tried;
    // A side without a wall on the maze's edge exists only in a damaged model: it counts as
    // walled, so the walk never leaves the grid. A full path likewise means a cycle.
    if (static_cast<std::uint32_t>(walk.x[k] + kStepX[d]) >= static_cast<std::uint32_t>(cols) ||
        static_cast<std::uint32_t>(walk.y[k] + kStepY[d]) >= static_cast<std::uint32_t>(rows)) {
      continue;
    }
    if (k == lastEntry) return;
    // StepAhead(i), on the walk's locals.
    Advance(window, boxes, ahead, walk, static_cast<std::size_t>(k), static_cast<std::int32_t>(d),
            trail[here]);
    ++tried;
    here += step[d];
    yields.MarkerMoved();
    if (cells[here] & ExitCell) return;
  }
}

}  // namespace halvick
