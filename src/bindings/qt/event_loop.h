#pragma once

#include <functional>
#include <memory>

#include "pacing/frame_host.h"

namespace halvick::qt {

// Qt's clock, timed wait, event pump and present, for the core's PacedYielder.
class QtFrameHost : public FrameHost {
 public:
  QtFrameHost();
  ~QtFrameHost() override;
  QtFrameHost(const QtFrameHost&) = delete;
  QtFrameHost& operator=(const QtFrameHost&) = delete;

  Duration Now() override;
  // Arms a timer for the timeout and runs one processEvents(WaitForMoreEvents): it sleeps
  // until the timer or another event comes and handles what came.
  void WaitForEvents(Duration timeout) override;
  void PumpEvents() override;
  void Present() override {
    if (present_) present_();
  }
  bool PresentPending() override { return pending_ && pending_(); }
  Duration Frame() const override { return frame_ ? frame_() : Duration::zero(); }

  // present shows what was drawn since it last ran (the yielder calls it at most once per
  // frame); pending tells whether anything waits to be shown; frame gives the display frame
  // of the screen it shows on (zero where none is reported).
  void SetPresenter(std::function<void()> present, std::function<bool()> pending,
                    std::function<Duration()> frame = nullptr) {
    present_ = std::move(present);
    pending_ = std::move(pending);
    frame_ = std::move(frame);
  }

 private:
  // Made at the first wait, when the application object exists.
  class WakeTimer;
  std::unique_ptr<WakeTimer> timer_;
  std::function<void()> present_;
  std::function<bool()> pending_;
  std::function<Duration()> frame_;
};

}  // namespace halvick::qt
