#include "engine/maze.h"

#include "display/draw_maze.h"

namespace halvick {

Maze::Maze(Settings& settings, RandomSource& random, Yielder& yielder)
    : settings_(settings), draws_(random), yields_(yielder) {}

void Maze::ResetRunState() {
  layout_.MarginX = 0;
  layout_.MarginY = 0;
  layout_.ImageWidth = 0;
  layout_.ImageHeight = 0;
  layout_.MazeSkipped = false;
  grid_.ClearBlock();
  grid_.ResetCursor();
  phase_ = kPhaseLayOut;
}

void Maze::SetScreenPixels(std::int16_t width, std::int16_t height) {
  layout_.ScreenPixelsX = width;
  layout_.ScreenPixelsY = height;
}

void Maze::Relayout(std::int16_t width, std::int16_t height) {
  SetScreenPixels(width, height);
  yields_.RequestRestart();
}

void Maze::AllocateGrids() {
  // Drop the previous maze first so that two mazes never have to fit in memory at once.
  walk_.Release();
  // The fresh memory is written in blocks with step yields between them, so that input is
  // handled while a large maze's grids are made.
  if (grid_.Allocate(layout_.MazeCols, layout_.MazeRows, &yields_) &&
      walk_.Allocate(static_cast<std::size_t>(grid_.Columns() + 2) *
                             static_cast<std::size_t>(grid_.Rows() + 2) +
                         1,
                     &yields_)) {
    return;
  }
  // Too large for this machine (or the end or a restart came while the grids were made): idle
  // like a window without area, with no half-made grids.
  grid_.Release();
  walk_.Release();
  layout_.MazeCols = 0;
  layout_.MazeRows = 0;
  layout_.MazeSkipped = true;
}

void Maze::DrawMaze(Surface& window) const { halvick::DrawMaze({layout_, grid_, settings_}, window); }

void Maze::DrawPathMarker(Surface& window, std::int16_t c, std::int16_t r, Direction d,
                          Color color) const {
  halvick::DrawPathMarker(layout_, window, c, r, d, color);
}

void Maze::SolveMaze(Surface& window) {
  walk_.SolveMaze(grid_, layout_, settings_, yields_, window);
}

void Maze::StepAhead(Surface& window, std::int32_t i) {
  if (i < 0) return;
  walk_.StepAhead(grid_, layout_, settings_, window, static_cast<std::size_t>(i));
}

}  // namespace halvick
