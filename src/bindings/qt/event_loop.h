#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "pacing/frame_pacer.h"
#include "pacing/frame_host.h"
#include "pacing/yielder.h"

namespace halvick::qt {

// Qt's clock, timed wait, event pump and present, for the core's FramePacer.
class QtFrameHost : public FrameHost {
 public:
  Duration Now() override;
  // Arms a timer for the timeout and runs one processEvents(WaitForMoreEvents): it sleeps
  // until the timer or another event comes and handles what came.
  void WaitForEvents(Duration timeout) override;
  void PumpEvents() override;
  QtFrameHost();
  ~QtFrameHost() override;
  QtFrameHost(const QtFrameHost&) = delete;
  QtFrameHost& operator=(const QtFrameHost&) = delete;
  void Present() override {
    if (present_) present_();
  }
  bool PresentPending() override { return pending_ && pending_(); }

  void SetPresenter(std::function<void()> present, std::function<bool()> pending) {
    present_ = std::move(present);
    pending_ = std::move(pending);
  }

 private:
  // Made at the first wait, when the application object exists.
  class WakeTimer;
  std::unique_ptr<WakeTimer> timer_;
  std::function<void()> present_;
  std::function<bool()> pending_;
};

// The engine's yields in Qt's event loop, paced by time by the core's FramePacer.
class PacedYielder : public Yielder {
 public:
  void PauseYield() override { pacer_.PauseYield(); }
  void StepYield() override { pacer_.StepYield(); }
  std::uint32_t StepInterval() const override { return FramePacer::kStepInterval; }

  // present shows what was drawn since it last ran (the pacer calls it at most once per
  // frame); pending tells whether anything waits to be shown.
  void SetPresenter(std::function<void()> present, std::function<bool()> pending) {
    host_.SetPresenter(std::move(present), std::move(pending));
  }
  // Leaves a wait under way at once and makes every later yield return at once.
  void Stop() { pacer_.Stop(); }
  // Handles the events that came, about once a millisecond, showing nothing; for long work
  // with no yields of its own. False once stopped.
  bool PumpInput() { return pacer_.PumpInput(); }
  // Waits in the event loop for the time given, handling events and presenting as a pause
  // does; for work done elsewhere, such as a picture read on another thread. False once
  // stopped.
  bool WaitForEvents(std::chrono::milliseconds most) { return pacer_.Wait(most); }

 private:
  QtFrameHost host_;
  FramePacer pacer_{host_};
};

}  // namespace halvick::qt
