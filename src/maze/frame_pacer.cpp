#include "maze/frame_pacer.h"

#include <algorithm>

namespace halvick {

namespace {

// Long before any clock's reading: the first pump and the first present are due at once.
constexpr FrameHost::Duration kLongAgo = std::chrono::hours(1);

}  // namespace

FramePacer::FramePacer(FrameHost& host, Duration frame)
    : host_(host),
      frame_(frame > Duration::zero() ? frame : kDefaultFrame),
      leastWait_(2 * frame_),
      lastPump_(-kLongAgo),
      lastPresent_(-kLongAgo),
      lastDrawn_(-kLongAgo) {}

void FramePacer::Restart() {
  fresh_ = false;
  deadline_ = host_.Now();
  slices_ = 0;
}

void FramePacer::Check() {
  slices_ = 0;
  const Duration now = host_.Now();
  if (deadline_ + kCatchUp < now) deadline_ = now;
  if (host_.PresentPending()) lastDrawn_ = now;
  const Duration least = now - lastDrawn_ >= kQuietSpell ? kQuietWait : leastWait_;
  if (deadline_ - now >= least) {
    WaitUntil(deadline_);
  } else if (now - lastPump_ >= kPumpInterval) {
    Pump(now);
  }
}

void FramePacer::StepYield() {
  if (stopped_ || waiting_) return;
  fresh_ = true;
  const Duration now = host_.Now();
  if (now - lastPump_ >= kPumpInterval) Pump(now);
}

bool FramePacer::PumpInput() {
  if (stopped_ || waiting_) return !stopped_;
  fresh_ = true;
  const Duration now = host_.Now();
  if (now - lastPump_ >= kPumpInterval) {
    lastPump_ = now;
    host_.PumpEvents();
  }
  return !stopped_;
}

bool FramePacer::Wait(Duration timeout) {
  if (stopped_ || waiting_) return !stopped_;
  fresh_ = true;
  WaitUntil(host_.Now() + timeout);
  return !stopped_;
}

void FramePacer::Pump(Duration now) {
  lastPump_ = now;
  PresentIfDue(now);
  host_.PumpEvents();
}

void FramePacer::PresentIfDue(Duration now) {
  if (now - lastPresent_ >= frame_) {
    lastPresent_ = now;
    host_.Present();
  }
}

void FramePacer::WaitUntil(Duration deadline) {
  waiting_ = true;
  Duration now = host_.Now();
  while (!stopped_ && now < deadline) {
    PresentIfDue(now);
    // What was drawn too soon after the last frame is shown when that frame is over, not at
    // the end of a long pause.
    Duration wake = deadline;
    if (host_.PresentPending()) wake = std::min(wake, lastPresent_ + frame_);
    host_.WaitForEvents(std::max(wake - now, Duration::zero()));
    now = host_.Now();
  }
  lastPump_ = now;
  waiting_ = false;
}

}  // namespace halvick
