#pragma once

#include <chrono>
#include <cstdint>

#include "pacing/frame_host.h"
#include "pacing/yielder.h"

namespace halvick {

// The engine's yields paced by time, for every binding, over the clock, timed wait, pump and
// present that the binding's FrameHost supplies. A pause yield is worth one slice of time
// added to a deadline; the clock is read once a millisecond's worth of slices, and once the
// least wait's worth is owed the pacer waits for the deadline in the binding's timed wait,
// handling events as they come. Shorter owed time runs through without waiting (a wake-up
// costs tens of microseconds however short it is), and it carries from one pause to the next,
// so that the solver's many short pauses keep their pace. What a pause drew is presented when
// its wait ends, at the time it was drawn for; with nothing drawn to show, no wake-up would
// show anything, so the wait is put off until 100 ms is owed (input wakes a wait anyway).
// Carving's step yields pump the events about once a millisecond. What was drawn is presented
// at most once per frame. Once the program has ended (End) a wait is left and every yield
// returns at once.
class PacedYielder : public Yielder {
 public:
  using Duration = FrameHost::Duration;

  // One pause yield's worth of time: a pause of 50000 (200001 yields) lasts 5 s.
  static constexpr Duration kSlice = std::chrono::microseconds(25);
  // Pause yields between two readings of the clock: one millisecond of slices.
  static constexpr std::uint32_t kSlicesPerCheck = 40;
  // A display frame where the binding knows no better: 60 Hz.
  static constexpr Duration kDefaultFrame = std::chrono::nanoseconds(16'666'667);
  // The least wait: two frames, and never under this (three frames at 60 Hz). Each wake-up
  // costs the same whatever it shows; the walk is shown up to 20 times a second.
  static constexpr Duration kLeastWait = std::chrono::milliseconds(50);
  // How often events are handled while the engine works without waiting.
  static constexpr Duration kPumpInterval = std::chrono::milliseconds(1);
  // A deadline further behind than this (the machine or a handler was busy) starts afresh
  // from now, instead of running the time lost back to back.
  static constexpr Duration kCatchUp = std::chrono::milliseconds(100);
  // With nothing drawn waiting to be shown, a wait comes once this much is owed instead of
  // the least wait: a still picture costs half the wake-ups, and the solver's tries that
  // draw nothing cost none of their own.
  static constexpr Duration kQuietWait = std::chrono::milliseconds(100);
  // Carving steps per StepYield: reading the clock costs more than a step.
  static constexpr std::uint32_t kStepInterval = 512;

  // The host's frame (FrameHost::Frame, 60 Hz where it reports none) sets the least wait:
  // two frames, at least kLeastWait.
  explicit PacedYielder(FrameHost& host);

  // One yield of a Pause.
  void PauseYield() override {
    if (Ended() || waiting_) return;
    if (fresh_) Restart();
    deadline_ += kSlice;
    if (++slices_ >= kSlicesPerCheck) Check();
  }

  // Called once every kStepInterval carving steps: pumps the events (presenting what is due)
  // when a millisecond has passed since the last pump. Time spent carving is no part of the
  // next pause.
  void StepYield() override;
  std::uint32_t StepInterval() const override { return kStepInterval; }

  // For long work with no yields of its own (a full refresh): handles the events that came,
  // about once a millisecond, presenting nothing. False once the program has ended.
  bool PumpInput();

  // Waits until timeout has passed or the program ends, handling events and presenting as a
  // pause does; for work that waits on something outside the engine. False once the program
  // has ended.
  bool Wait(Duration timeout);

  Duration Frame() const { return frame_; }

 private:
  void Restart();
  void Check();
  void Pump(Duration now);
  // Presents when a frame has passed since the last present; true if it did.
  bool PresentIfDue(Duration now);
  // Waits from now for the deadline in the binding's timed wait, presenting what was drawn
  // when it wakes (at the start too, with showFirst) and a frame has passed since the last
  // present.
  void WaitUntil(Duration now, Duration deadline, bool showFirst);

  FrameHost& host_;
  Duration frame_;
  Duration leastWait_;
  Duration deadline_{};
  Duration lastPump_{};
  Duration lastPresent_{};
  std::uint32_t slices_ = 0;  // pause yields since the clock was last read
  bool fresh_ = true;         // the next pause yield starts the deadline from now
  bool waiting_ = false;      // a wait is under way; yields from its handlers return at once
};

}  // namespace halvick
