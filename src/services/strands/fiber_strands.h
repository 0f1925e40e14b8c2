#pragma once

#include <functional>
#include <memory>

#include "pacing/strands.h"

namespace halvick::strands {

// Strands as the system's fibers (Windows): each strand a fiber with a stack of its own, the
// thread's own stack made a fiber at the first Resume, and each switch one SwitchToFiber on
// the thread, so exactly one runs at a time and nothing needs a lock. The functions are
// looked up by name, as Windows 95 has no fibers: there Available is false and Create makes
// nothing, so the program runs one maze.
class FiberStrands : public StrandHost {
 public:
  FiberStrands() = default;
  FiberStrands(const FiberStrands&) = delete;
  FiberStrands& operator=(const FiberStrands&) = delete;
  // Makes the thread a thread again where this made it a fiber (and the system can).
  ~FiberStrands() override;

  // Whether the system has fibers.
  static bool Available();

  // nullptr without fibers or when the system refuses one (out of memory).
  std::unique_ptr<Strand> Create(std::function<void()> body) override;
  void Resume(Strand& strand) override;
  void Suspend() override;

 private:
  void* threadFiber_ = nullptr;  // the thread's own stack as a fiber, from the first Resume
  bool converted_ = false;       // made a fiber here
  Strand* running_ = nullptr;
};

}  // namespace halvick::strands
