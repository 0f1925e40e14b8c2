#include "maze/uniform_random.h"

#include <chrono>

namespace halvick {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005u;
constexpr std::uint64_t kIncrement = 1442695040888963407u;

}  // namespace

UniformRandom::UniformRandom(std::optional<std::uint64_t> fixedSeed) : fixedSeed_(fixedSeed) {
  Seed(fixedSeed.value_or(0));
}

void UniformRandom::Seed(std::uint64_t seed) {
  // The reference seeding of PCG32: advance once, add the seed, advance again.
  seed_ = seed;
  state_ = 0;
  Next32();
  state_ += seed;
  Next32();
}

void UniformRandom::Randomize() {
  if (fixedSeed_) {
    Seed(*fixedSeed_);
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch();
  Seed(static_cast<std::uint64_t>(
           std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) ^
       (static_cast<std::uint64_t>(steady.count()) << 32));
}

std::uint64_t UniformRandom::DerivedSeed(std::uint64_t seed, std::uint32_t index) {
  // SplitMix64's finaliser over the seed and the index apart by its golden-ratio step: close
  // seeds and indices give unrelated seeds.
  std::uint64_t z = seed + (std::uint64_t{index} + 1) * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::uint32_t UniformRandom::Next32() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float UniformRandom::NextUniform() {
  // 24 bits: every float of the form k / 2^24 is exact, and the largest is below 1.
  return static_cast<float>(Next32() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace halvick
