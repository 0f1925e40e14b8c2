#pragma once

#include <cstdint>

#include "pacing/yielder.h"

namespace halvick {

// The engine's yields and its stop conditions. Pauses yield exactly as often as they are
// asked to; carving steps are counted inline and reach the binding once every
// StepInterval() of them. Once a stop or a restart has been requested (from a handler inside
// a yield), every pause returns at its next yield and the engine's loops return as soon as
// they see it: a stop ends the run cycle, a restart begins a new maze.
class Pacer {
 public:
  explicit Pacer(Yielder& yielder);

  // Yields 1 + 4 * ceil(count) times (once when count <= 0, or for a count that is not a
  // number). Returns false, having stopped early, when a stop is requested meanwhile.
  bool Pause(float count) {
    yielder_.PauseYield();
    if (Interrupted()) return false;
    return count > 0 ? PauseCounted(count) : true;
  }

  // One carving step: calls the binding's StepYield once every StepInterval() steps.
  // Returns false when a stop has been requested.
  bool StepYield() {
    if (--stepsLeft_ == 0) {
      stepsLeft_ = stepInterval_;
      yielder_.StepYield();
    }
    return !Interrupted();
  }

  void RequestStop() { interrupts_ |= kStop; }
  bool StopRequested() const { return (interrupts_ & kStop) != 0; }
  // Abandons the work under way for a new maze (after a change of the window's size).
  void RequestRestart() { interrupts_ |= kRestart; }
  // Whether a restart was requested, clearing the request.
  bool TakeRestart() {
    const bool restart = (interrupts_ & kRestart) != 0;
    interrupts_ &= static_cast<std::uint8_t>(~kRestart);
    return restart;
  }
  // A stop or a restart is pending: one test for the loops after every yield.
  bool Interrupted() const { return interrupts_ != 0; }

  // For a carving loop that counts its steps in a local: the steps left before the next
  // StepYield call, and the interval to start again from.
  std::uint32_t StepsLeft() const { return stepsLeft_; }
  void SetStepsLeft(std::uint32_t steps) { stepsLeft_ = steps; }
  std::uint32_t StepInterval() const { return stepInterval_; }
  Yielder& Binding() { return yielder_; }

 private:
  bool PauseCounted(float count);  // the 4 * ceil(count) yields after the first one

  Yielder& yielder_;
  std::uint32_t stepInterval_;
  std::uint32_t stepsLeft_;
  static constexpr std::uint8_t kStop = 1;
  static constexpr std::uint8_t kRestart = 2;
  std::uint8_t interrupts_ = 0;  // kStop and kRestart bits
};

}  // namespace halvick
