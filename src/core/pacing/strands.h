#pragma once

#include <functional>
#include <memory>

namespace halvick {

// A body that runs on a stack of its own and can be set aside at any depth of its calls, to go
// on where it was when it is resumed. Made by a StrandHost; destroyed by its owner once its
// body has returned (or before it was first resumed).
class Strand {
 public:
  virtual ~Strand() = default;
};

// Stackful strands for several run cycles on one thread: exactly one of them, or the thread's
// own stack, runs at any time, and a switch happens only in Resume and Suspend, so the code on
// the strands needs no locks and sees the thread's state as the thread's own code does. Each
// platform implements it where it can (threads that pass a baton, fibers); where it cannot, the
// program runs one maze.
class StrandHost {
 public:
  virtual ~StrandHost() = default;

  // A strand that runs body when it is first resumed; nullptr when none can be had (out of
  // memory or of system resources). body must not throw.
  virtual std::unique_ptr<Strand> Create(std::function<void()> body) = 0;

  // Called from the thread's own stack, never from a strand: runs the strand from where it
  // was set aside (or from its start) until it calls Suspend or its body returns. Never
  // called again for a strand whose body has returned.
  virtual void Resume(Strand& strand) = 0;

  // Called only from inside a running strand: sets it aside where it is and returns to the
  // Resume that ran it. Returns when the strand is resumed again.
  virtual void Suspend() = 0;
};

}  // namespace halvick
