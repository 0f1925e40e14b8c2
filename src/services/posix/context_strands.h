#pragma once

#include <functional>
#include <memory>

#include "pacing/strands.h"

namespace halvick::posix {

// Strands as contexts of the calling thread (makecontext and swapcontext), each on a stack
// of its own mapped with a guard page below it: a switch is a save and a load of registers,
// with no thread to wake, and the code on a strand is on the program's main thread, as
// everything else. AddressSanitizer is told of every switch, so that it follows the stacks.
class ContextStrands : public StrandHost {
 public:
  // Bytes of each strand's stack: the engine's calls are shallow (its stacks are on the
  // heap), and the pages are taken only as they are touched.
  static constexpr std::size_t kStackBytes = 1u << 20;

  ContextStrands();
  ~ContextStrands() override;
  ContextStrands(const ContextStrands&) = delete;
  ContextStrands& operator=(const ContextStrands&) = delete;

  // nullptr when no stack can be mapped.
  std::unique_ptr<Strand> Create(std::function<void()> body) override;
  void Resume(Strand& strand) override;
  void Suspend() override;

  // The thread's own context while a strand runs (of the implementation).
  struct Caller;

 private:
  std::unique_ptr<Caller> caller_;
};

}  // namespace halvick::posix
