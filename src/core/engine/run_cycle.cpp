#include <cstdint>

#include "engine/maze.h"

namespace halvick {

void Maze::RunCycle(Surface& window) {
  phase_ = kPhaseLayOut;
  while (!yields_.Ended()) {
    switch (phase_) {
      case kPhaseLayOut:
        LayoutMaze(window);
        if (!layout_.MazeSkipped) {
          AllocateGrids();
          // Allocation sets MazeSkipped when memory runs out; then there is no grid.
          if (!layout_.MazeSkipped) PrepareGrid(window);
        }
        break;
      case kPhaseCarve:
        if (!layout_.MazeSkipped) CarveMaze();
        break;
      case kPhaseShow:
        // Shown even when skipped: the window is cleared and the last maze, if any, redrawn.
        window.Refresh();
        // The new maze is shown as soon as it is drawn, not a pause's time later.
        yields_.ShowNow();
        Pause(ShowPause);
        break;
      case kPhaseSolve:
        if (!layout_.MazeSkipped) SolveMaze(window);
        break;
      default:
        if (!layout_.MazeSkipped) Pause(RestPause);
        // The end in the rest pause leaves the phase where it was, as anywhere else.
        if (yields_.Ended()) return;
        phase_ = 0;
        break;
    }
    // The end leaves the phase where it was, as the cycle was left in the middle of it; a
    // restart begins the next maze at once.
    if (yields_.Ended()) return;
    if (yields_.TakeRestart()) {
      phase_ = kPhaseLayOut;
      continue;
    }
    phase_ = static_cast<std::int16_t>(phase_ + 1);
  }
}

void Maze::RunOnce(Surface& window) {
  phase_ = kPhaseLayOut;
  LayoutMaze(window);
  if (!layout_.MazeSkipped) AllocateGrids();
  if (!layout_.MazeSkipped) {
    PrepareGrid(window);
    phase_ = kPhaseCarve;
    CarveMaze();
  }
  phase_ = kPhaseShow;
  window.Refresh();
  if (layout_.MazeSkipped || yields_.Ended()) return;
  phase_ = kPhaseSolve;
  SolveMaze(window);
}

void Maze::ShowBackground(Surface& window) {
  window.SetBackColor(settings_.BackgroundColor);
  window.Refresh();
  yields_.ShowNow();
}

}  // namespace halvick
