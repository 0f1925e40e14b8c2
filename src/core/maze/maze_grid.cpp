/*
 * Keeps a maze in flat, column-first arrays and moves a carving cursor over them. WallBorder has
 * to run before the ends are opened and a block is reserved, because it zeroes the cell words that
 * those steps then flag. Push, Move and Backtrack share the cursor and stackTop_, and Backtrack
 * can only return to cells that Push has stored.
 */
#include "maze/maze_grid.h"

#include "maze/zeroed_blocks.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace halvick {

namespace {

// The largest column or row count: the engine's cell coordinates are 16-bit.
constexpr std::int32_t kMaxCells = 32766;

template <typename T>
void Drop(std::vector<T>& v) {
  // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
  // capacity.
  std::vector<T>().swap(v);
}

}  // namespace

void MazeGrid::Release() {
  Drop(cells_);
  Drop(trail_);
  Drop(stack_);
  cols_ = 0;
  rows_ = 0;
  carveX_ = 0;
  carveY_ = 0;
  stackTop_ = 0;
  ends_ = {};
  imageCol_ = -1;
  imageRow_ = -1;
}

bool MazeGrid::Allocate(std::int32_t cols, std::int32_t rows, EngineYields* yields) {
  // Drop the previous maze first so that two mazes never have to fit in memory at once.
  Release();
  if (cols < 0 || rows < 0 || cols > kMaxCells || rows > kMaxCells) return false;
  try {
    // At the limit this is 32769 * 32769 = 1073807361 words, so every flat index still fits the
    // 32-bit stack entries.
    const std::size_t words =
        static_cast<std::size_t>(cols + 3) * static_cast<std::size_t>(rows + 3);
    const std::size_t entries =
        static_cast<std::size_t>(cols + 2) * static_cast<std::size_t>(rows + 2) + 1;
    if (!ZeroedBlocks(cells_, words, yields) || !ZeroedBlocks(trail_, words, yields) ||
        !ZeroedBlocks(stack_, entries, yields)) {
      Release();  // a stop or a restart came meanwhile
      return false;
    }
  } catch (const std::bad_alloc&) {
    Release();  // out of memory
    return false;
  } catch (const std::length_error&) {
    Release();  // more entries than a vector can hold, as on 32-bit targets
    return false;
  }
  // Set only once all three arrays exist, so until then Contains rejects every cell.
  cols_ = cols;
  rows_ = rows;
  return true;
}

void MazeGrid::WallBorder() {
  if (cols_ < 1 || rows_ < 1) return;
  // The spare columns and rows are never written.
  for (std::int32_t c = 0; c < cols_; ++c) {
    const auto first = static_cast<std::ptrdiff_t>(Index(c, 0));
    std::fill_n(cells_.begin() + first, rows_, 0);
    std::fill_n(trail_.begin() + first, rows_, 0);
  }
  // Walls are ORed in because a corner takes two: cell (0, 0) ends as 0x9000, north and west.
  for (std::int32_t c = 0; c < cols_; ++c) {
    cells_[Index(c, 0)] |= WallNorth;
    cells_[Index(c, rows_ - 1)] |= WallSouth;
  }
  for (std::int32_t r = 0; r < rows_; ++r) {
    cells_[Index(cols_ - 1, r)] |= WallEast;
    cells_[Index(0, r)] |= WallWest;
  }
}

void MazeGrid::OpenEntrance(std::int16_t x, std::int16_t y, Direction s) {
  if (!Contains(x, y) || s < 0 || s > 3) return;
  std::int32_t& word = CellGrid(x, y);
  // With s = 0 on corner (0, 0), 0x9000 becomes 0x1800: InNorth replaces WallNorth and the west
  // wall stays.
  word = (word | InFlag(s)) & ~WallFlag(s);
  ends_.EntranceX = x;
  ends_.EntranceY = y;
  ends_.EntranceSide = s;
  StartCarving(x, y);
}

void MazeGrid::OpenExit(std::int16_t x, std::int16_t y, Direction t) {
  if (!Contains(x, y) || t < 0 || t > 3) return;
  std::int32_t& word = CellGrid(x, y);
  word = (word | ExitCell | OutFlag(t)) & ~WallFlag(t);
  ends_.ExitX = x;
  ends_.ExitY = y;
  ends_.ExitSide = t;
}

void MazeGrid::ReserveBlock(std::int16_t col, std::int16_t row, std::int32_t blockW,
                            std::int32_t blockH) {
  if (!Contains(col, row) || blockW < 0 || blockH < 0 || !Contains(col + blockW, row + blockH)) {
    return;
  }
  imageCol_ = col;
  imageRow_ = row;
  // Both bounds are inclusive, so a blockW of 0 still reserves one column.
  for (std::int32_t i = 0; i <= blockW; ++i) {
    for (std::int32_t j = 0; j <= blockH; ++j) CellGrid(col + i, row + j) |= InNorth;
  }
}

void MazeGrid::ClearBlock() {
  imageCol_ = -1;
  imageRow_ = -1;
}

void MazeGrid::StartCarving(std::int16_t x, std::int16_t y) {
  if (!Contains(x, y)) return;
  carveX_ = x;
  carveY_ = y;
  stackTop_ = 0;
}

void MazeGrid::ResetCursor() {
  carveX_ = 0;
  carveY_ = 0;
  stackTop_ = 0;
}

void MazeGrid::Push() {
  if (stackTop_ < 0 || static_cast<std::size_t>(stackTop_) >= stack_.size()) return;
  stack_[static_cast<std::size_t>(stackTop_)] = static_cast<std::int32_t>(Index(carveX_, carveY_));
}

void MazeGrid::Move(Direction d) {
  if (d < 0 || d > 3 || !Contains(carveX_, carveY_) ||
      !Contains(carveX_ + kStepX[d], carveY_ + kStepY[d])) {
    return;
  }
  // Moving east from (2, 3) sets OutEast (0x0040) there and InWest (0x0100) on (3, 3), which marks
  // the new cell visited.
  CellGrid(carveX_, carveY_) |= OutFlag(d);
  carveX_ = static_cast<std::int16_t>(carveX_ + kStepX[d]);
  carveY_ = static_cast<std::int16_t>(carveY_ + kStepY[d]);
  CellGrid(carveX_, carveY_) |= InFlag(Opposite(d));
  // The new top entry is stale until the next Push writes the cursor there.
  ++stackTop_;
}

std::int32_t MazeGrid::Backtrack() {
  if (stack_.empty()) return stackTop_ = -1;
  --stackTop_;
  // Stepping back from entry 0 gives -1, yet entry 0 is still read, so the cursor rests on the
  // first cell of the path.
  const std::int32_t entry = stackTop_ >= 0 ? stackTop_ : 0;
  carveX_ = StackX(entry);
  carveY_ = StackY(entry);
  return stackTop_;
}

}  // namespace halvick
