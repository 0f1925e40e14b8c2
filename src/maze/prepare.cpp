#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "maze/maze.h"

namespace halvick {

namespace {

// The cell on border side s whose coordinate along that border is drawn now.
void DrawBorderCell(Maze& maze, Direction s, std::int16_t& x, std::int16_t& y) {
  const auto lastCol = static_cast<std::int16_t>(maze.MazeCols - 1);
  const auto lastRow = static_cast<std::int16_t>(maze.MazeRows - 1);
  switch (s) {
    case 0:
      x = static_cast<std::int16_t>(maze.RandomBelow(maze.MazeCols));
      y = 0;
      break;
    case 1:
      x = lastCol;
      y = static_cast<std::int16_t>(maze.RandomBelow(maze.MazeRows));
      break;
    case 2:
      x = static_cast<std::int16_t>(maze.RandomBelow(maze.MazeCols));
      y = lastRow;
      break;
    default:
      x = 0;
      y = static_cast<std::int16_t>(maze.RandomBelow(maze.MazeRows));
      break;
  }
}

}  // namespace

void Maze::PrepareGrid(Surface& window) {
  const std::int32_t cols = MazeCols;
  const std::int32_t rows = MazeRows;
  // Only a grid allocated for this geometry can be prepared.
  if (cols < 1 || rows < 1 || cols > 32766 || rows > 32766 || CellGrid.Columns() != cols + 3 ||
      CellGrid.Stride() != rows + 3 || TrailGrid.Size() != CellGrid.Size()) {
    return;
  }

  if (settings.RandomColors) {
    for (Color* color : {&settings.WallColor, &settings.BackgroundColor, &settings.AheadColor,
                         &settings.BacktrackColor}) {
      const std::int32_t red = RandomBelow(255);
      const std::int32_t green = RandomBelow(255);
      const std::int32_t blue = RandomBelow(255);
      *color = red + 256 * green + 65536 * blue;
    }
  }
  window.SetBackColor(settings.BackgroundColor);
  window.SetForeColor(settings.WallColor);

  // Clear the maze cells; the spare columns and rows are never written.
  const auto stride = static_cast<std::size_t>(CellGrid.Stride());
  const auto at = [stride](std::int32_t c, std::int32_t r) {
    return static_cast<std::size_t>(c) * stride + static_cast<std::size_t>(r);
  };
  std::int32_t* const cells = CellGrid.Data();
  std::int32_t* const trail = TrailGrid.Data();
  for (std::int32_t c = 0; c < cols; ++c) {
    std::fill_n(cells + at(c, 0), rows, 0);
    std::fill_n(trail + at(c, 0), rows, 0);
  }

  // Outer wall.
  for (std::int32_t c = 0; c < cols; ++c) {
    cells[at(c, 0)] |= WallNorth;
    cells[at(c, rows - 1)] |= WallSouth;
  }
  for (std::int32_t r = 0; r < rows; ++r) {
    cells[at(cols - 1, r)] |= WallEast;
    cells[at(0, r)] |= WallWest;
  }

  // Entrance on a random side: visited from the start through its opening.
  const auto s = static_cast<Direction>(RandomBelow(4));
  DrawBorderCell(*this, s, EntranceX, EntranceY);
  std::int32_t& entrance = cells[at(EntranceX, EntranceY)];
  entrance = (entrance | InFlag(s)) & ~WallFlag(s);
  EntranceSide = s;
  CarveX = EntranceX;
  CarveY = EntranceY;
  StackTop = 0;

  // Exit on the opposite side: its opening counts as carved out, so the carver never looks
  // through it, and the cell itself waits to be entered like any other.
  const auto t = static_cast<Direction>(Opposite(s));
  DrawBorderCell(*this, t, ExitX, ExitY);
  std::int32_t& exit = cells[at(ExitX, ExitY)];
  exit = (exit | ExitCell | OutFlag(t)) & ~WallFlag(t);
  ExitSide = t;

  ImageCol = -1;
  ImageRow = -1;
  if (ImageWidth < 1) {
    window.SetPictureVisible(false);
    return;
  }
  const double hall = HallWidth;
  const double width = ImageWidth;
  const double height = ImageHeight;
  // The block needs a ring of at least three cells around it, so the maze passes all round.
  if (HallWidth < 1 || ImageHeight < 0 || !((width + 10) / hall + 7 < cols) ||
      !((height + 10) / hall + 7 < rows)) {
    window.SetPictureVisible(false);
    return;
  }

  // The fit test keeps both ranges at 1 or more and the whole block inside the maze.
  const auto colRange = static_cast<std::int32_t>(RoundHalfEven(cols - width / hall - 6));
  ImageCol = static_cast<std::int16_t>(RandomBelow(colRange) + 3);
  const auto rowRange = static_cast<std::int32_t>(RoundHalfEven(rows - height / hall - 6));
  ImageRow = static_cast<std::int16_t>(RandomBelow(rowRange) + 3);
  const auto blockW = static_cast<std::int32_t>(RoundHalfEven((width + 2) / hall));
  const auto blockH = static_cast<std::int32_t>(RoundHalfEven((height + 2) / hall));

  // Centred in the block; the halving keeps its half pixel.
  const std::int32_t hallPixels = HallWidth;
  const float top = static_cast<float>((blockH + 1) * hallPixels - ImageHeight) / 2.0f +
                    static_cast<float>(ImageRow * hallPixels + MarginY);
  const float left = static_cast<float>((blockW + 1) * hallPixels - ImageWidth) / 2.0f +
                     static_cast<float>(ImageCol * hallPixels + MarginX);
  window.SetPictureTop(top);
  window.SetPictureLeft(left);
  window.SetPictureVisible(true);

  // Mark the block visited so the carver never enters it; its walls come with the carving.
  for (std::int32_t i = 0; i <= blockW; ++i) {
    for (std::int32_t j = 0; j <= blockH; ++j) cells[at(ImageCol + i, ImageRow + j)] |= InNorth;
  }
}

}  // namespace halvick
