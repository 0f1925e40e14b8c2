#pragma once

#include <cstdint>

namespace halvick {

// The uniform generator behind RandomBelow and the random colours. The core has one of its
// own (maze/uniform_random.h); tests script one.
class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // The next number of the sequence, uniformly distributed in [0, 1) in single precision.
  // Never returns 1.0 or a negative number.
  virtual float NextUniform() = 0;

  // Seeds the sequence afresh from the system clock; called once per run at start-up.
  virtual void Randomize() = 0;

  // The seed of the sequence under way, from which the generators of further mazes are
  // seeded (UniformRandom::DerivedSeed). A generator that has none says 0.
  virtual std::uint64_t SequenceSeed() const { return 0; }
};

}  // namespace halvick
