#include "display/visible_colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace halvick {
namespace {

// WCAG 2's contrast ratio straight from the sRGB curve, to check the core's table by.
double Wcag(Color a, Color b) {
  const auto linear = [](int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const auto luminance = [&](Color c) {
    return 0.2126 * linear(RedOf(c)) + 0.7152 * linear(GreenOf(c)) + 0.0722 * linear(BlueOf(c));
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The core's table rounds each component's linear light to 1/65535: a ratio within this part
// of itself.
constexpr double kTableError = 5e-4;

std::string Text(Color c) {
  return "(" + std::to_string(RedOf(c)) + ", " + std::to_string(GreenOf(c)) + ", " +
         std::to_string(BlueOf(c)) + ")";
}

// The hue is kept: the components keep their order (two may come to be equal).
bool SameOrder(Color raw, Color moved) {
  const int a[3] = {RedOf(raw), GreenOf(raw), BlueOf(raw)};
  const int b[3] = {RedOf(moved), GreenOf(moved), BlueOf(moved)};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (a[i] > a[j] && b[i] < b[j]) return false;
    }
  }
  return true;
}

void ExpectAtLeast(Color a, Color b, LeastContrast bound, const char* what) {
  EXPECT_GE(ContrastRatio(a, b), bound.Ratio()) << what << ": " << Text(a) << " " << Text(b);
  // The same by the curve itself, within the table's rounding.
  EXPECT_GE(Wcag(a, b), bound.Ratio() * (1 - kTableError)) << what;
  EXPECT_NEAR(ContrastRatio(a, b), Wcag(a, b), Wcag(a, b) * kTableError) << what;
}

TEST(KeepVisible, MovesOnlyWhatFallsShortToItsBoundsKeepingHueAndBackground) {
  struct Case {
    const char* What;
    MazeColors Raw;
    std::optional<MazeColors> Expected;  // pinned: every platform must give these
  };
  const Case cases[] = {
      // The draws of seed 11: walls 1.29:1, the markers 1.04:1 apart.
      {"seed 11",
       {RgbColor(247, 153, 30), RgbColor(185, 146, 112), RgbColor(23, 202, 188),
        RgbColor(107, 194, 150)},
       MazeColors{RgbColor(111, 66, 7), RgbColor(185, 146, 112), RgbColor(176, 227, 220),
                  RgbColor(60, 113, 86)}},
      {"all black", {0, 0, 0, 0}, std::nullopt},
      {"all white",
       {RgbColor(255, 255, 255), RgbColor(255, 255, 255), RgbColor(255, 255, 255),
        RgbColor(255, 255, 255)},
       std::nullopt},
      {"all the lightest a draw gives",
       {RgbColor(254, 254, 254), RgbColor(254, 254, 254), RgbColor(254, 254, 254),
        RgbColor(254, 254, 254)},
       std::nullopt},
      // Mid-grey, where a wall of its own grey must go nearly to black or white for 3:1.
      {"all mid-grey",
       {RgbColor(118, 118, 118), RgbColor(118, 118, 118), RgbColor(118, 118, 118),
        RgbColor(118, 118, 118)},
       MazeColors{RgbColor(210, 210, 210), RgbColor(118, 118, 118), RgbColor(172, 172, 172),
                  RgbColor(72, 72, 72)}},
      {"mid-grey background, colours near it",
       {RgbColor(150, 90, 90), RgbColor(118, 118, 118), RgbColor(90, 140, 90),
        RgbColor(100, 100, 160)},
       std::nullopt},
      {"deep blue walls on black",
       {RgbColor(0, 0, 254), 0, RgbColor(0, 40, 0), RgbColor(40, 0, 0)},
       std::nullopt},
      {"yellow walls on white",
       {RgbColor(254, 254, 0), RgbColor(255, 255, 255), RgbColor(200, 255, 200),
        RgbColor(255, 200, 200)},
       std::nullopt},
      {"markers the background's colour",
       {RgbColor(200, 200, 200), RgbColor(0, 0, 64), RgbColor(0, 0, 64), RgbColor(0, 0, 64)},
       std::nullopt},
      // Enough contrast everywhere: nothing moves.
      {"visible already",
       {RgbColor(255, 255, 255), RgbColor(0, 0, 64), RgbColor(0, 200, 0), RgbColor(200, 0, 0)},
       MazeColors{RgbColor(255, 255, 255), RgbColor(0, 0, 64), RgbColor(0, 200, 0),
                  RgbColor(200, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const MazeColors v = KeepVisible(c.Raw);
    EXPECT_EQ(v.Background, c.Raw.Background);
    ExpectAtLeast(v.Wall, v.Background, kWallContrast, "walls");
    ExpectAtLeast(v.Ahead, v.Background, kMarkerContrast, "moves ahead");
    ExpectAtLeast(v.Backtrack, v.Background, kMarkerContrast, "steps back");
    ExpectAtLeast(v.Ahead, v.Backtrack, kMarkersApart, "the two markers");
    EXPECT_TRUE(SameOrder(c.Raw.Wall, v.Wall)) << Text(v.Wall);
    EXPECT_TRUE(SameOrder(c.Raw.Ahead, v.Ahead)) << Text(v.Ahead);
    EXPECT_TRUE(SameOrder(c.Raw.Backtrack, v.Backtrack)) << Text(v.Backtrack);
    // A colour that meets its bounds is left as it is.
    if (ContrastRatio(c.Raw.Wall, c.Raw.Background) >= kWallContrast.Ratio()) {
      EXPECT_EQ(v.Wall, c.Raw.Wall);
    }
    if (ContrastRatio(c.Raw.Ahead, c.Raw.Background) >= kMarkerContrast.Ratio()) {
      EXPECT_EQ(v.Ahead, c.Raw.Ahead);
    }
    if (c.Expected) {
      EXPECT_EQ(v, *c.Expected);
    }
  }
}

TEST(KeepVisible, ContrastRatioIsWcags) {
  EXPECT_DOUBLE_EQ(ContrastRatio(0, RgbColor(255, 255, 255)), 21);
  EXPECT_DOUBLE_EQ(ContrastRatio(RgbColor(9, 80, 200), RgbColor(9, 80, 200)), 1);
  for (int v = 0; v < 256; v += 5) {
    SCOPED_TRACE(v);
    const Color grey = RgbColor(v, v, v), tint = RgbColor(v, 255 - v, v / 2);
    EXPECT_NEAR(ContrastRatio(grey, 0), Wcag(grey, 0), Wcag(grey, 0) * kTableError);
    const double white = Wcag(tint, RgbColor(255, 255, 255));
    EXPECT_NEAR(ContrastRatio(tint, RgbColor(255, 255, 255)), white, white * kTableError);
  }
}

}  // namespace
}  // namespace halvick
