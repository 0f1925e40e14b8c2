#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "maze_fixture.h"

namespace halvick::test {
namespace {

struct Corners {
  std::int64_t x1, y1, x2, y2;
};

struct MarkerCase {
  std::int16_t hall, marginX, marginY;
  std::int16_t c, r;
  Direction d;
  std::optional<Corners> box;  // nothing: no DrawBox at all
};

TEST(DrawPathMarker, DrawsTheBoxOfEachDirectionAndNothingForOthers) {
  const MarkerCase cases[] = {
      // Cell (0, 0), margins 10, hall width 10.
      {10, 10, 10, 0, 0, 0, Corners{13, 7, 18, 18}},
      {10, 10, 10, 0, 0, 1, Corners{13, 13, 24, 18}},
      {10, 10, 10, 0, 0, 2, Corners{13, 13, 18, 24}},
      {10, 10, 10, 0, 0, 3, Corners{7, 13, 18, 18}},
      {10, 10, 10, 0, 0, -1, std::nullopt},
      {10, 10, 10, 0, 0, 4, std::nullopt},
      {10, 10, 10, 0, 0, 32767, std::nullopt},
      {10, 10, 10, 0, 0, -32768, std::nullopt},
      // Hall width 6: the cross-section is one unit, x + 3 to x + 4. Cell (2, 1) at (17, 13).
      {6, 5, 7, 2, 1, 0, Corners{20, 10, 21, 17}},
      {6, 5, 7, 2, 1, 1, Corners{20, 16, 27, 17}},
      {6, 5, 7, 2, 1, 2, Corners{20, 16, 21, 23}},
      {6, 5, 7, 2, 1, 3, Corners{14, 16, 21, 17}},
      // Extreme geometry stays exact in the integers (no 16-bit overflow): the corner of
      // cell (32767, -32768) lies at (1073709056, -1073741824).
      {32767, 32767, -32768, 32767, -32768, 1,
       Corners{1073709059, -1073741821, 1073709056 + 32767 + 4, -1073741824 + 32767 - 2}},
      {-32768, -32768, 32767, -32768, 32767, 3,
       Corners{1073709053, -1073676286, 1073709056 - 32768 - 2, -1073676289 - 32768 - 2}},
  };
  for (const MarkerCase& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << "hall " << k.hall << " margins " << k.marginX << "," << k.marginY << " cell ("
                 << k.c << ", " << k.r << ") direction " << k.d);
    DisplayFixture f;
    f.Place(k.hall, k.marginX, k.marginY);
    DrawPathMarker(f.layout, f.surface, k.c, k.r, k.d, 0x123456);
    std::vector<SurfaceCall> expected;
    if (k.box) {
      const auto fl = [](std::int64_t v) { return double(float(v)); };
      const Corners& b = *k.box;
      expected.push_back({SurfaceCall::Kind::DrawBox,
                          {fl(b.x1), fl(b.y1), fl(b.x2 - b.x1), fl(b.y2 - b.y1), 0x123456},
                          {}});
    }
    EXPECT_EQ(f.surface.Calls, expected) << Dump(f.surface.Calls);
  }
}

struct Rect {
  double x1, y1, x2, y2;
};

// Markers through a common side from both cells form one unbroken strip from the inside of
// one cell to the inside of the other, and touch no other wall line of either cell.
TEST(DrawPathMarker, OppositeMarkersJoinAndKeepClearOfOtherWalls) {
  for (std::int16_t h = 6; h <= 30; ++h) {
    for (Direction d = 0; d < 4; ++d) {
      SCOPED_TRACE(testing::Message() << "hall " << h << " direction " << d);
      DisplayFixture f;
      f.Place(h, 20, 30);
      const std::int16_t c = 5, r = 5;
      const auto nc = static_cast<std::int16_t>(c + kStepX[d]);
      const auto nr = static_cast<std::int16_t>(r + kStepY[d]);
      DrawPathMarker(f.layout, f.surface, c, r, d, 1);
      DrawPathMarker(f.layout, f.surface, nc, nr, static_cast<Direction>(Opposite(d)), 1);
      ASSERT_EQ(f.surface.Calls.size(), 2u);
      Rect box[2];
      for (int k = 0; k < 2; ++k) {
        const auto& a = f.surface.Calls[std::size_t(k)].Args;
        box[k] = {a[0], a[1], a[0] + a[2], a[1] + a[3]};
      }
      // Own cell's wall lines and inside square.
      const double x = 20 + h * c, y = 30 + h * r;
      const bool vertical = d == 0 || d == 2;
      for (const Rect& b : box) {
        // Same cross-section as the inside square: clear of the two side walls.
        if (vertical) {
          EXPECT_EQ(b.x1, x + 3);
          EXPECT_EQ(b.x2, x + h - 2);
        } else {
          EXPECT_EQ(b.y1, y + 3);
          EXPECT_EQ(b.y2, y + h - 2);
        }
      }
      // Along the axis: the two boxes overlap, and together run from the far edge of one
      // inside square to the far edge of the other, without reaching either far wall.
      const double lo0 = vertical ? box[0].y1 : box[0].x1, hi0 = vertical ? box[0].y2 : box[0].x2;
      const double lo1 = vertical ? box[1].y1 : box[1].x1, hi1 = vertical ? box[1].y2 : box[1].x2;
      EXPECT_LE(std::max(lo0, lo1), std::min(hi0, hi1));
      const double start = vertical ? y : x;  // wall line at the cell's low edge
      const double lo = std::min(lo0, lo1), hi = std::max(hi0, hi1);
      if (d == 0 || d == 3) {  // neighbour before the cell
        EXPECT_EQ(lo, start - h + 3);
        EXPECT_EQ(hi, start + h - 2);
      } else {
        EXPECT_EQ(lo, start + 3);
        EXPECT_EQ(hi, start + 2 * h - 2);
      }
    }
  }
}

}  // namespace
}  // namespace halvick::test
