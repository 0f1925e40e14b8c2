// The program's uniform generator: numbers in [0, 1), one sequence per seed, and a fixed
// seed that Randomize keeps.

#include "maze/uniform_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvick::test {
namespace {

std::vector<float> Draw(UniformRandom& random, int n) {
  std::vector<float> numbers;
  for (int i = 0; i < n; ++i) numbers.push_back(random.NextUniform());
  return numbers;
}

TEST(UniformRandomTest, DrawsSpreadEvenlyOverZeroToOne) {
  UniformRandom random(7);
  int buckets[10] = {};
  for (int i = 0; i < 100000; ++i) {
    const float u = random.NextUniform();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    ++buckets[static_cast<int>(u * 10)];
  }
  for (int count : buckets) {
    EXPECT_GT(count, 9500);
    EXPECT_LT(count, 10500);
  }
}

TEST(UniformRandomTest, ASeedReplaysItsSequenceAndTheClockDoesNot) {
  UniformRandom first(42), second(42), other(43);
  const std::vector<float> a = Draw(first, 50);
  EXPECT_EQ(Draw(second, 50), a);
  EXPECT_NE(Draw(other, 50), a);

  // A fixed seed survives the start of a run; without one, the clock seeds afresh.
  first.Randomize();
  EXPECT_EQ(Draw(first, 50), a);
  UniformRandom clockA, clockB;
  clockA.Randomize();
  clockB.Randomize();
  EXPECT_NE(Draw(clockA, 50), Draw(clockB, 50));
}

}  // namespace
}  // namespace halvick::test
