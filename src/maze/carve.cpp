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
// and picks a candidate: -1 with none, the only one without a draw, else a random one.
// Inlined into both places of the carving loop: a call per step costs a tenth of its time.
[[gnu::always_inline]] inline int Choose(RandomDraws& draws, std::int32_t* cells,
                                         std::int32_t here, const Offsets& offsets) {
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
  const double u = draws.NextUniform();
  auto pick = static_cast<int>(u * count);
  if (pick == count) pick = count - 1;
  return candidates[pick];
}

}  // namespace

Direction MazeGrid::ChooseDirection(RandomDraws& draws) {
  if (!Contains(carveX_, carveY_)) return -1;
  const std::int32_t here = carveX_ * Stride() + carveY_;
  return static_cast<Direction>(Choose(draws, cells_.data(), here, Offsets(Stride())));
}

// The same walk as Push, ChooseDirection, Backtrack and Move one by one, with the same draws
// and yields, but on locals and raw pointers: this loop runs twice per cell, and on a large
// maze it is the engine's busiest code. The steps between two calls of the binding are
// counted in a local; the cursor and StackTop are written back before every call, so a
// handler sees them as the step left them.
void MazeGrid::CarveMaze(RandomDraws& draws, Pacer& pacer) {
  if (!Contains(carveX_, carveY_) || stackTop_ < 0 || stackTop_ >= Cells()) return;

  std::int32_t* const cells = cells_.data();
  const std::int32_t stride = Stride();
  const Offsets offsets(stride);
  std::int16_t* const stackX = stackX_.data();
  std::int16_t* const stackY = stackY_.data();
  Yielder& binding = pacer.Binding();
  const std::uint32_t interval = pacer.StepInterval();
  std::uint32_t stepsLeft = pacer.StepsLeft();

  std::int32_t top = stackTop_;
  std::int16_t x = carveX_;
  std::int16_t y = carveY_;
  std::int32_t here = x * stride + y;
  // One step: the binding is called once every interval steps. False when a stop came.
  const auto step = [&] {
    if (--stepsLeft != 0) return true;
    stepsLeft = interval;
    stackTop_ = top;
    carveX_ = x;
    carveY_ = y;
    binding.StepYield();
    return !pacer.Interrupted();
  };
  for (;;) {
    stackX[top] = x;
    stackY[top] = y;
    int d = Choose(draws, cells, here, offsets);
    while (d < 0) {
      // Back to the cell this one was entered from; past the entrance carving is done.
      --top;
      if (top < 0) {
        pacer.SetStepsLeft(stepsLeft);
        stackTop_ = -1;
        carveX_ = stackX[0];
        carveY_ = stackY[0];
        return;
      }
      x = stackX[top];
      y = stackY[top];
      here = x * stride + y;
      d = Choose(draws, cells, here, offsets);
      if (!step()) {
        pacer.SetStepsLeft(stepsLeft);
        return;
      }
    }
    if (!step()) {
      pacer.SetStepsLeft(stepsLeft);
      return;
    }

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
