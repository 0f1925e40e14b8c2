/*
 * Runs further mazes as lanes of a shared yielder. Adding one builds it on the heap, starts its
 * lane and then stores it; the lane measures the window and runs the cycle, and its closing
 * callback erases the maze. Removal only asks the cycle to end, so the object outlives its running
 * code.
 */
#include "host/monitor_mazes.h"

#include <memory>
#include <utility>
#include <vector>

namespace halvick {

void MonitorMaze::Form_Resize() {
  // Before the lane's first turn there is nothing to restart, and that turn measures the window
  // itself.
  if (!started_) return;
  const auto [width, height] = ScreenPixels(window_.Metrics());
  engine_.Relayout(width, height);
}

MonitorMaze* MonitorMazes::Add(Surface& window, ScreenPresenter& presenter,
                               std::function<void()> released) {
  if (yields_.Ended()) return nullptr;
  auto made = std::make_unique<MonitorMaze>(
      record_, UniformRandom::DerivedSeed(random_.SequenceSeed(), made_ + 1), yields_, window);
  MonitorMaze* maze = made.get();
  const bool started = yields_.StartLane(
      [maze] {
        maze->started_ = true;
        const auto [width, height] = ScreenPixels(maze->Window().Metrics());
        maze->Engine().SetScreenPixels(width, height);
        maze->Engine().RunCycle(maze->Window());
      },
      presenter,
      [this, maze, released = std::move(released)] {
        std::erase_if(mazes_, [maze](const auto& m) { return m.get() == maze; });
        if (released) released();
      });
  if (!started) return nullptr;
  // Counted only after a successful start, so a failed call uses up no seed number.
  ++made_;
  mazes_.push_back(std::move(made));
  return maze;
}

void MonitorMazes::Remove(MonitorMaze& maze) {
  const bool ours = std::any_of(mazes_.begin(), mazes_.end(),
                                [&maze](const auto& m) { return m.get() == &maze; });
  if (ours) maze.Engine().Retire();
}

}  // namespace halvick
