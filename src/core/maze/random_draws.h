#pragma once

#include <cmath>
#include <cstdint>

#include "maze/random_source.h"

namespace halvick {

// The bounded random integers of the engine, drawn from the binding's uniform generator.
class RandomDraws {
 public:
  explicit RandomDraws(RandomSource& source) : source_(source) {}

  // A random integer in 0 .. n - 1 for n >= 1, and in n - 1 .. 0 for a negative n (never n
  // itself); 0 without a draw for n = 0.
  std::int32_t RandomBelow(std::int32_t n) {
    if (n == 0) return 0;
    const double u = source_.NextUniform();
    auto r = static_cast<std::int32_t>(std::floor(u * static_cast<double>(n)));
    if (r == n) r = n - 1;
    return r;
  }

  // The next uniform number in [0, 1), for loops that map it themselves.
  float NextUniform() { return source_.NextUniform(); }

  RandomSource& Source() { return source_; }

 private:
  RandomSource& source_;
};

}  // namespace halvick
