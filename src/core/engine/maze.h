#pragma once

#include <cstdint>
#include <utility>

#include "display/solver_walk.h"
#include "display/surface.h"
#include "maze/layout.h"
#include "maze/maze_grid.h"
#include "maze/random_draws.h"
#include "maze/random_source.h"
#include "pacing/engine_yields.h"
#include "pacing/yielder.h"
#include "settings/settings.h"

namespace halvick {

// Phases of the run cycle: which step it performs next.
inline constexpr std::int16_t kPhaseLayOut = 1;  // lay out and prepare a new maze
inline constexpr std::int16_t kPhaseCarve = 2;
inline constexpr std::int16_t kPhaseShow = 3;  // refresh, then Pause 50000
inline constexpr std::int16_t kPhaseSolve = 4;
inline constexpr std::int16_t kPhaseRest = 5;  // Pause 20000; so does every other value

// Pause lengths of the run cycle.
inline constexpr float ShowPause = 50000;
inline constexpr float RestPause = 20000;

// The window's size in whole pixels (twips over twips per pixel, rounded half to even), within
// what the engine's 16-bit geometry holds: what a maze is laid out on.
std::pair<std::int16_t, std::int16_t> ScreenPixels(const WindowMetrics& metrics);

// The maze engine of a process: the run state in three parts (the layout, the grid with its
// carving cursor, the solver's walk) and the procedures that work on them in place, reading
// and (for random colours) writing the settings record it is given. The program object owns
// one; tests make their own.
class Maze {
 public:
  Maze(Settings& settings, RandomSource& random, Yielder& yielder);

  // --- State, read-only ---
  const MazeLayout& Layout() const { return layout_; }
  const MazeGrid& Grid() const { return grid_; }
  const SolverWalk& Walk() const { return walk_; }
  std::int16_t Phase() const { return phase_; }

  // --- Model ---
  // Start values of the run state (the settings and the grids are left alone).
  void ResetRunState();
  // The window size in pixels, which the saver window measures when it is activated.
  void SetScreenPixels(std::int16_t width, std::int16_t height);
  std::int32_t RandomBelow(std::int32_t n) { return draws_.RandomBelow(n); }
  // Yields 1 + 4 * ceil(count) times (once when count <= 0); false when the program ended
  // or a restart came meanwhile.
  bool Pause(float count) { return yields_.Pause(count); }
  // The program has ended (Yielder::End: the run cycle, and any pause or carving under way,
  // returns once the yield it ended in has returned) or a restart is pending: work under
  // way is to be left at once.
  bool Interrupted() const { return yields_.Interrupted(); }
  // A new window size: the maze under way is abandoned once the yield the request came in
  // has returned, and the cycle starts a new maze for the new size. The saver window calls
  // it when its window is resized (SaverWindow::Form_Resize).
  void Relayout(std::int16_t width, std::int16_t height);
  // Ends this engine's run cycle alone (its monitor went away): it returns once the yield it
  // is in has returned, as at the program's end.
  void Retire() { yields_.Retire(); }

  // --- Layout and picture choice ---
  void LayoutMaze(Surface& window);
  // Fresh zeroed grids and stacks for MazeCols x MazeRows, written in blocks with step yields
  // between them. If they cannot be had (out of memory, or more entries than the target can
  // index) or the end or a restart comes meanwhile, sets MazeSkipped, sets MazeCols and MazeRows
  // to 0 and leaves no grid behind.
  void AllocateGrids();

  // --- Grid preparation ---
  void PrepareGrid(Surface& window);

  // --- Carving ---
  void CarveMaze() { grid_.CarveMaze(draws_, yields_); }
  Direction ChooseDirection() { return grid_.ChooseDirection(draws_); }
  std::int32_t Backtrack() { return grid_.Backtrack(); }

  // --- Run cycle: mazes one after another until the program ends; returns then ---
  void RunCycle(Surface& window);
  // One maze for a still picture: a pass of the cycle without its show and rest pauses. Lays
  // out and prepares the maze, carves it, refreshes the window (which draws the walls) and
  // walks the solver to the exit; a maze skipped for want of room leaves only the refresh.
  void RunOnce(Surface& window);
  // No maze: the window cleared to the settings' background colour, its paint handler left
  // to draw nothing.
  void ShowBackground(Surface& window);

  // --- Display ---
  void DrawMaze(Surface& window) const;
  void DrawPathMarker(Surface& window, std::int16_t c, std::int16_t r, Direction d,
                      Color color) const;
  void SolveMaze(Surface& window);
  void StepAhead(Surface& window, std::int32_t i);

 private:
  Settings& settings_;
  RandomDraws draws_;
  EngineYields yields_;
  MazeLayout layout_;
  MazeGrid grid_;
  SolverWalk walk_;
  std::int16_t phase_ = kPhaseLayOut;
};

}  // namespace halvick
