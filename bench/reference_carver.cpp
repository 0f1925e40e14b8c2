#include "reference_carver.h"

#include <type_traits>

namespace halvick::bench {

namespace {

// The engine's RandomBelow for n >= 1: floor(u * n) in double precision, never n. The
// product is never negative, so truncation is the floor.
inline std::int32_t RandomBelowPositive(RandomSource& random, std::int32_t n) {
  const double u = random.NextUniform();
  auto r = static_cast<std::int32_t>(u * static_cast<double>(n));
  if (r == n) r = n - 1;
  return r;
}

}  // namespace

ReferenceCarver::ReferenceCarver(std::int32_t cols, std::int32_t rows)
    : stack_(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) + 1) {}

std::int64_t ReferenceCarver::Carve(MazeGrid& grid, RandomSource& random) {
  std::int32_t* const cells = grid.CellData();
  const std::int32_t stride = grid.Stride();
  // Neighbour offsets in the column-major array: north, east, south, west.
  const std::int32_t offset[4] = {-1, stride, 1, -stride};
  std::int32_t* const stack = stack_.data();

  std::int64_t moves = 0;
  std::int32_t top = 0;
  std::int32_t here = grid.Ends().EntranceX * stride + grid.Ends().EntranceY;
  stack[0] = here;
  for (;;) {
    std::int32_t word = cells[here];
    int candidates[4];
    int count = 0;
    // One side, with its direction a constant so that masks and offsets fold away.
    const auto look = [&](auto side) {
      constexpr int d = decltype(side)::value;
      if (word & (InFlag(d) | OutFlag(d) | WallFlag(d))) return;  // side settled
      std::int32_t& next = cells[here + offset[d]];
      if (next & InFlags) {  // already reached: the wall goes on both cells now
        word |= WallFlag(d);
        next |= WallFlag(Opposite(d));
      } else {
        candidates[count++] = d;
      }
    };
    look(std::integral_constant<int, 0>{});
    look(std::integral_constant<int, 1>{});
    look(std::integral_constant<int, 2>{});
    look(std::integral_constant<int, 3>{});
    if (count == 0) {
      cells[here] = word;
      if (--top < 0) return moves;
      here = stack[top];
      continue;
    }
    const int d = count == 1 ? candidates[0] : candidates[RandomBelowPositive(random, count)];
    cells[here] = word | OutFlag(d);
    here += offset[d];
    cells[here] |= InFlag(Opposite(d));
    stack[++top] = here;
    ++moves;
  }
}

}  // namespace halvick::bench
