#include "services/strands/fiber_strands.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <exception>
#include <new>
#include <utility>

namespace halvick::strands {

namespace {

// The fiber functions of kernel32, by name: Windows 95 lacks them, and Windows before XP
// lacks ConvertFiberToThread.
struct FiberApi {
  using ConvertThread = LPVOID(WINAPI*)(LPVOID);
  using Create = LPVOID(WINAPI*)(SIZE_T, LPFIBER_START_ROUTINE, LPVOID);
  using Switch = void(WINAPI*)(LPVOID);
  using Delete = void(WINAPI*)(LPVOID);
  using ConvertFiber = BOOL(WINAPI*)();

  ConvertThread ConvertThreadToFiber = nullptr;
  Create CreateFiber = nullptr;
  Switch SwitchToFiber = nullptr;
  Delete DeleteFiber = nullptr;
  ConvertFiber ConvertFiberToThread = nullptr;

  bool Complete() const {
    return ConvertThreadToFiber && CreateFiber && SwitchToFiber && DeleteFiber;
  }
};

template <typename Function>
Function Find(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

// The running fiber's own value, from the thread's information block. GCC 12 takes the read at
// the segment's offset for an access past an empty array.
void* CurrentFiber() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
  return GetCurrentFiber();
#pragma GCC diagnostic pop
}

const FiberApi& Api() {
  static const FiberApi api = [] {
    const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    FiberApi found;
    found.ConvertThreadToFiber = Find<FiberApi::ConvertThread>(kernel32, "ConvertThreadToFiber");
    found.CreateFiber = Find<FiberApi::Create>(kernel32, "CreateFiber");
    found.SwitchToFiber = Find<FiberApi::Switch>(kernel32, "SwitchToFiber");
    found.DeleteFiber = Find<FiberApi::Delete>(kernel32, "DeleteFiber");
    found.ConvertFiberToThread = Find<FiberApi::ConvertFiber>(kernel32, "ConvertFiberToThread");
    return found;
  }();
  return api;
}

class FiberStrand final : public Strand {
 public:
  explicit FiberStrand(std::function<void()> body) : body_(std::move(body)) {}

  ~FiberStrand() override {
    // One set aside inside its body keeps its stack, as its objects there are never
    // destroyed; one that never ran or ran out goes.
    if (fiber_ && (finished_ || !started_)) Api().DeleteFiber(fiber_);
  }

  bool Make() {
    // The stack's size is the program's own default (its image's stack reserve).
    fiber_ = Api().CreateFiber(0, &FiberStrand::Start, this);
    return fiber_ != nullptr;
  }

  void Run(void* resumer) {
    started_ = true;
    resumer_ = resumer;
    Api().SwitchToFiber(fiber_);
  }

  void Leave() { Api().SwitchToFiber(resumer_); }

  bool Finished() const { return finished_; }

 private:
  // A fiber's routine must never return (that would end the thread): once the body has
  // returned, the fiber goes back to its resumer for good.
  static void WINAPI Start(LPVOID parameter) {
    auto* strand = static_cast<FiberStrand*>(parameter);
    strand->body_();
    strand->body_ = nullptr;
    strand->finished_ = true;
    for (;;) strand->Leave();
  }

  std::function<void()> body_;
  void* fiber_ = nullptr;
  void* resumer_ = nullptr;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace

FiberStrands::~FiberStrands() {
  if (converted_ && Api().ConvertFiberToThread) Api().ConvertFiberToThread();
}

bool FiberStrands::Available() { return Api().Complete(); }

std::unique_ptr<Strand> FiberStrands::Create(std::function<void()> body) {
  if (!Available()) return nullptr;
  std::unique_ptr<FiberStrand> strand;
  try {
    strand = std::make_unique<FiberStrand>(std::move(body));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!strand->Make()) return nullptr;
  return strand;
}

void FiberStrands::Resume(Strand& strand) {
  auto& fiber = static_cast<FiberStrand&>(strand);
  if (fiber.Finished()) return;
  if (!threadFiber_) {
    threadFiber_ = Api().ConvertThreadToFiber(nullptr);
    converted_ = threadFiber_ != nullptr;
    // Already a fiber (made so by other code): switch back to it as it is.
    if (!threadFiber_ && GetLastError() == ERROR_ALREADY_FIBER) threadFiber_ = CurrentFiber();
    if (!threadFiber_) std::terminate();  // no fiber to come back to
  }
  running_ = &strand;
  fiber.Run(threadFiber_);
  running_ = nullptr;
}

void FiberStrands::Suspend() {
  if (!running_) std::terminate();  // not on a strand: nothing to return to
  static_cast<FiberStrand*>(running_)->Leave();
}

}  // namespace halvick::strands
