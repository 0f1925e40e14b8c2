/*
 * Compares the remainder above the floor with one half: 2.5 gives 2, -1.5 gives -2.
 */
#include "base/rounding.h"

#include <cmath>

namespace halvick {

double RoundHalfEven(double value) {
  const double down = std::floor(value);
  const double diff = value - down;
  if (diff < 0.5) return down;
  if (diff > 0.5) return down + 1;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

}  // namespace halvick
