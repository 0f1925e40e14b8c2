#pragma once

// A binding's clock, timed wait, pump and presents for the paced yielder, over a fake clock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "pacing/frame_host.h"
#include "pacing/paced_yielder.h"
#include "pacing/yielder.h"

namespace halvick::test {

// A binding whose clock moves only when the test says so or when it waits. Its wait sleeps
// for the whole timeout rounded up to a millisecond, as a system timer does, unless an event
// is scripted to come sooner.
class FakeHost : public FrameHost {
 public:
  explicit FakeHost(Duration frame = PacedYielder::kDefaultFrame) : FrameLength(frame) {}
  Duration FrameLength;
  Duration Clock = std::chrono::seconds(1000);  // any origin
  bool Pending = false;                         // something drawn is not shown yet
  std::int64_t Reads = 0, Waits = 0, Pumps = 0;
  std::vector<Duration> Presents;
  // Runs in the next wait after this much of it: an event's handler.
  std::function<void()> Event;
  Duration EventAfter{};

  Duration Now() override {
    ++Reads;
    return Clock;
  }
  void WaitForEvents(Duration timeout) override {
    ++Waits;
    const Duration sleep = std::chrono::ceil<std::chrono::milliseconds>(timeout);
    if (Event && EventAfter <= sleep) {
      Clock += EventAfter;
      auto handler = std::move(Event);
      Event = nullptr;
      handler();
      return;
    }
    if (Event) EventAfter -= sleep;
    Clock += sleep;
  }
  void PumpEvents() override { ++Pumps; }
  void Present() override {
    Presents.push_back(Clock);
    Pending = false;
  }
  bool PresentPending() override { return Pending; }
  Duration Frame() const override { return FrameLength; }
};

// One further screen's presents, on the same fake clock.
class FakeScreen : public ScreenPresenter {
 public:
  explicit FakeScreen(const FakeHost& host) : host_(host) {}
  bool Pending = false;
  std::vector<FrameHost::Duration> Presents;
  FrameHost::Duration FrameLength{};  // zero: the host's

  FrameHost::Duration Frame() const override { return FrameLength; }

  void Present() override {
    Presents.push_back(host_.Clock);
    Pending = false;
  }
  bool PresentPending() override { return Pending; }

 private:
  const FakeHost& host_;
};

}  // namespace halvick::test
