#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "display/surface.h"
#include "engine/maze.h"
#include "maze/random_source.h"
#include "maze/uniform_random.h"
#include "pacing/yielder.h"
#include "settings/settings.h"

namespace halvick {

// A maze on a monitor beyond the program's own: its own copy of the settings record (random
// colours are drawn into it), its own generator and its own engine, drawing on a surface of
// the binding's.
class MonitorMaze {
 public:
  MonitorMaze(const Settings& record, std::uint64_t seed, Yielder& yields, Surface& window)
      : settings_(record), random_(seed), engine_(settings_, random_, yields), window_(window) {}
  MonitorMaze(const MonitorMaze&) = delete;
  MonitorMaze& operator=(const MonitorMaze&) = delete;

  Maze& Engine() { return engine_; }
  const Maze& Engine() const { return engine_; }
  Surface& Window() { return window_; }
  const Settings& SettingsCopy() const { return settings_; }
  // The surface's paint handler: draws this maze, as SaverWindow::Form_Paint draws the first.
  void Form_Paint() { engine_.DrawMaze(window_); }
  // Its window's size has changed (its surface already has the new size): as
  // SaverWindow::Form_Resize, a new maze for the new size once its cycle runs.
  void Form_Resize();

 private:
  Settings settings_;
  UniformRandom random_;
  Maze engine_;
  Surface& window_;
  bool started_ = false;  // its cycle has measured the window
  friend class MonitorMazes;
};

// The saver's mazes beyond the program's own (the primary monitor's): one for each further
// monitor, each run on a lane of the program's yielder, taking turns with the program's own
// cycle. The n-th maze made in a run (1, 2, ...) draws from a generator seeded by
// UniformRandom::DerivedSeed from the program's sequence seed, so that a seed replays every
// monitor whatever the timing; its settings are a copy of the record when it is added.
class MonitorMazes {
 public:
  MonitorMazes(const Settings& record, RandomSource& programRandom, Yielder& yields)
      : record_(record), random_(programRandom), yields_(yields) {}
  MonitorMazes(const MonitorMazes&) = delete;
  MonitorMazes& operator=(const MonitorMazes&) = delete;

  // A maze on window, shown through presenter, that starts at the program's next yield: it
  // measures the window then and runs its cycle until the program ends or it is removed.
  // released runs (on the thread's own stack) once its cycle has returned; until then the
  // surface and the presenter must stay. nullptr, adding nothing, where the yielder runs one
  // maze only or the program has ended: the binding then covers that monitor instead.
  MonitorMaze* Add(Surface& window, ScreenPresenter& presenter,
                   std::function<void()> released = nullptr);
  // Ends that maze's cycle: it returns at its next turn, then released runs. A maze removed
  // already, or not of these, is left alone.
  void Remove(MonitorMaze& maze);
  // The mazes whose cycles have not returned yet.
  std::size_t Count() const { return mazes_.size(); }
  // Once the program has ended and its own cycle has returned: each maze's cycle returns.
  void Finish() { yields_.FinishLanes(); }

 private:
  const Settings& record_;
  RandomSource& random_;
  Yielder& yields_;
  std::vector<std::unique_ptr<MonitorMaze>> mazes_;
  std::uint32_t made_ = 0;
};

}  // namespace halvick
