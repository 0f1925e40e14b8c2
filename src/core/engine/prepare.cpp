#include <cstdint>

#include "base/rounding.h"
#include "display/visible_colors.h"
#include "engine/maze.h"

namespace halvick {

namespace {

// The cell on border side s of a cols x rows maze whose coordinate along that border is
// drawn now.
void DrawBorderCell(RandomDraws& draws, std::int32_t cols, std::int32_t rows, Direction s,
                    std::int16_t& x, std::int16_t& y) {
  switch (s) {
    case 0:
      x = static_cast<std::int16_t>(draws.RandomBelow(cols));
      y = 0;
      break;
    case 1:
      x = static_cast<std::int16_t>(cols - 1);
      y = static_cast<std::int16_t>(draws.RandomBelow(rows));
      break;
    case 2:
      x = static_cast<std::int16_t>(draws.RandomBelow(cols));
      y = static_cast<std::int16_t>(rows - 1);
      break;
    default:
      x = 0;
      y = static_cast<std::int16_t>(draws.RandomBelow(rows));
      break;
  }
}

}  // namespace

void Maze::PrepareGrid(Surface& window) {
  const std::int32_t cols = grid_.Columns();
  const std::int32_t rows = grid_.Rows();
  if (cols < 1 || rows < 1) return;  // no grid to prepare

  if (settings_.RandomColors) {
    for (Color* color : {&settings_.WallColor, &settings_.BackgroundColor, &settings_.AheadColor,
                         &settings_.BacktrackColor}) {
      const std::int32_t red = RandomBelow(255);
      const std::int32_t green = RandomBelow(255);
      const std::int32_t blue = RandomBelow(255);
      *color = RgbColor(red, green, blue);
    }
    // After the draws, so that a seed gives the same maze either way.
    if (settings_.KeepColorsVisible) {
      const MazeColors visible = KeepVisible({settings_.WallColor, settings_.BackgroundColor,
                                              settings_.AheadColor, settings_.BacktrackColor});
      settings_.WallColor = visible.Wall;
      settings_.AheadColor = visible.Ahead;
      settings_.BacktrackColor = visible.Backtrack;
    }
  }
  window.SetBackColor(settings_.BackgroundColor);
  window.SetForeColor(settings_.WallColor);

  grid_.WallBorder();

  // Entrance on a random side, exit on the opposite one, each at a random place along it.
  std::int16_t x = 0;
  std::int16_t y = 0;
  const auto s = static_cast<Direction>(RandomBelow(4));
  DrawBorderCell(draws_, cols, rows, s, x, y);
  grid_.OpenEntrance(x, y, s);
  const auto t = static_cast<Direction>(Opposite(s));
  DrawBorderCell(draws_, cols, rows, t, x, y);
  grid_.OpenExit(x, y, t);

  grid_.ClearBlock();
  const MazeLayout& layout = layout_;
  if (layout.ImageWidth < 1) {
    window.SetPictureVisible(false);
    return;
  }
  const double hall = layout.HallWidth;
  const double width = layout.ImageWidth;
  const double height = layout.ImageHeight;
  // The block needs a ring of at least three cells around it, so the maze passes all round.
  if (layout.HallWidth < 1 || layout.ImageHeight < 0 || !((width + 10) / hall + 7 < cols) ||
      !((height + 10) / hall + 7 < rows)) {
    window.SetPictureVisible(false);
    return;
  }

  // The fit test keeps both ranges at 1 or more and the whole block inside the maze.
  const auto colRange = static_cast<std::int32_t>(RoundHalfEven(cols - width / hall - 6));
  const auto imageCol = static_cast<std::int16_t>(RandomBelow(colRange) + 3);
  const auto rowRange = static_cast<std::int32_t>(RoundHalfEven(rows - height / hall - 6));
  const auto imageRow = static_cast<std::int16_t>(RandomBelow(rowRange) + 3);
  const auto blockW = static_cast<std::int32_t>(RoundHalfEven((width + 2) / hall));
  const auto blockH = static_cast<std::int32_t>(RoundHalfEven((height + 2) / hall));

  // Centred in the block; the halving keeps its half pixel.
  const std::int32_t hallPixels = layout.HallWidth;
  const float top = static_cast<float>((blockH + 1) * hallPixels - layout.ImageHeight) / 2.0f +
                    static_cast<float>(imageRow * hallPixels + layout.MarginY);
  const float left = static_cast<float>((blockW + 1) * hallPixels - layout.ImageWidth) / 2.0f +
                     static_cast<float>(imageCol * hallPixels + layout.MarginX);
  window.SetPictureTop(top);
  window.SetPictureLeft(left);
  window.SetPictureVisible(true);

  // Mark the block visited so the carver never enters it; its walls come with the carving.
  grid_.ReserveBlock(imageCol, imageRow, blockW, blockH);
}

}  // namespace halvick
