#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/rounding.h"
#include "engine/maze.h"

namespace halvick {

namespace {

constexpr std::int32_t kInt16Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kInt16Min = std::numeric_limits<std::int16_t>::min();

bool FitsInt16(std::int64_t value) { return value >= kInt16Min && value <= kInt16Max; }

// Pixels for a length in twips, rounded half to even, within what the 16-bit geometry holds.
std::int16_t Pixels(double twips, double twipsPerPixel) {
  const double pixels = twips / twipsPerPixel;
  if (!std::isfinite(pixels) || pixels <= 0) return 0;
  return static_cast<std::int16_t>(
      std::min<double>(RoundHalfEven(pixels), std::numeric_limits<std::int16_t>::max()));
}

// Whole cells of side hall that fit into pixels with room for a margin: pixels / hall - 1,
// rounded. hall >= 1 and pixels <= 32767 keep it within -1 .. 32766.
std::int32_t CellsAcross(std::int16_t pixels, std::int32_t hall) {
  return static_cast<std::int32_t>(
      RoundHalfEven(static_cast<double>(pixels) / static_cast<double>(hall) - 1.0));
}

// Half the pixels left over beside cells whole cells of side hall, rounded.
std::int32_t MarginFor(std::int16_t pixels, std::int32_t cells, std::int32_t hall) {
  const std::int64_t rest = std::int64_t{pixels} - std::int64_t{cells} * hall;
  return static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(rest) / 2.0));
}

}  // namespace

std::pair<std::int16_t, std::int16_t> ScreenPixels(const WindowMetrics& metrics) {
  return {Pixels(metrics.WidthTwips, metrics.TwipsPerPixelX),
          Pixels(metrics.HeightTwips, metrics.TwipsPerPixelY)};
}

void Maze::LayoutMaze(Surface& window) {
  MazeLayout& layout = layout_;
  // A window without area: no maze this cycle, and nothing else changes.
  if (layout.ScreenPixelsX < 1 || layout.ScreenPixelsY < 1) {
    layout.MazeSkipped = true;
    return;
  }
  layout.MazeSkipped = false;

  // The upper bound is exclusive; equal bounds draw nothing. With inverted bounds the draw
  // lies in maxHall - minHall - 1 .. 0, so the hall width lies in maxHall - 1 .. minHall.
  // Bounds edited below 1 can give a width below 1, which is raised to 1 so that the saver
  // still shows mazes: the draws stay as they are.
  const std::int32_t minHall = settings_.MinHallWidth;
  const std::int32_t maxHall = settings_.MaxHallWidth;
  std::int32_t hall = minHall + RandomBelow(maxHall - minHall);
  if (hall < 1) hall = 1;

  // A hall so wide that fewer than two cells fit is treated like a window without area, and
  // the previous maze's geometry stays for its repaints: the new geometry is worked out in
  // locals and kept only when it is usable.
  const std::int32_t cols = CellsAcross(layout.ScreenPixelsX, hall);
  const std::int32_t rows = CellsAcross(layout.ScreenPixelsY, hall);
  if (cols < 2 || rows < 2) {
    layout.MazeSkipped = true;
    return;
  }
  const std::int32_t marginX = MarginFor(layout.ScreenPixelsX, cols, hall);
  const std::int32_t marginY = MarginFor(layout.ScreenPixelsY, rows, hall);
  if (!FitsInt16(marginX) || !FitsInt16(marginY)) {
    layout.MazeSkipped = true;
    return;
  }

  layout.HallWidth = static_cast<std::int16_t>(hall);
  layout.MazeCols = cols;
  layout.MazeRows = rows;
  layout.MarginX = static_cast<std::int16_t>(marginX);
  layout.MarginY = static_cast<std::int16_t>(marginY);

  // The picture: one file of the list, each equally likely. Any failure leaves this maze
  // without one; the picture control keeps whatever it showed.
  layout.ImageWidth = -1;
  layout.ImageHeight = -1;
  const std::int32_t count = settings_.ImageCount;
  if (count < 1) return;
  const std::int32_t pick = RandomBelow(count);
  // A count edited beyond the list's slots can pick an index that has no slot.
  if (pick < 0 || pick >= Settings::kImageSlots) return;
  const auto size = window.LoadPicture(settings_.ImageFiles[static_cast<std::size_t>(pick)]);
  if (!size) return;
  // A size that the 16-bit geometry cannot hold is no picture either.
  if (size->Width < 0 || size->Height < 0 || size->Width > kInt16Max || size->Height > kInt16Max) {
    return;
  }
  layout.ImageWidth = static_cast<std::int16_t>(size->Width);
  layout.ImageHeight = static_cast<std::int16_t>(size->Height);
}

}  // namespace halvick
