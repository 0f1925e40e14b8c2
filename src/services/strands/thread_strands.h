#pragma once

#include <functional>
#include <memory>

#include "pacing/strands.h"

namespace halvick::strands {

// Strands as threads that pass a baton: each strand is a thread of its own that runs only
// while it holds the baton, and the thread that resumed it waits meanwhile, so exactly one
// runs at a time and each switch is a handover through a mutex (which orders every write of
// one before the other's reads). For every system with the standard library's threads; the
// code on a strand must not call what only the program's main thread may call (a window
// system's functions): in the program only the engine runs there, drawing into memory.
class ThreadStrands : public StrandHost {
 public:
  ThreadStrands() = default;
  ThreadStrands(const ThreadStrands&) = delete;
  ThreadStrands& operator=(const ThreadStrands&) = delete;

  // nullptr when the system refuses a thread.
  std::unique_ptr<Strand> Create(std::function<void()> body) override;
  void Resume(Strand& strand) override;
  void Suspend() override;
};

}  // namespace halvick::strands
