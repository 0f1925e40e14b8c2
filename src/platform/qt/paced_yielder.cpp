#include "platform/qt/paced_yielder.h"

#include <QCoreApplication>
#include <algorithm>

namespace halvick::qt {

namespace {

// Pause yields between two readings of the clock: one millisecond of slices.
constexpr std::uint32_t kSlicesPerCheck = 40;
// Owed time below two frames is run through without waiting, so that a wait is worth its
// wake-up (each costs tens of microseconds of CPU however short). A pause then shows its
// changes up to 30 times a second, as most screen-saver modules draw, and the solver's
// walk keeps its pace because the owed time carries from one pause to the next.
constexpr auto kLeastWait = 2 * PacedYielder::kFrame;
// A deadline further behind than this (the machine was busy) starts afresh from now.
constexpr auto kMostBehind = std::chrono::milliseconds(100);
constexpr auto kPumpInterval = std::chrono::milliseconds(1);

}  // namespace

PacedYielder::PacedYielder() = default;

void PacedYielder::Stop() {
  stopped_ = true;
  // A wait under way returns once the event that stopped it has been handled.
}

void PacedYielder::PauseYield() {
  if (stopped_ || waiting_) return;
  if (fresh_) {
    fresh_ = false;
    deadline_ = Clock::now();
    slicesSinceCheck_ = 0;
  }
  deadline_ += kSlice;
  if (++slicesSinceCheck_ < kSlicesPerCheck) return;
  slicesSinceCheck_ = 0;
  const auto now = Clock::now();
  if (deadline_ + kMostBehind < now) deadline_ = now;
  if (deadline_ - now >= kLeastWait) {
    WaitUntil(deadline_);
  } else if (now - lastPump_ >= kPumpInterval) {
    Pump(now);
  }
}

void PacedYielder::StepYield() {
  if (stopped_ || waiting_) return;
  fresh_ = true;  // carving time is no part of the next pause
  const auto now = Clock::now();
  if (now - lastPump_ >= kPumpInterval) Pump(now);
}

bool PacedYielder::PumpInput() {
  if (stopped_ || waiting_) return !stopped_;
  const auto now = Clock::now();
  if (now - lastPump_ >= kPumpInterval) {
    lastPump_ = now;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return !stopped_;
}

void PacedYielder::Pump(Clock::time_point now) {
  lastPump_ = now;
  PresentIfDue(now);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PacedYielder::PresentIfDue(Clock::time_point now) {
  if (present_ && now - lastPresent_ >= kFrame) {
    lastPresent_ = now;
    present_();
  }
}

void PacedYielder::WaitUntil(Clock::time_point deadline) {
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
  }
  waiting_ = true;
  for (auto now = Clock::now(); !stopped_ && now < deadline; now = Clock::now()) {
    PresentIfDue(now);
    // Timers count whole milliseconds: rounding up wakes once, at or just after the
    // deadline, instead of a millisecond early and again for the rest. What was drawn too
    // soon after the last frame is shown when the frame is over, not at the end of a long
    // pause.
    auto wake = deadline;
    if (pending_ && pending_()) wake = std::min(wake, lastPresent_ + kFrame);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
    // Sleeps in the event loop until the timer or another event comes, and handles it.
    timer_->start(left);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (timer_) timer_->stop();
  lastPump_ = Clock::now();
  waiting_ = false;
}

}  // namespace halvick::qt
