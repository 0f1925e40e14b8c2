#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "maze/cell_word.h"
#include "maze/random_draws.h"
#include "pacing/engine_yields.h"

namespace halvick {

// The entrance and exit cells, each with the border side of its opening.
struct MazeEnds {
  std::int16_t EntranceX = 0;
  std::int16_t EntranceY = 0;
  Direction EntranceSide = 0;
  std::int16_t ExitX = 0;
  std::int16_t ExitY = 0;
  Direction ExitSide = 0;
};

// One maze's cells: the cell words (CellGrid) and the solver's trail markers (TrailGrid),
// both column first with three spare columns and rows beyond the maze that stay 0, with the
// carving cursor and its stack, the two ends and the picture block. The type owns its size:
// both grids and the stack always hold Columns() x Rows() cells, and every operation keeps
// to them, so no caller needs to check that a grid fits a geometry.
class MazeGrid {
 public:
  // Fresh grids and stack for cols x rows cells (each 0 .. 32766), all 0, the cursor on
  // (0, 0) and no picture block. When they cannot be had (out of memory, more entries than
  // the target can index, a size out of range), leaves an empty grid and returns false.
  // Given the engine's yields, large grids are filled in blocks with step yields between
  // them, and the end or a restart in one of those also leaves an empty grid and returns
  // false.
  bool Allocate(std::int32_t cols, std::int32_t rows, EngineYields* yields = nullptr);
  // Drops everything: an empty grid of 0 x 0 cells.
  void Release();

  std::int32_t Columns() const { return cols_; }
  std::int32_t Rows() const { return rows_; }
  std::int64_t Cells() const { return std::int64_t{cols_} * rows_; }
  bool Contains(std::int32_t c, std::int32_t r) const {
    return c >= 0 && c < cols_ && r >= 0 && r < rows_;
  }

  // The cell word and the trail word of (c, r); c in 0 .. Columns() + 2, r in 0 .. Rows() + 2.
  std::int32_t& CellGrid(std::int32_t c, std::int32_t r) { return cells_[Index(c, r)]; }
  std::int32_t CellGrid(std::int32_t c, std::int32_t r) const { return cells_[Index(c, r)]; }
  std::int32_t& TrailGrid(std::int32_t c, std::int32_t r) { return trail_[Index(c, r)]; }
  std::int32_t TrailGrid(std::int32_t c, std::int32_t r) const { return trail_[Index(c, r)]; }

  // The flat arrays for loops over many cells: element (c, r) lies at c * Stride() + r.
  std::int32_t Stride() const { return rows_ + 3; }
  std::int32_t* CellData() { return cells_.data(); }
  const std::int32_t* CellData() const { return cells_.data(); }
  std::int32_t* TrailData() { return trail_.data(); }
  const std::int32_t* TrailData() const { return trail_.data(); }
  std::size_t Words() const { return cells_.size(); }  // per grid, spare cells included

  // --- Preparation ---
  // Clears the maze cells of both grids and walls the outer border.
  void WallBorder();
  // Opens the entrance on cell (x, y) through border side s: it is visited from the start
  // (the In flag of s, no wall there), and the carving cursor starts on it.
  void OpenEntrance(std::int16_t x, std::int16_t y, Direction s);
  // Opens the exit on cell (x, y) through border side t: ExitCell and the Out flag of t, so
  // that the carver never looks through the opening, and no wall there.
  void OpenExit(std::int16_t x, std::int16_t y, Direction t);
  const MazeEnds& Ends() const { return ends_; }

  // Reserves the picture block of (blockW + 1) x (blockH + 1) cells from (col, row): InNorth
  // on every cell marks it visited, so the carver never enters it. The block must lie inside
  // the maze.
  void ReserveBlock(std::int16_t col, std::int16_t row, std::int32_t blockW, std::int32_t blockH);
  // No picture block (ImageCol and ImageRow -1); reserved cells are not touched.
  void ClearBlock();
  std::int16_t ImageCol() const { return imageCol_; }
  std::int16_t ImageRow() const { return imageRow_; }

  // --- Carving ---
  // Puts the cursor on cell (x, y), which must lie in the maze, with StackTop 0.
  void StartCarving(std::int16_t x, std::int16_t y);
  // The cursor's start values: (0, 0) with StackTop 0.
  void ResetCursor();
  // Carves the maze from the cursor: a depth-first search that yields once per step, until
  // every cell it can reach is visited (StackTop -1, the cursor back on the entrance) or the
  // program ends or a restart is requested. Does nothing when the cursor is not on a maze cell.
  void CarveMaze(RandomDraws& draws, EngineYields& yields);
  // The carver's steps one by one, as CarveMaze takes them. Push stores the cursor in the
  // stack at StackTop; ChooseDirection settles the cursor cell's sides and picks a side to
  // carve through, -1 when none is left; Move carves through side d, which must lead to a
  // maze cell, and pushes nothing; Backtrack steps back along the stack and returns the new
  // StackTop, -1 (on the entrance) when the stack is exhausted.
  void Push();
  Direction ChooseDirection(RandomDraws& draws);
  void Move(Direction d);
  std::int32_t Backtrack();

  std::int16_t CarveX() const { return carveX_; }
  std::int16_t CarveY() const { return carveY_; }
  std::int32_t StackTop() const { return stackTop_; }
  // The column and row of entry k of the carving stack.
  std::int16_t StackX(std::int32_t k) const {
    return static_cast<std::int16_t>(stack_[static_cast<std::size_t>(k)] / Stride());
  }
  std::int16_t StackY(std::int32_t k) const {
    return static_cast<std::int16_t>(stack_[static_cast<std::size_t>(k)] % Stride());
  }

 private:
  std::size_t Index(std::int32_t c, std::int32_t r) const {
    return static_cast<std::size_t>(c) * static_cast<std::size_t>(rows_ + 3) +
           static_cast<std::size_t>(r);
  }

  std::int32_t cols_ = 0;
  std::int32_t rows_ = 0;
  std::vector<std::int32_t> cells_;
  std::vector<std::int32_t> trail_;  // 0, BacktrackMarker + d or AheadMarker + d
  // The carving path, entry 0 the entrance: each cell as its flat index, which takes the
  // room of a column and a row and spares the carving loop the arithmetic.
  std::vector<std::int32_t> stack_;
  std::int16_t carveX_ = 0;  // the carving cursor
  std::int16_t carveY_ = 0;
  std::int32_t stackTop_ = 0;  // the cursor's entry in the stack; -1 when carving is done
  MazeEnds ends_;
  std::int16_t imageCol_ = -1;  // first column and row of the picture block, -1 when none
  std::int16_t imageRow_ = -1;
};

}  // namespace halvick
