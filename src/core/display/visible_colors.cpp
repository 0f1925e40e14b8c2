#include "display/visible_colors.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace halvick {

namespace {

// Each sRGB component's linear light in 65535ths: round(65535 * ((v / 255 + 0.055) /
// 1.055)^2.4), or round(65535 * v / 255 / 12.92) up to v = 10. Strictly rising.
constexpr std::array<std::int64_t, 256> kLinear = {
    0,     20,    40,    60,    80,    99,    119,   139,   159,   179,   199,   219,   241,
    264,   288,   313,   340,   367,   396,   427,   458,   491,   526,   562,   599,   637,
    677,   718,   761,   805,   851,   898,   947,   997,   1048,  1101,  1156,  1212,  1270,
    1330,  1391,  1453,  1517,  1583,  1651,  1720,  1790,  1863,  1937,  2013,  2090,  2170,
    2250,  2333,  2418,  2504,  2592,  2681,  2773,  2866,  2961,  3058,  3157,  3258,  3360,
    3464,  3570,  3678,  3788,  3900,  4014,  4129,  4247,  4366,  4488,  4611,  4736,  4864,
    4993,  5124,  5257,  5392,  5530,  5669,  5810,  5953,  6099,  6246,  6395,  6547,  6700,
    6856,  7014,  7174,  7335,  7500,  7666,  7834,  8004,  8177,  8352,  8528,  8708,  8889,
    9072,  9258,  9445,  9635,  9828,  10022, 10219, 10417, 10619, 10822, 11028, 11235, 11446,
    11658, 11873, 12090, 12309, 12530, 12754, 12980, 13209, 13440, 13673, 13909, 14146, 14387,
    14629, 14874, 15122, 15371, 15623, 15878, 16135, 16394, 16656, 16920, 17187, 17456, 17727,
    18001, 18277, 18556, 18837, 19121, 19407, 19696, 19987, 20281, 20577, 20876, 21177, 21481,
    21787, 22096, 22407, 22721, 23038, 23357, 23678, 24002, 24329, 24658, 24990, 25325, 25662,
    26001, 26344, 26688, 27036, 27386, 27739, 28094, 28452, 28813, 29176, 29542, 29911, 30282,
    30656, 31033, 31412, 31794, 32179, 32567, 32957, 33350, 33745, 34143, 34544, 34948, 35355,
    35764, 36176, 36591, 37008, 37429, 37852, 38278, 38706, 39138, 39572, 40009, 40449, 40891,
    41337, 41785, 42236, 42690, 43147, 43606, 44069, 44534, 45002, 45473, 45947, 46423, 46903,
    47385, 47871, 48359, 48850, 49344, 49841, 50341, 50844, 51349, 51858, 52369, 52884, 53401,
    53921, 54445, 54971, 55500, 56032, 56567, 57105, 57646, 58190, 58737, 59287, 59840, 60396,
    60955, 61517, 62082, 62650, 63221, 63795, 64372, 64952, 65535,
};
constexpr std::int64_t kFull = 65535;
// Relative luminance in 65535 * 10000ths: the weights of red, green and blue sum to 10000.
constexpr std::int64_t kWeightRed = 2126, kWeightGreen = 7152, kWeightBlue = 722;
constexpr std::int64_t kWhite = kFull * 10000;
// The 0.05 that both sides of the ratio add.
constexpr std::int64_t kFlare = kWhite / 20;

std::int64_t Luminance(Color color) {
  return kWeightRed * kLinear[static_cast<std::size_t>(RedOf(color))] +
         kWeightGreen * kLinear[static_cast<std::size_t>(GreenOf(color))] +
         kWeightBlue * kLinear[static_cast<std::size_t>(BlueOf(color))];
}

// A luminance that a colour must stand apart from, and by how much.
struct Apart {
  std::int64_t Luminance;
  LeastContrast Bound;
};

bool Meets(std::int64_t luminance, std::initializer_list<Apart> bounds) {
  return std::all_of(bounds.begin(), bounds.end(), [luminance](const Apart& apart) {
    const std::int64_t lighter = std::max(luminance, apart.Luminance) + kFlare;
    const std::int64_t darker = std::min(luminance, apart.Luminance) + kFlare;
    return lighter * apart.Bound.Per >= apart.Bound.Times * darker;
  });
}

// Whether luminance a is nearer to `from` than b is, as ratios: the smaller change of
// lightness as the eye sees it.
bool Nearer(std::int64_t a, std::int64_t b, std::int64_t from) {
  const auto ratio = [from](std::int64_t to) {
    return std::pair{std::max(to, from) + kFlare, std::min(to, from) + kFlare};
  };
  const auto [aHigh, aLow] = ratio(a);
  const auto [bHigh, bLow] = ratio(b);
  return aHigh * bLow < bHigh * aLow;
}

// The colour of the same hue with luminance at least target (when lighter) or at most target
// (when darker): mixed with white, or scaled, in linear light, each component then rounded
// away from the colour's own luminance to the nearest sRGB step.
Color MoveTo(Color color, std::int64_t target) {
  const std::int64_t own = Luminance(color);
  std::int64_t channels[3] = {kLinear[static_cast<std::size_t>(RedOf(color))],
                              kLinear[static_cast<std::size_t>(GreenOf(color))],
                              kLinear[static_cast<std::size_t>(BlueOf(color))]};
  int steps[3] = {};
  for (int i = 0; i < 3; ++i) {
    std::int64_t& channel = channels[i];
    if (target > own) {
      const std::int64_t gap = kWhite - own;
      channel += ((kFull - channel) * (target - own) + gap - 1) / gap;
      steps[i] = static_cast<int>(std::lower_bound(kLinear.begin(), kLinear.end(), channel) -
                                  kLinear.begin());
    } else {
      channel = channel * target / own;
      steps[i] = static_cast<int>(std::upper_bound(kLinear.begin(), kLinear.end(), channel) -
                                  kLinear.begin()) -
                 1;
    }
  }
  return RgbColor(steps[0], steps[1], steps[2]);
}

// The colour itself when it meets the bounds; else the nearest in lightness that does.
Color Adjusted(Color color, std::initializer_list<Apart> bounds) {
  const std::int64_t own = Luminance(color);
  if (Meets(own, bounds)) return color;
  // Where the allowed lightnesses begin and end: each bound's lightest darker and darkest
  // lighter luminance, and black and white.
  std::vector<std::int64_t> targets = {0, kWhite};
  for (const Apart& apart : bounds) {
    const std::int64_t base = apart.Luminance + kFlare;
    const std::int64_t above = (apart.Bound.Times * base + apart.Bound.Per - 1) / apart.Bound.Per;
    const std::int64_t below = apart.Bound.Per * base / apart.Bound.Times;
    if (above - kFlare <= kWhite) targets.push_back(above - kFlare);
    if (below - kFlare >= 0) targets.push_back(below - kFlare);
  }
  // Nearest first; of two as near, the lighter.
  std::sort(targets.begin(), targets.end(), [own](std::int64_t a, std::int64_t b) {
    return Nearer(a, b, own) || (!Nearer(b, a, own) && a > b);
  });
  for (const std::int64_t target : targets) {
    if (target == own || !Meets(target, bounds)) continue;
    const Color moved = MoveTo(color, target);
    if (Meets(Luminance(moved), bounds)) return moved;
  }
  return color;  // no bound set here leaves no lightness at all
}

}  // namespace

double ContrastRatio(Color a, Color b) {
  const std::int64_t la = Luminance(a), lb = Luminance(b);
  return static_cast<double>(std::max(la, lb) + kFlare) /
         static_cast<double>(std::min(la, lb) + kFlare);
}

MazeColors KeepVisible(const MazeColors& colors) {
  MazeColors visible = colors;
  const std::int64_t background = Luminance(colors.Background);
  visible.Wall = Adjusted(colors.Wall, {{background, kWallContrast}});
  visible.Ahead = Adjusted(colors.Ahead, {{background, kMarkerContrast}});
  visible.Backtrack = Adjusted(
      colors.Backtrack, {{background, kMarkerContrast}, {Luminance(visible.Ahead), kMarkersApart}});
  return visible;
}

}  // namespace halvick
