#include <cstddef>
#include <cstdint>

#include "maze/maze_grid.h"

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
// and picks a candidate: -1 with none, the only one without a draw, else a random one. The
// cell's word with the walls found goes to word; the caller stores it. Inlined into both
// places of the carving loop: a call per step costs a tenth of its time.
[[gnu::always_inline]] inline int Choose(RandomDraws& draws, std::int32_t* cells,
                                         std::int32_t here, const Offsets& offsets,
                                         std::int32_t& word) {
  int candidates[4];
  int count = 0;
  word = cells[here];
  LookAcross<0>(cells, here, offsets.step[0], word, candidates, count);
  LookAcross<1>(cells, here, offsets.step[1], word, candidates, count);
  LookAcross<2>(cells, here, offsets.step[2], word, candidates, count);
  LookAcross<3>(cells, here, offsets.step[3], word, candidates, count);
  if (count == 0) return -1;
  if (count == 1) return candidates[0];
  // RandomBelow(count), written out so that the carving loop makes no call but the draw;
  // for a product of at least 0 the conversion's truncation is the floor.
  const double u = draws.NextUniform();
  auto pick = static_cast<int>(u * count);
  if (pick == count) pick = count - 1;
  return candidates[pick];
}

}  // namespace

Direction MazeGrid::ChooseDirection(RandomDraws& draws) {
  if (!Contains(carveX_, carveY_)) return -1;
  const std::int32_t here = carveX_ * Stride() + carveY_;
  std::int32_t word = 0;
  const int d = Choose(draws, cells_.data(), here, Offsets(Stride()), word);
  cells_[static_cast<std::size_t>(here)] = word;
  return static_cast<Direction>(d);
}

// The same walk as Push, ChooseDirection, Backtrack and Move one by one, with the same draws
// and yields, but on locals and flat indices: this loop runs twice per cell, and on a large
// maze it is the engine's busiest code. The steps between two calls of the binding are
// counted in a local. Before every call the cursor cell's word, the cursor and StackTop are
// stored, so a handler sees them as the steps one by one leave them; between calls the word
// is stored once, with the Out flag of the move.
void MazeGrid::CarveMaze(RandomDraws& draws, Pacer& pacer) {
  if (!Contains(carveX_, carveY_) || stackTop_ < 0 || stackTop_ >= Cells()) return;

  std::int32_t* const cells = cells_.data();
  const std::int32_t stride = Stride();
  const Offsets offsets(stride);
  std::int32_t* const stack = stack_.data();
  Yielder& binding = pacer.Binding();
  const std::uint32_t interval = pacer.StepInterval();
  std::uint32_t stepsLeft = pacer.StepsLeft();

  std::int32_t top = stackTop_;
  std::int32_t here = carveX_ * stride + carveY_;
  std::int32_t word = 0;
  // The binding's step yield, once the count has run out. False when a stop came.
  const auto yield = [&] {
    stepsLeft = interval;
    cells[here] = word;
    stackTop_ = top;
    carveX_ = static_cast<std::int16_t>(here / stride);
    carveY_ = static_cast<std::int16_t>(here % stride);
    binding.StepYield();
    if (!pacer.Interrupted()) return true;
    pacer.SetStepsLeft(stepsLeft);
    return false;
  };
  for (;;) {
    stack[top] = here;
    int d = Choose(draws, cells, here, offsets, word);
    while (d < 0) {
      // Back to the cell this one was entered from; past the entrance carving is done.
      cells[here] = word;
      if (--top < 0) {
        pacer.SetStepsLeft(stepsLeft);
        stackTop_ = -1;
        carveX_ = static_cast<std::int16_t>(stack[0] / stride);
        carveY_ = static_cast<std::int16_t>(stack[0] % stride);
        return;
      }
      here = stack[top];
      d = Choose(draws, cells, here, offsets, word);
      if (--stepsLeft == 0 && !yield()) return;
    }
    if (--stepsLeft == 0 && !yield()) return;

    cells[here] = word | OutFlag(d);
    here += offsets.step[d];
    cells[here] |= InFlag(Opposite(d));
    ++top;
  }
}

}  // namespace halvick
