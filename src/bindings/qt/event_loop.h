#pragma once

#include <chrono>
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

  // The longest wait that sleeps on the display connection alone (one frame at 60 Hz).
  static constexpr Duration kShortWait = std::chrono::milliseconds(17);

  Duration Now() override;
  // Arms a timer for the timeout and runs one processEvents(WaitForMoreEvents): it sleeps
  // until the timer or another event comes and handles what came. A wait of at most
  // kShortWait (the walk's presents at the screen's rate) instead sleeps on Qt's connection to
  // the display alone, outside Qt's dispatcher, which costs about as much again as the wake-up
  // itself when it blocks; what came from elsewhere (a thread's event, SIGTERM's pipe) is
  // handled when it ends, and input that comes on the connection meanwhile goes on in Qt's
  // dispatcher for the rest of the time.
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
  int connection_ = -1;  // Qt's connection to the display; -1 where it is neither X11 nor Wayland
  std::function<void()> present_;
  std::function<bool()> pending_;
  std::function<Duration()> frame_;
};

}  // namespace halvick::qt
