#pragma once

namespace halvick {

// Gives the binding's event loop a chance to run while the engine works. The engine calls
// these exactly as often as its procedures say; what one call costs is the binding's affair.
// A call may run event handlers (a repaint, a key that ends the saver) on the engine's own
// stack. A handler that ends the program may do so by throwing out of the call: the engine
// holds no resource that needs more than RAII to release.
class Yielder {
 public:
  virtual ~Yielder() = default;

  // One yield of a Pause, worth one fixed slice of time (25 us by default). The binding may
  // add slices to a deadline and wait for it in the system's timed wait, handling events as
  // they arrive, so that a pause lasts the same time on every machine.
  virtual void PauseYield() = 0;

  // One yield between two carving steps. Delivers pending events only when they are due
  // (about once a millisecond); otherwise it returns at once and costs next to nothing.
  virtual void StepYield() = 0;
};

}  // namespace halvick
