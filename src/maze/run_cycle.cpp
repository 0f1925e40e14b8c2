#include <cstdint>

#include "maze/maze.h"

namespace halvick {

void Maze::RunCycle(Surface& window) {
  Phase = 1;
  for (;;) {
    switch (Phase) {
      case 1:
        LayoutMaze(window);
        if (!MazeSkipped) {
          AllocateGrids();
          // Allocation sets MazeSkipped when memory runs out; then there is no grid.
          if (!MazeSkipped) PrepareGrid(window);
        }
        break;
      case 2:
        if (!MazeSkipped) CarveMaze();
        break;
      case 3:
        // Shown even when skipped: the window is cleared and the last maze, if any, redrawn.
        window.Refresh();
        Pause(ShowPause);
        break;
      case 4:
        if (!MazeSkipped) SolveMaze(window);
        break;
      default:
        if (!MazeSkipped) Pause(RestPause);
        Phase = 0;
        break;
    }
    Phase = static_cast<std::int16_t>(Phase + 1);
  }
}

}  // namespace halvick
