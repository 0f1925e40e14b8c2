#pragma once

#include <cstdint>
#include <optional>

#include "maze/random_source.h"

namespace halvick {

// The program's uniform generator: a 64-bit permuted congruential generator (PCG32), whose
// top 24 bits make a single-precision number in [0, 1). A fixed seed makes every run draw
// the same sequence, so a maze can be shown again; without one, Randomize seeds from the
// clock.
class UniformRandom : public RandomSource {
 public:
  explicit UniformRandom(std::optional<std::uint64_t> fixedSeed = std::nullopt);

  float NextUniform() override;
  // Seeds from the fixed seed when there is one, else from the system clock.
  void Randomize() override;

  // Starts the sequence of this seed.
  void Seed(std::uint64_t seed);
  std::uint64_t SequenceSeed() const override { return seed_; }

  // The seed of the index-th further generator (1, 2, ...) of a run whose own sequence has
  // this seed: a fixed mix of both, so that each maze of a run has a sequence of its own and
  // the same seed gives the same sequences, whenever each is made.
  static std::uint64_t DerivedSeed(std::uint64_t seed, std::uint32_t index);

 private:
  std::uint32_t Next32();

  std::optional<std::uint64_t> fixedSeed_;
  std::uint64_t state_ = 0;
  std::uint64_t seed_ = 0;
};

}  // namespace halvick
