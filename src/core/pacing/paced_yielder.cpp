#include "pacing/paced_yielder.h"

#include <algorithm>

namespace halvick {

namespace {

// Long before any clock's reading: the first pump and the first present are due at once.
constexpr FrameHost::Duration kLongAgo = std::chrono::hours(1);

FrameHost::Duration FrameOf(const FrameHost& host) {
  const FrameHost::Duration frame = host.Frame();
  return frame > FrameHost::Duration::zero() ? frame : PacedYielder::kDefaultFrame;
}

}  // namespace

PacedYielder::PacedYielder(FrameHost& host)
    : host_(host),
      frame_(FrameOf(host)),
      leastWait_(std::max<Duration>(2 * frame_, kLeastWait)),
      lastPump_(-kLongAgo),
      lastPresent_(-kLongAgo) {}

void PacedYielder::Restart() {
  fresh_ = false;
  deadline_ = host_.Now();
  slices_ = 0;
}

void PacedYielder::Check() {
  slices_ = 0;
  const Duration now = host_.Now();
  if (deadline_ + kCatchUp < now) deadline_ = now;
  const Duration least = host_.PresentPending() ? leastWait_ : kQuietWait;
  if (deadline_ - now >= least) {
    WaitUntil(now, deadline_, false);
  } else if (now - lastPump_ >= kPumpInterval) {
    Pump(now);
  }
}

void PacedYielder::StepYield() {
  if (Ended() || waiting_) return;
  fresh_ = true;
  const Duration now = host_.Now();
  if (now - lastPump_ >= kPumpInterval) Pump(now);
}

bool PacedYielder::PumpInput() {
  if (Ended() || waiting_) return !Ended();
  fresh_ = true;
  const Duration now = host_.Now();
  if (now - lastPump_ >= kPumpInterval) {
    lastPump_ = now;
    host_.PumpEvents();
  }
  return !Ended();
}

bool PacedYielder::Wait(Duration timeout) {
  if (Ended() || waiting_) return !Ended();
  fresh_ = true;
  const Duration now = host_.Now();
  WaitUntil(now, now + timeout, true);
  return !Ended();
}

void PacedYielder::Pump(Duration now) {
  lastPump_ = now;
  PresentIfDue(now);
  host_.PumpEvents();
}

bool PacedYielder::PresentIfDue(Duration now) {
  if (now - lastPresent_ < frame_) return false;
  lastPresent_ = now;
  host_.Present();
  return true;
}

void PacedYielder::WaitUntil(Duration now, Duration deadline, bool showFirst) {
  waiting_ = true;
  // A pause drew ahead of the clock: what it drew is due when its wait ends, not before.
  bool held = !showFirst;
  bool presented = showFirst && PresentIfDue(now);
  while (!Ended() && now < deadline) {
    // What was drawn too soon after the last frame (or by a handler during the wait) is
    // shown when that frame is over, not at the end of a long wait.
    Duration wake = deadline;
    if (!held && host_.PresentPending()) wake = std::min(wake, lastPresent_ + frame_);
    host_.WaitForEvents(std::max(wake - now, Duration::zero()));
    now = host_.Now();
    held = false;
    presented = !Ended() && host_.PresentPending() && PresentIfDue(now);
  }
  // The wait handled the events; the next pump is due a millisecond after it ended, the
  // present included (under Wine a present can take about that long).
  lastPump_ = presented ? host_.Now() : now;
  waiting_ = false;
}

}  // namespace halvick
