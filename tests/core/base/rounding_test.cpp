// The half-even rounding that layout, forms and switches share: halves go to the even
// neighbour on both sides of zero, whatever rounding mode the floating-point unit is in.

#include "base/rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <utility>

namespace halvick::test {
namespace {

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbourInEveryRoundingMode) {
  const std::pair<double, double> cases[] = {
      {0.5, 0},           {1.5, 2},
      {2.5, 2},           {-0.5, 0},
      {-1.5, -2},         {-2.5, -2},
      {0.49999, 0},       {0.50001, 1},
      {-0.50001, -1},     {2.4, 2},
      {-2.6, -3},         {3, 3},
      {-7, -7},           {0, 0},
      {32766.5, 32766},   {32767.5, 32768},
      {1e15 + 0.5, 1e15}, {-1e15 - 1.5, -1e15 - 2},
  };
  const std::pair<int, const char*> modes[] = {{FE_TONEAREST, "to nearest"},
                                               {FE_UPWARD, "upward"},
                                               {FE_DOWNWARD, "downward"},
                                               {FE_TOWARDZERO, "toward zero"}};
  const int saved = std::fegetround();
  for (const auto& [mode, name] : modes) {
    SCOPED_TRACE(name);
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const auto& [value, rounded] : cases) {
      EXPECT_EQ(RoundHalfEven(value), rounded) << value;
    }
  }
  std::fesetround(saved);
}

}  // namespace
}  // namespace halvick::test
