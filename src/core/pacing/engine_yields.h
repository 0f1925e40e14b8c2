#pragma once

#include <cstdint>

#include "pacing/yielder.h"

namespace halvick {

// One engine's yields and the conditions its loops test after each of them. Pauses yield
// exactly as often as they are asked to; carving steps are counted inline and reach the
// binding once every StepInterval() of them. The work under way is left when the program
// has ended (the yielder's end, shared by every engine that yields there), when this engine
// alone is retired, or when this engine is to begin a new maze (a restart, after a change of the
// window's size): every pause returns at its next yield and the loops return as soon as they see
// it; the end leaves the run cycle, a restart begins a new maze.
class EngineYields {
 public:
  explicit EngineYields(Yielder& yielder);

  // Yields 1 + 4 * ceil(count) times (once when count <= 0, or for a count that is not a
  // number). Returns false, having stopped early, when the work is interrupted meanwhile.
  bool Pause(float count) {
    yielder_.PauseYield();
    if (Interrupted()) return false;
    return count > 0 ? PauseCounted(count) : true;
  }

  // One carving step: calls the binding's StepYield once every StepInterval() steps.
  // Returns false when the work is interrupted.
  bool StepYield() {
    if (--stepsLeft_ == 0) {
      stepsLeft_ = stepInterval_;
      return CallBinding();
    }
    return !Interrupted();
  }
  // The binding's StepYield, then false when the work is interrupted. Out of line: it comes
  // once every StepInterval() steps, and the carving loop keeps its registers for its own.
  bool CallBinding();

  // The solver's marker moved by one cell: counted by the yielder, so that its presents
  // follow the walk.
  void MarkerMoved() { yielder_.MarkerMoved(); }
  // A complete picture was drawn (a new maze): shown as soon as the frame allows.
  void ShowNow() { yielder_.ShowNow(); }

  // The program has ended, or this engine was retired.
  bool Ended() const { return retired_ || yielder_.Ended(); }
  // Ends this engine's work alone (its monitor went away): its loops return as at the
  // program's end. Never undone.
  void Retire() { retired_ = true; }
  // Abandons the work under way for a new maze.
  void RequestRestart() { restart_ = true; }
  // Whether a restart was requested, clearing the request.
  bool TakeRestart() {
    const bool restart = restart_;
    restart_ = false;
    return restart;
  }
  // The end or a restart is pending: one test for the loops after every yield.
  bool Interrupted() const { return restart_ || Ended(); }

  // For a carving loop that counts its steps in a local: the steps left before the next
  // StepYield call, and the interval to start again from.
  std::uint32_t StepsLeft() const { return stepsLeft_; }
  void SetStepsLeft(std::uint32_t steps) { stepsLeft_ = steps; }
  std::uint32_t StepInterval() const { return stepInterval_; }

 private:
  bool PauseCounted(float count);  // the 4 * ceil(count) yields after the first one

  Yielder& yielder_;
  std::uint32_t stepInterval_;
  std::uint32_t stepsLeft_;
  bool restart_ = false;
  bool retired_ = false;
};

}  // namespace halvick
