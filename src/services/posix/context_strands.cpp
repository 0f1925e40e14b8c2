#include "services/posix/context_strands.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVICK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HALVICK_ASAN 1
#endif
#ifdef HALVICK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace halvick::posix {

namespace {

// AddressSanitizer's record of a switch from one stack to another; nothing without it.
void StartSwitch(void** fakeStack, const void* bottom, std::size_t size) {
#ifdef HALVICK_ASAN
  __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#else
  (void)fakeStack, (void)bottom, (void)size;
#endif
}
void FinishSwitch(void* fakeStack, const void** bottomOld, std::size_t* sizeOld) {
#ifdef HALVICK_ASAN
  __sanitizer_finish_switch_fiber(fakeStack, bottomOld, sizeOld);
#else
  (void)fakeStack, (void)bottomOld, (void)sizeOld;
#endif
}

class ContextStrand final : public Strand {
 public:
  ContextStrand(std::function<void()> body, void* mapping, std::size_t mapped)
      : body_(std::move(body)), mapping_(mapping), mapped_(mapped) {}
  ~ContextStrand() override { munmap(mapping_, mapped_); }

  std::function<void()> body_;
  void* mapping_;
  std::size_t mapped_;
  ucontext_t context_{};
  bool started_ = false;
  bool finished_ = false;
  void* fakeStack_ = nullptr;  // AddressSanitizer's, while the strand is set aside
};

}  // namespace

// The thread's own context while a strand runs, and which strand that is.
struct ContextStrands::Caller {
  ucontext_t context{};
  ContextStrand* running = nullptr;
  void* fakeStack = nullptr;
  const void* stackBottom = nullptr;  // the thread's own stack, as AddressSanitizer saw it
  std::size_t stackSize = 0;
};

namespace {

// makecontext passes int arguments only: the two halves of the host's address.
thread_local ContextStrands::Caller* entering = nullptr;

}  // namespace

ContextStrands::ContextStrands() : caller_(std::make_unique<Caller>()) {}
ContextStrands::~ContextStrands() = default;

std::unique_ptr<Strand> ContextStrands::Create(std::function<void()> body) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t mapped = kStackBytes + page;
  void* mapping =
      mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  // The lowest page stays inaccessible: an overflow faults instead of writing elsewhere.
  if (mprotect(mapping, page, PROT_NONE) != 0) {
    munmap(mapping, mapped);
    return nullptr;
  }
  auto strand = std::make_unique<ContextStrand>(std::move(body), mapping, mapped);
  if (getcontext(&strand->context_) != 0) return nullptr;
  strand->context_.uc_stack.ss_sp = static_cast<char*>(mapping) + page;
  strand->context_.uc_stack.ss_size = kStackBytes;
  strand->context_.uc_link = nullptr;
  makecontext(
      &strand->context_,
      +[] {
        Caller* caller = entering;
        ContextStrand* self = caller->running;
        FinishSwitch(nullptr, &caller->stackBottom, &caller->stackSize);
        self->body_();
        self->body_ = nullptr;
        self->finished_ = true;
        // Back for good: this stack is not returned to, so its fake frames go.
        StartSwitch(nullptr, caller->stackBottom, caller->stackSize);
        setcontext(&caller->context);
        std::terminate();
      },
      0);
  return strand;
}

void ContextStrands::Resume(Strand& strand) {
  auto& self = static_cast<ContextStrand&>(strand);
  if (self.finished_) return;
  caller_->running = &self;
  entering = caller_.get();
  self.started_ = true;
  StartSwitch(&caller_->fakeStack, self.context_.uc_stack.ss_sp, self.context_.uc_stack.ss_size);
  swapcontext(&caller_->context, &self.context_);
  FinishSwitch(caller_->fakeStack, nullptr, nullptr);
  caller_->running = nullptr;
}

void ContextStrands::Suspend() {
  ContextStrand* self = caller_->running;
  if (!self) std::terminate();  // not on a strand: nothing to return to
  StartSwitch(&self->fakeStack_, caller_->stackBottom, caller_->stackSize);
  swapcontext(&self->context_, &caller_->context);
  FinishSwitch(self->fakeStack_, &caller_->stackBottom, &caller_->stackSize);
}

}  // namespace halvick::posix
