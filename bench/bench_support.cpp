#include "bench_support.h"

namespace halvick::bench {

void EmptyYielder::PauseYield() {}
void EmptyYielder::StepYield() {}

void DiscardSurface::SetBackColor(Color) {}
void DiscardSurface::SetForeColor(Color) {}
void DiscardSurface::Refresh() {}
void DiscardSurface::DrawLine(float, float, float, float, Color) {}
void DiscardSurface::DrawBox(float, float, float, float, Color) {}
std::optional<PictureSize> DiscardSurface::LoadPicture(const std::string&) { return std::nullopt; }
void DiscardSurface::SetPictureTop(float) {}
void DiscardSurface::SetPictureLeft(float) {}
void DiscardSurface::SetPictureVisible(bool) {}
WindowMetrics DiscardSurface::Metrics() const { return Window; }

void ConfigureMaze(Maze& maze, DiscardSurface& window, int width, int height, int hall) {
  maze.ResetRunState();
  maze.settings.RandomColors = false;
  maze.settings.MinHallWidth = static_cast<std::int16_t>(hall);
  maze.settings.MaxHallWidth = static_cast<std::int16_t>(hall);
  maze.settings.ImageCount = 0;
  maze.settings.SolutionDelay = 0;  // no pause before a solver try: one yield
  maze.ScreenPixelsX = static_cast<std::int16_t>(width);
  maze.ScreenPixelsY = static_cast<std::int16_t>(height);
  window.Window.TwipsPerPixelX = 15;
  window.Window.TwipsPerPixelY = 15;
  window.Window.WidthTwips = 15.0 * width;
  window.Window.HeightTwips = 15.0 * height;
}

WalkCounts CountWalk(const Maze& maze) {
  WalkCounts counts;
  std::int64_t marked = 0;
  for (std::int32_t c = 0; c < maze.MazeCols; ++c) {
    for (std::int32_t r = 0; r < maze.MazeRows; ++r) {
      const std::int32_t v = maze.TrailGrid(c, r);
      if (v == 0) continue;
      ++marked;
      if (v < 2000) {
        ++counts.BackUps;
        counts.Passes += 5;
      } else {
        ++counts.PathCells;
        counts.Passes += v - AheadMarker + 1;
      }
    }
  }
  // Every marked cell but the entrance was entered by one move, and so was the exit.
  counts.Moves = marked;
  counts.PathCells += 1;
  return counts;
}

std::int64_t GridBytes(const Maze& maze) {
  const auto words = static_cast<std::int64_t>(maze.CellGrid.Size() + maze.TrailGrid.Size());
  const auto entries =
      static_cast<std::int64_t>(maze.StackX.size() + maze.StackY.size() + maze.WalkX.size() +
                                maze.WalkY.size() + maze.WalkTry.size());
  return words * 4 + entries * 2;
}

}  // namespace halvick::bench
