#pragma once

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/yielder.h"

namespace halvick::qt {

// The engine's yields in Qt's event loop, paced by time. Each pause yield adds one slice of
// time to a deadline; once two frames' worth is owed, the yield waits for the deadline in the
// event loop with a precise timer, handling events as they come. Carving steps reach it
// every StepInterval() steps; it reads the clock then and pumps the event loop about once a
// millisecond. Whatever was drawn is presented at most once per display frame.
class PacedYielder : public Yielder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::nanoseconds kSlice = std::chrono::microseconds(25);
  static constexpr std::chrono::nanoseconds kFrame = std::chrono::microseconds(16667);

  PacedYielder();

  void PauseYield() override;
  void StepYield() override;
  std::uint32_t StepInterval() const override { return 512; }

  // present shows what was drawn since it last ran, at most once per frame; pending tells
  // whether anything waits to be shown.
  void SetPresenter(std::function<void()> present, std::function<bool()> pending) {
    present_ = std::move(present);
    pending_ = std::move(pending);
  }
  // Leaves a wait under way at once and makes every later yield return at once.
  void Stop();
  // Handles the events that came, about once a millisecond, showing nothing; for long work
  // with no yields of its own. False once stopped.
  bool PumpInput();

 private:
  void Pump(Clock::time_point now);
  void PresentIfDue(Clock::time_point now);
  void WaitUntil(Clock::time_point deadline);

  // Made at the first wait, when the application object exists.
  std::unique_ptr<QTimer> timer_;
  std::function<void()> present_;
  std::function<bool()> pending_;
  Clock::time_point deadline_{};
  Clock::time_point lastPump_{};
  Clock::time_point lastPresent_{};
  std::uint32_t slicesSinceCheck_ = 0;
  bool fresh_ = true;  // the next pause yield starts the deadline from now
  bool waiting_ = false;
  bool stopped_ = false;
};

}  // namespace halvick::qt
