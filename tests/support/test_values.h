#pragma once

// Values that many tests script the generator with.

#include <cmath>

namespace halvick::test {

// The largest uniform below 1.
inline const float kAlmostOne = std::nextafter(1.0f, 0.0f);

// The uniform that makes RandomBelow(n) return k, for 0 <= k < n.
inline float Pick(int k, int n) {
  return (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
}

}  // namespace halvick::test
