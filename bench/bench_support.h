#pragma once

// Pieces shared by the benchmarks and the one-maze program: a yield and a surface that do
// nothing, a maze set up for a window size and a fixed hall width, and what a finished
// solver walk did, read back from its trail.

#include <cstdint>
#include <optional>
#include <string>

#include "display/surface.h"
#include "engine/maze.h"
#include "maze/maze_grid.h"
#include "pacing/frame_host.h"
#include "pacing/paced_yielder.h"
#include "pacing/yielder.h"
#include "settings/settings.h"

namespace halvick::bench {

// A yield with empty bodies: the engine pays only for the call.
// Its step yield is called once every 1024 carving steps, as a real binding asks, so that
// carving is measured with the engine's inline step count.
class EmptyYielder : public Yielder {
 public:
  void PauseYield() override;
  void StepYield() override;
  std::uint32_t StepInterval() const override { return 1024; }
};

// The bindings' step yield, for carving measured as the saver carves: the core's
// PacedYielder over a steady clock, called every PacedYielder::kStepInterval steps, reading
// the clock at each call and pumping once a millisecond (a pump that has no events to
// deliver here). Its pause yields have empty bodies, as EmptyYielder's, so that a walk runs
// without pauses.
class PacedStepYielder : public Yielder {
 public:
  void PauseYield() override;
  void StepYield() override { paced_.StepYield(); }
  std::uint32_t StepInterval() const override { return PacedYielder::kStepInterval; }

 private:
  class SteadyHost : public FrameHost {
   public:
    Duration Now() override;
    void WaitForEvents(Duration timeout) override;
    void PumpEvents() override;
  };
  SteadyHost host_;
  PacedYielder paced_{host_};
};

// A surface that discards every call. Its bodies are out of line so that a profile shows
// them as functions of their own, apart from the engine's code.
class DiscardSurface : public Surface {
 public:
  void CoverScreen() override;
  void SetBackColor(Color color) override;
  void SetForeColor(Color color) override;
  void Refresh() override;
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override;
  void DrawBox(float x, float y, float dx, float dy, Color color) override;
  std::optional<PictureSize> LoadPicture(const std::string& path) override;
  void SetPictureTop(float top) override;
  void SetPictureLeft(float left) override;
  void SetPictureVisible(bool visible) override;
  WindowMetrics Metrics() const override;

  WindowMetrics Window{};
};

// Fixed hall width, fixed colours, no pictures and solver delay 0 in the engine's settings,
// and the window size in pixels (each 1 .. 32767). Sets the surface's metrics to match.
void ConfigureMaze(Settings& settings, Maze& maze, DiscardSurface& window, int width, int height,
                   int hall);

// What the solver walk did, read back from the grid's TrailGrid once it has reached the exit. Every
// cell the walk entered except the exit keeps a marker: an exhausted cell a backtrack marker
// (it spent five passes: four tries and the back-up), a cell of the final path an ahead
// marker through side d (it spent d + 1 passes, its last try being the move on).
struct WalkCounts {
  std::int64_t Passes = 0;     // passes of the walk loop, one pause each
  std::int64_t Moves = 0;      // forward moves, the step into the exit included
  std::int64_t BackUps = 0;    // cells backed out of
  std::int64_t PathCells = 0;  // cells of the solution, entrance and exit included
};
WalkCounts CountWalk(const MazeGrid& grid);

// Bytes held by the grids, the carving stack and the solver's path of the engine's maze.
std::int64_t GridBytes(const Maze& maze);

}  // namespace halvick::bench
