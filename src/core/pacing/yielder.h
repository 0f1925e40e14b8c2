#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace halvick {

// One screen's presents, for a maze beyond the first (the first presents through the
// binding's FrameHost): the window of one monitor over that maze's raster.
class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;
  // Shows what was drawn on this screen since the last call. Called at most once per frame,
  // from the thread's own stack.
  virtual void Present() = 0;
  // Whether something drawn on this screen waits to be shown.
  virtual bool PresentPending() = 0;
  // One display frame of this screen, where the system reports its refresh rate; zero where
  // it does not (the binding's FrameHost::Frame is taken). Read when a pause begins afresh.
  virtual std::chrono::nanoseconds Frame() const { return std::chrono::nanoseconds::zero(); }
};

// Gives the binding's event loop a chance to run while the engine works. The engine yields
// exactly as often as its procedures say; what one yield costs is the binding's affair. A
// yield may run event handlers (a repaint, a key that ends the saver) on the engine's own
// stack. Handlers never throw: a handler that ends the program records it here, and the
// engine sees the end once the yield has returned.
class Yielder {
 public:
  virtual ~Yielder() = default;

  // One yield of a Pause, worth one fixed slice of time (25 us by default). The binding may
  // add slices to a deadline and wait for it in the system's timed wait, handling events as
  // they arrive, so that a pause lasts the same time on every machine.
  virtual void PauseYield() = 0;

  // Called once every StepInterval() carving steps; the engine counts the steps in between
  // inline, so that carving runs at its compute speed. Delivers pending events when they
  // are due (about once a millisecond).
  virtual void StepYield() = 0;

  // How many carving steps make one StepYield call: at least 1; 1 calls it at every step.
  // Read when the engine is made.
  virtual std::uint32_t StepInterval() const { return 1; }

  // The solver's marker moved by one cell on the current maze's screen (a move ahead or a
  // step back): counted here, inline, and read by the yielder at its next look at the clock,
  // so that presents can follow the walk.
  void MarkerMoved() { ++moves_; }

  // What was drawn is a complete picture due now (a new maze after its refresh): it is shown
  // as soon as the frame allows, and the next pause starts from now.
  virtual void ShowNow() {}

  // --- Several mazes on one thread: optional; the default runs only the caller's own ---
  // Starts a lane: body (a maze's run cycle) runs on a strand of its own, taking turns with
  // the caller's run cycle at the yields of both, with a pause deadline and presents
  // (through presenter) of its own. Its first turn comes at the caller's next yield; once
  // body has returned, finished runs on the caller's stack, after which the lane holds
  // nothing of the caller's. False, starting nothing, where no strand can be had or the
  // program has ended.
  virtual bool StartLane(std::function<void()> body, ScreenPresenter& presenter,
                         std::function<void()> finished) {
    (void)body, (void)presenter, (void)finished;
    return false;
  }
  // Once the program has ended and the caller's own run cycle has returned: gives every lane
  // its turns until its body has returned (at its next yield), running each finished.
  virtual void FinishLanes() {}

  // The program has ended: the one record of it, for every engine that yields here and for
  // the program's handlers. Once End() has been called a wait under way is left as soon as
  // the event that ended the program has been handled, every later yield returns at once,
  // and the engine's loops, which test Ended() after each yield, return. Never undone.
  void End() { ended_ = true; }
  bool Ended() const { return ended_; }

 protected:
  // The marker's moves since the last call.
  std::uint32_t TakeMoves() { return std::exchange(moves_, 0); }
  // The marker's moves not yet taken.
  std::uint32_t MovesSinceTaken() const { return moves_; }

 private:
  std::uint32_t moves_ = 0;
  bool ended_ = false;
};

}  // namespace halvick
