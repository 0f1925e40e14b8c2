#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "maze/maze.h"

namespace halvick {

namespace {

// Column and row steps of the four moves, indexed by direction.
constexpr std::int32_t kStepX[4] = {0, 1, 0, -1};
constexpr std::int32_t kStepY[4] = {-1, 0, 1, 0};

bool InMaze(std::int32_t x, std::int32_t y, std::int32_t cols, std::int32_t rows) {
  return x >= 0 && x < cols && y >= 0 && y < rows;
}

}  // namespace

void Maze::SolveMaze(Surface& window) {
  const std::int32_t cols = MazeCols;
  const std::int32_t rows = MazeRows;
  // Nothing to walk without a maze whose grids and stacks are in place.
  if (cols < 1 || rows < 1 || CellGrid.Columns() != cols + 3 || CellGrid.Stride() != rows + 3 ||
      TrailGrid.Size() != CellGrid.Size() || WalkX.empty() || WalkX.size() != WalkY.size() ||
      WalkX.size() != WalkTry.size() || !InMaze(EntranceX, EntranceY, cols, rows) ||
      !InMaze(ExitX, ExitY, cols, rows)) {
    return;
  }

  std::int32_t* const cells = CellGrid.Data();
  const auto stride = static_cast<std::size_t>(CellGrid.Stride());
  const auto at = [cells, stride](std::int16_t x, std::int16_t y) -> std::int32_t& {
    return cells[static_cast<std::size_t>(x) * stride + static_cast<std::size_t>(y)];
  };

  // Close both openings so that the walk can leave neither end cell through the border.
  if (EntranceSide >= 0 && EntranceSide <= 3) at(EntranceX, EntranceY) |= WallFlag(EntranceSide);
  if (ExitSide >= 0 && ExitSide <= 3) at(ExitX, ExitY) |= WallFlag(ExitSide);

  std::int16_t* const walkX = WalkX.data();
  std::int16_t* const walkY = WalkY.data();
  std::int16_t* const walkTry = WalkTry.data();
  // Highest usable entry. A carved maze's path never gets there (the stacks hold more entries
  // than the maze has cells); only a model with a cycle in its passages could.
  const auto lastEntry = static_cast<std::int32_t>(std::min<std::size_t>(
      WalkX.size() - 1, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
  const float delay = settings.SolutionDelay;
  const Color backtrack = settings.BacktrackColor;

  walkX[0] = EntranceX;
  walkY[0] = EntranceY;
  walkTry[0] = -1;
  std::int32_t i = 0;
  for (;;) {
    Pause(delay);
    const std::int32_t d = ++walkTry[i];
    const std::int16_t x = walkX[i];
    const std::int16_t y = walkY[i];
    if (d >= 4) {
      // Every side tried: go back to the cell this one was entered from. Only a maze whose
      // entrance is also its exit can exhaust the entrance; then there is nowhere to go.
      if (i == 0) return;
      const auto back = static_cast<Direction>(Opposite(walkTry[i - 1]));
      DrawPathMarker(window, x, y, back, backtrack);
      TrailGrid(x, y) = BacktrackMarker + back;
      --i;
      const std::int16_t px = walkX[i];
      const std::int16_t py = walkY[i];
      const Direction tried = walkTry[i];
      DrawPathMarker(window, px, py, tried, backtrack);
      TrailGrid(px, py) = BacktrackMarker + tried;
      continue;
    }
    if (at(x, y) & WallFlag(d)) continue;
    if (i > 0 && d == Opposite(walkTry[i - 1])) continue;  // the side it came in through
    // A side without a wall on the maze's edge only exists in a damaged model: treat it as
    // walled rather than leave the grid.
    if (!InMaze(x + kStepX[d], y + kStepY[d], cols, rows)) continue;
    if (i == lastEntry) return;
    StepAhead(window, i);
    ++i;
    if (at(walkX[i], walkY[i]) & ExitCell) return;
  }
}

void Maze::StepAhead(Surface& window, std::int32_t i) {
  const auto k = static_cast<std::size_t>(i);
  const Direction d = WalkTry[k];
  const std::int16_t x = WalkX[k];
  const std::int16_t y = WalkY[k];
  DrawPathMarker(window, x, y, d, settings.AheadColor);
  TrailGrid(x, y) = AheadMarker + d;
  WalkTry[k + 1] = -1;
  if (d >= 0 && d <= 3) {
    WalkX[k + 1] = static_cast<std::int16_t>(x + kStepX[d]);
    WalkY[k + 1] = static_cast<std::int16_t>(y + kStepY[d]);
  }
}

}  // namespace halvick
