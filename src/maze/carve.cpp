#include <cstddef>
#include <cstdint>

#include "maze/maze.h"

namespace halvick {

namespace {

// Neighbour offsets in the column-major grid, by direction: north, east, south, west.
struct Offsets {
  std::int32_t step[4];
  explicit Offsets(std::int32_t stride) : step{-1, stride, 1, -stride} {}
};

// One side d of the cell at index here, whose word is being built in word: a settled side
// (its In, Out or Wall flag set) is not looked across; a neighbour already reached gets the
// wall now, flagged on both cells; any other neighbour becomes a candidate.
template <int d>
inline void LookAcross(std::int32_t* cells, std::int32_t here, std::int32_t offset,
                       std::int32_t& word, int (&candidates)[4], int& count) {
  if (word & (InFlag(d) | OutFlag(d) | WallFlag(d))) return;
  std::int32_t& next = cells[here + offset];
  if (next & InFlags) {
    word |= WallFlag(d);
    next |= WallFlag(Opposite(d));
  } else {
    candidates[count++] = d;
  }
}

// Looks across the sides of the cell at index here in the order north, east, south, west
// and picks a candidate: -1 with none, the only one without a draw, else a random one.
// Inlined into both places of the carving loop: a call per step costs a tenth of its time.
[[gnu::always_inline]] inline int Choose(Maze& maze, std::int32_t* cells, std::int32_t here,
                                         const Offsets& offsets) {
  int candidates[4];
  int count = 0;
  std::int32_t word = cells[here];
  LookAcross<0>(cells, here, offsets.step[0], word, candidates, count);
  LookAcross<1>(cells, here, offsets.step[1], word, candidates, count);
  LookAcross<2>(cells, here, offsets.step[2], word, candidates, count);
  LookAcross<3>(cells, here, offsets.step[3], word, candidates, count);
  cells[here] = word;
  if (count == 0) return -1;
  if (count == 1) return candidates[0];
  // RandomBelow(count), written out so that the carving loop makes no call but the draw;
  // for a product of at least 0 the conversion's truncation is the floor.
  const double u = maze.Random().NextUniform();
  auto pick = static_cast<int>(u * count);
  if (pick == count) pick = count - 1;
  return candidates[pick];
}

}  // namespace

Direction Maze::ChooseDirection() {
  const std::int32_t here = CarveX * CellGrid.Stride() + CarveY;
  return static_cast<Direction>(Choose(*this, CellGrid.Data(), here, Offsets(CellGrid.Stride())));
}

std::int32_t Maze::Backtrack() {
  --StackTop;
  const std::size_t entry = StackTop >= 0 ? static_cast<std::size_t>(StackTop) : 0;
  CarveX = StackX[entry];
  CarveY = StackY[entry];
  return StackTop;
}

// The same walk as pushing the cursor, ChooseDirection, Backtrack and the moves one by one,
// with the same draws and yields, but on locals and raw pointers: this loop runs twice per
// cell, and on a large maze it is the engine's busiest code. The cursor and StackTop are
// written back before every yield, so a handler sees them as the step left them.
void Maze::CarveMaze() {
  const std::int32_t cols = MazeCols;
  const std::int32_t rows = MazeRows;
  const auto cells64 = static_cast<std::int64_t>(cols) * rows;
  // Only a grid allocated for this geometry, with the cursor on a maze cell, can be carved.
  if (cols < 1 || rows < 1 || cols > 32766 || rows > 32766 || CellGrid.Columns() != cols + 3 ||
      CellGrid.Stride() != rows + 3 || StackX.size() != StackY.size() ||
      static_cast<std::int64_t>(StackX.size()) <= cells64 || StackTop < 0 || StackTop >= cells64 ||
      CarveX < 0 || CarveX >= cols || CarveY < 0 || CarveY >= rows) {
    return;
  }

  std::int32_t* const cells = CellGrid.Data();
  const std::int32_t stride = CellGrid.Stride();
  const Offsets offsets(stride);
  std::int16_t* const stackX = StackX.data();
  std::int16_t* const stackY = StackY.data();
  Yielder& yielder = yielder_;

  std::int32_t top = StackTop;
  std::int16_t x = CarveX;
  std::int16_t y = CarveY;
  std::int32_t here = x * stride + y;
  for (;;) {
    stackX[top] = x;
    stackY[top] = y;
    int d = Choose(*this, cells, here, offsets);
    while (d < 0) {
      // Back to the cell this one was entered from; past the entrance carving is done.
      --top;
      if (top < 0) {
        StackTop = -1;
        CarveX = stackX[0];
        CarveY = stackY[0];
        return;
      }
      x = stackX[top];
      y = stackY[top];
      here = x * stride + y;
      d = Choose(*this, cells, here, offsets);
      StackTop = top;
      CarveX = x;
      CarveY = y;
      yielder.StepYield();
    }
    StackTop = top;
    CarveX = x;
    CarveY = y;
    yielder.StepYield();

    cells[here] |= OutFlag(d);
    here += offsets.step[d];
    cells[here] |= InFlag(Opposite(d));
    if (d & 1) {
      x = static_cast<std::int16_t>(x + (d == 1 ? 1 : -1));
    } else {
      y = static_cast<std::int16_t>(y + (d == 2 ? 1 : -1));
    }
    ++top;
  }
}

}  // namespace halvick
