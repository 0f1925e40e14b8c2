#pragma once

#include <chrono>

namespace halvick {

// What a binding gives the frame pacer (pacing/frame_pacer.h): a steady clock, the system's
// timed wait for events, an input pump and a present. The pacer decides when each is used;
// the binding only makes the system calls.
class FrameHost {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~FrameHost() = default;

  // The time on a steady clock, from any origin. Called a few times per millisecond at most.
  virtual Duration Now() = 0;

  // Sleeps in the system's own wait for events until timeout has passed (rounded up to the
  // timer's unit, so it does not wake early) or an event comes, and handles what came:
  // handlers may run, and one may end the program. It may return early; the pacer reads the
  // clock and waits again as needed.
  virtual void WaitForEvents(Duration timeout) = 0;

  // Handles every pending event without waiting; handlers may run.
  virtual void PumpEvents() = 0;

  // Shows what was drawn since the last call. The pacer calls it at most once per frame.
  virtual void Present() {}

  // Whether something drawn waits to be shown: a wait then wakes when the frame is over.
  virtual bool PresentPending() { return false; }
};

}  // namespace halvick
