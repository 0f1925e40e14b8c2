#pragma once

#include <chrono>

namespace halvick {

// What a binding gives the paced yielder (pacing/paced_yielder.h): a steady clock, the
// system's timed wait for events, an input pump, a present and, where it knows it, the length
// of a display frame. The yielder decides when each is used; the binding only makes the
// system calls.
class FrameHost {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~FrameHost() = default;

  // The time on a steady clock, from any origin. Called a few times per millisecond at most.
  virtual Duration Now() = 0;

  // Sleeps in the system's own wait for events until timeout has passed (rounded up to the
  // timer's unit, so it does not wake early) or an event comes, and handles what came:
  // handlers may run, and one may end the program. It may return early; the yielder reads
  // the clock and waits again as needed.
  virtual void WaitForEvents(Duration timeout) = 0;

  // Handles every pending event without waiting; handlers may run.
  virtual void PumpEvents() = 0;

  // Shows what was drawn since the last call. The yielder calls it at most once per frame.
  virtual void Present() {}

  // Whether something drawn waits to be shown: a wait then wakes when the frame is over.
  virtual bool PresentPending() { return false; }

  // One display frame, where the system reports its refresh rate; zero where it does not
  // (60 Hz is taken). Read once, when the paced yielder is made.
  virtual Duration Frame() const { return Duration::zero(); }
};

}  // namespace halvick
