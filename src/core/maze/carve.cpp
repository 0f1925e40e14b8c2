#include <bit>
#include <cstddef>
#include <cstdint>

#include "maze/maze_grid.h"

namespace halvick {

namespace {

// By direction (north, east, south, west): the neighbour's offset in the column-major grid,
// and the flags a move sets, Out on the cell left and In on the cell entered. Kept with the
// loop's locals, so that a move reads them at a constant distance from the stack pointer.
struct Offsets {
  std::ptrdiff_t step[4];
  std::int32_t out[4] = {OutFlag(0), OutFlag(1), OutFlag(2), OutFlag(3)};
  std::int32_t in[4] = {InFlag(Opposite(0)), InFlag(Opposite(1)), InFlag(Opposite(2)),
                        InFlag(Opposite(3))};
  explicit Offsets(std::ptrdiff_t stride) : step{-1, stride, 1, -stride} {}
};

// The unreached neighbours as a set of directions (bit d for side d): how many there are,
// as the double that RandomBelow multiplies by, and the k-th of them in the order north,
// east, south, west. Entry k = count repeats the last one, RandomBelow's pick for a product
// equal to the count; rows are 8 long so that their index is a scaled address.
constexpr double kOpenCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
constexpr std::int8_t kOpenNth[16][8] = {
    {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 1, 0, 0},
    {2, 2, 0, 0, 0}, {0, 2, 2, 0, 0}, {1, 2, 2, 0, 0}, {0, 1, 2, 2, 0},
    {3, 3, 0, 0, 0}, {0, 3, 3, 0, 0}, {1, 3, 3, 0, 0}, {0, 1, 3, 3, 0},
    {2, 3, 3, 0, 0}, {0, 2, 3, 3, 0}, {1, 2, 3, 3, 0}, {0, 1, 2, 3, 3}};

// One side d of the cell at cell, whose word is being built in word: a settled side (its
// In, Out or Wall flag set) is not looked across; a neighbour already reached gets the wall
// now, flagged on both cells; any other neighbour joins the set open.
template <int d>
inline void LookAcross(std::int32_t* cell, std::ptrdiff_t offset, std::int32_t& word,
                       unsigned& open) {
  if (word & (InFlag(d) | OutFlag(d) | WallFlag(d))) return;
  std::int32_t& next = cell[offset];
  if (next & InFlags) {
    word |= WallFlag(d);
    next |= WallFlag(Opposite(d));
  } else {
    open |= 1u << d;
  }
}

// Looks across the sides of the cell at index here in the order north, east, south, west
// and picks an unreached neighbour: -1 with none, the only one without a draw, else a
// random one. The cell's word with the walls found goes to word; the caller stores it.
// Inlined into the carving loop: a call per step costs a tenth of its time.
[[gnu::always_inline]] inline int Choose(RandomSource& source, std::int32_t* cells,
                                         std::ptrdiff_t here, const Offsets& offsets,
                                         std::int32_t& word) {
  std::int32_t* const cell = cells + here;
  unsigned open = 0;
  word = *cell;
  LookAcross<0>(cell, offsets.step[0], word, open);
  LookAcross<1>(cell, offsets.step[1], word, open);
  LookAcross<2>(cell, offsets.step[2], word, open);
  LookAcross<3>(cell, offsets.step[3], word, open);
  if (open == 0) return -1;
  if ((open & (open - 1)) == 0) return std::countr_zero(open);
  // RandomBelow(count), written out so that the carving loop makes no call but the draw;
  // for a product of at least 0 the conversion's truncation is the floor.
  const double u = source.NextUniform();
  return kOpenNth[open][static_cast<std::ptrdiff_t>(u * kOpenCount[open])];
}

// The same, out of line, for the step back that the binding's yield follows (one in
// StepInterval()). The word comes back with the side, so that the loop's word never needs
// an address and stays in a register.
struct Choice {
  int Side;
  std::int32_t Word;
};
[[gnu::noinline]] Choice ChooseCold(RandomSource& source, std::int32_t* cells, std::ptrdiff_t here,
                                    const Offsets& offsets) {
  Choice c{};
  c.Side = Choose(source, cells, here, offsets, c.Word);
  return c;
}

}  // namespace

Direction MazeGrid::ChooseDirection(RandomDraws& draws) {
  if (!Contains(carveX_, carveY_)) return -1;
  const std::int32_t here = carveX_ * Stride() + carveY_;
  std::int32_t word = 0;
  const int d = Choose(draws.Source(), cells_.data(), here, Offsets(Stride()), word);
  cells_[static_cast<std::size_t>(here)] = word;
  return static_cast<Direction>(d);
}

// The same walk as Push, ChooseDirection, Backtrack and Move one by one, with the same draws
// and yields, but on locals and flat indices: this loop runs twice per cell, and on a large
// maze it is the engine's busiest code. The steps between two calls of the binding are
// counted in a local. Before every call the cursor cell's word, the cursor and StackTop are
// stored, so a handler sees them as the steps one by one leave them; between calls the word
// is stored once, with the Out flag of the move. The loop looks across the sides in one
// place: a step back whose count runs out settles its cell out of line, then yields.
void MazeGrid::CarveMaze(RandomDraws& draws, EngineYields& yields) {
  if (!Contains(carveX_, carveY_) || stackTop_ < 0 || stackTop_ >= Cells()) return;

  RandomSource& source = draws.Source();
  std::int32_t* const cells = cells_.data();
  const std::ptrdiff_t stride = Stride();
  const Offsets offsets(stride);
  std::int32_t* const stack = stack_.data();
  std::uint32_t stepsLeft = yields.StepsLeft();

  std::ptrdiff_t top = stackTop_;
  std::ptrdiff_t here = carveX_ * stride + carveY_;
  std::int32_t word = 0;
  // The binding's step yield, once the count has run out. False when the work is interrupted.
  const auto yield = [&] {
    stepsLeft = yields.StepInterval();
    cells[here] = word;
    stackTop_ = static_cast<std::int32_t>(top);
    carveX_ = static_cast<std::int16_t>(here / stride);
    carveY_ = static_cast<std::int16_t>(here % stride);
    if (yields.CallBinding()) return true;
    yields.SetStepsLeft(stepsLeft);
    return false;
  };
  stack[top] = static_cast<std::int32_t>(here);
  for (;;) {
    int d = Choose(source, cells, here, offsets, word);
  decided:
    // A step back is as common as a move; the hint only orders the blocks so that the
    // compiler keeps the loop's values in the same registers on both paths.
    if (d < 0) [[unlikely]] {
      // Back to the cell this one was entered from; past the entrance carving is done.
      cells[here] = word;
      if (--top < 0) {
        yields.SetStepsLeft(stepsLeft);
        stackTop_ = -1;
        carveX_ = static_cast<std::int16_t>(stack[0] / stride);
        carveY_ = static_cast<std::int16_t>(stack[0] % stride);
        return;
      }
      here = stack[top];
      if (--stepsLeft != 0) [[likely]] continue;
      // The step back is counted once its cell's sides are settled; then the yield.
      const Choice c = ChooseCold(source, cells, here, offsets);
      d = c.Side;
      word = c.Word;
      if (!yield()) return;
      goto decided;
    }
    if (--stepsLeft == 0 && !yield()) return;

    cells[here] = word | offsets.out[d];
    here += offsets.step[d];
    cells[here] |= offsets.in[d];
    stack[++top] = static_cast<std::int32_t>(here);
  }
}

}  // namespace halvick
