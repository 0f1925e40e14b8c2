#include "pacing/engine_yields.h"

#include <algorithm>
#include <cmath>

namespace halvick {

EngineYields::EngineYields(Yielder& yielder)
    : yielder_(yielder), stepInterval_(std::max<std::uint32_t>(1, yielder.StepInterval())) {
  stepsLeft_ = stepInterval_;
}

bool EngineYields::CallBinding() {
  yielder_.StepYield();
  return !Interrupted();
}

bool EngineYields::PauseCounted(float count) {
  // Same count as a float counter stepping by one up to count, but it also ends for counts
  // a float cannot step through.
  const auto passes = static_cast<std::int64_t>(std::min(std::ceil(double{count}), 4.0e18));
  for (std::int64_t k = 0; k < passes; ++k) {
    for (int i = 0; i < 4; ++i) {
      yielder_.PauseYield();
      if (Interrupted()) return false;
    }
  }
  return true;
}

}  // namespace halvick
