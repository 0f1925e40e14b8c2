#include "bench_support.h"

#include <chrono>
#include <thread>

namespace halvick::bench {

void EmptyYielder::PauseYield() {}
void EmptyYielder::StepYield() {}

void PacedStepYielder::PauseYield() {}
FrameHost::Duration PacedStepYielder::SteadyHost::Now() {
  return std::chrono::steady_clock::now().time_since_epoch();
}
void PacedStepYielder::SteadyHost::WaitForEvents(Duration timeout) {
  std::this_thread::sleep_for(timeout);
}
void PacedStepYielder::SteadyHost::PumpEvents() {}

void DiscardSurface::CoverScreen() {}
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

void ConfigureMaze(Settings& settings, Maze& maze, DiscardSurface& window, int width, int height,
                   int hall) {
  maze.ResetRunState();
  settings.RandomColors = false;
  settings.MinHallWidth = static_cast<std::int16_t>(hall);
  settings.MaxHallWidth = static_cast<std::int16_t>(hall);
  settings.ImageCount = 0;
  settings.SolutionDelay = 0;  // no pause before a solver try: one yield
  maze.SetScreenPixels(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  window.Window.TwipsPerPixelX = 15;
  window.Window.TwipsPerPixelY = 15;
  window.Window.WidthTwips = 15.0 * width;
  window.Window.HeightTwips = 15.0 * height;
}

WalkCounts CountWalk(const MazeGrid& grid) {
  WalkCounts counts;
  std::int64_t marked = 0;
  for (std::int32_t c = 0; c < grid.Columns(); ++c) {
    for (std::int32_t r = 0; r < grid.Rows(); ++r) {
      const std::int32_t v = grid.TrailGrid(c, r);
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
  const MazeGrid& grid = maze.Grid();
  // CellGrid and TrailGrid, 4 bytes a word.
  const auto words = 2 * static_cast<std::int64_t>(grid.Words());
  // The carving stack (columns and rows), which the grid does not show: one entry for every
  // cell of the grid with a ring of border cells, and one more, as in the solver's path
  // (columns, rows and tries). 2 bytes an entry.
  const std::int64_t stackEntries = (std::int64_t{grid.Columns()} + 2) * (grid.Rows() + 2) + 1;
  const auto entries = 2 * stackEntries + 3 * static_cast<std::int64_t>(maze.Walk().Capacity());
  return words * 4 + entries * 2;
}

}  // namespace halvick::bench
