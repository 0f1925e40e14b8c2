#pragma once

// Random colours that keep the maze visible: the walls stand out from the background, and
// the solver's two markers from the background and from each other. Contrast is WCAG 2's
// ratio of relative luminances, (L1 + 0.05) / (L2 + 0.05) with L1 the lighter, 1 to 21.
// Everything is whole-number arithmetic over one table of the sRGB curve, so every platform
// gives the same colours for the same draws.

#include <cstdint>

#include "base/color.h"

namespace halvick {

// The four colours of a maze.
struct MazeColors {
  Color Wall = 0;
  Color Background = 0;
  Color Ahead = 0;
  Color Backtrack = 0;
  friend bool operator==(const MazeColors&, const MazeColors&) = default;
};

// A least contrast ratio, Times / Per.
struct LeastContrast {
  std::int64_t Times = 1;
  std::int64_t Per = 1;
  constexpr double Ratio() const { return static_cast<double>(Times) / static_cast<double>(Per); }
};

// The walls against the background: WCAG's least contrast for the parts of a graphic that
// must be seen.
inline constexpr LeastContrast kWallContrast{3, 1};
// Each marker against the background: a filled box, clearly there, a step below the walls.
inline constexpr LeastContrast kMarkerContrast{2, 1};
// The moves ahead against the steps back: apart in lightness, so that they differ for
// every eye, not by hue alone.
inline constexpr LeastContrast kMarkersApart{3, 2};

// The contrast ratio of two colours.
double ContrastRatio(Color a, Color b);

// The colours with the background as it is and each other colour moved in lightness, its hue
// kept, as little as it takes: toward white by mixing with it in linear light, or toward
// black by scaling its linear light. The walls reach kWallContrast against the background;
// the moves ahead kMarkerContrast against it; the steps back kMarkerContrast against it and
// kMarkersApart against the moves ahead. A colour that already meets its bounds is kept.
MazeColors KeepVisible(const MazeColors& colors);

}  // namespace halvick
