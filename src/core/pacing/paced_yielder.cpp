#include "pacing/paced_yielder.h"

#include <algorithm>
#include <utility>

namespace halvick {

namespace {

// Long before any clock's reading: the first pump and the first present are due at once.
constexpr FrameHost::Duration kLongAgo = std::chrono::hours(1);
constexpr FrameHost::Duration kNever = FrameHost::Duration::max();
// A reported refresh rate is taken within 20 to 500 Hz: a faulty report neither stalls the
// walk's presents nor has them run at thousands a second.
constexpr FrameHost::Duration kShortestFrame = std::chrono::milliseconds(2);
constexpr FrameHost::Duration kLongestFrame = std::chrono::milliseconds(50);

}  // namespace

PacedYielder::PacedYielder(FrameHost& host, StrandHost* strands)
    : host_(host), strands_(strands), lastPump_(-kLongAgo) {
  main_.turnStart = -kLongAgo;
  main_.lastPresent = main_.presentedAt = -kLongAgo;
  ReadFrame(main_);
  main_.moveGap = main_.leastWait;
}

// A lane still under way here has its strand set aside; the strand host leaves it so.
PacedYielder::~PacedYielder() = default;

void PacedYielder::ReadFrame(Lane& lane) {
  Duration frame = lane.presenter ? lane.presenter->Frame() : Duration::zero();
  if (frame <= Duration::zero()) frame = host_.Frame();
  lane.frame =
      frame > Duration::zero() ? std::clamp(frame, kShortestFrame, kLongestFrame) : kDefaultFrame;
  lane.leastWait = std::max<Duration>(2 * lane.frame, kLeastWait);
}

void PacedYielder::Restart(Lane& lane) {
  lane.fresh = false;
  lane.deadline = host_.Now();
  lane.slices = 0;
  // Work came before this pause (a new maze, a resize): the screen may have changed, and the
  // walk's pace is measured afresh.
  ReadFrame(lane);
  lane.moveGap = lane.leastWait;
  lane.followsWalk = false;
  lane.lastMove = lane.deadline;
  TakeMoves();
}

void PacedYielder::CountMoves(Lane& lane) {
  const std::uint32_t moves = TakeMoves();
  if (moves == 0) return;
  const Duration gap =
      std::clamp((lane.deadline - lane.lastMove) / moves, Duration::zero(), lane.leastWait);
  lane.lastMove = lane.deadline;
  lane.unshown += moves;
  // About the last eight looks that saw a move: the walk's pace, not one try's luck.
  lane.moveGap += (gap - lane.moveGap) / 8;
  lane.followsWalk = kMovesPerPresent * lane.moveGap < lane.leastWait;
}

bool PacedYielder::HoldToScreen(Lane& lane, Duration now) {
  if (!lane.followsWalk || lane.unshown < kMovesPerPresent) return false;
  if (!Pending(lane)) {
    lane.unshown = 0;  // what they drew is on the screen already
    return false;
  }
  // Shown a frame after the last present was put, and the walk goes on from then, not from
  // its own deadline.
  const Duration at = std::max(lane.deadline, lane.presentedAt + lane.frame);
  lane.deadline = at;
  if (at > now) {
    Park(lane, now, at, false);
  } else {
    Turn(lane, now, Show::kDue);
  }
  return true;
}

PacedYielder::Duration PacedYielder::PresentInterval(const Lane& lane) const {
  const Duration moves = kMovesPerPresent * lane.moveGap;
  if (moves >= lane.leastWait) return lane.leastWait;
  return std::max(lane.frame, moves / lane.frame * lane.frame);
}

void PacedYielder::Check(Lane& lane) {
  lane.slices = 0;
  const Duration now = host_.Now();
  if (lane.deadline + kCatchUp < now) lane.deadline = now;
  CountMoves(lane);
  if (HoldToScreen(lane, now)) return;
  const bool pending = Pending(lane);
  if (!pending) lane.showNow = false;
  const Duration least = pending ? PresentInterval(lane) : kQuietWait;
  if (lane.deadline - now >= least) {
    // What a pause drew ahead of the clock is held until its time; a picture due now is not.
    Park(lane, now, lane.deadline, lane.showNow);
  } else if (now - lane.turnStart >= kPumpInterval ||
             (lane.showNow && now - lane.lastPresent >= lane.frame)) {
    Turn(lane, now, Show::kDue);
  }
}

void PacedYielder::ShowNow() {
  Lane& lane = *current_;
  if (Ended() || Busy(lane)) return;
  lane.fresh = true;
  lane.showNow = true;
}

void PacedYielder::StepYield() {
  Lane& lane = *current_;
  if (Ended() || Busy(lane)) return;
  lane.fresh = true;
  const Duration now = host_.Now();
  if (now - lane.turnStart >= kPumpInterval) Turn(lane, now, Show::kAged);
}

bool PacedYielder::PumpInput() {
  Lane& lane = *current_;
  if (Ended() || Busy(lane)) return !Ended();
  lane.fresh = true;
  const Duration now = host_.Now();
  if (now - lane.turnStart >= kPumpInterval) Turn(lane, now, Show::kNothing);
  return !Ended();
}

bool PacedYielder::Wait(Duration timeout) {
  Lane& lane = *current_;
  if (Ended() || Busy(lane)) return !Ended();
  lane.fresh = true;
  const Duration now = host_.Now();
  Park(lane, now, now + timeout, true);
  return !Ended();
}

void PacedYielder::Turn(Lane& lane, Duration now, Show show) {
  const bool shows = show == Show::kDue || (show == Show::kAged && ShowsAtTurn(lane, now));
  if (&lane != &main_) {
    // The caller's stack handles the events and presents; this lane goes on at its next turn.
    CountMoves(lane);
    lane.showDue = shows;
    lane.state = Lane::State::kReady;
    strands_->Suspend();
    return;
  }
  lane.turnStart = now;
  lastPump_ = now;
  if (shows) PresentIfDue(lane, now, now);
  host_.PumpEvents();
  if (lanes_.empty()) return;
  // The other lanes' turns, then a fresh millisecond for the caller's work.
  waiting_ = true;
  RunLanes();
  waiting_ = false;
  lane.turnStart = host_.Now();
}

void PacedYielder::Park(Lane& lane, Duration now, Duration deadline, bool showFirst) {
  if (&lane != &main_) {
    CountMoves(lane);
    lane.wake = deadline;
    lane.held = !showFirst;
    lane.showDue = showFirst;
    lane.state = Lane::State::kParked;
    strands_->Suspend();
    return;
  }
  WaitUntil(now, deadline, showFirst);
}

bool PacedYielder::Pending(Lane& lane) {
  return lane.presenter ? lane.presenter->PresentPending() : host_.PresentPending();
}

bool PacedYielder::ShowsAtTurn(Lane& lane, Duration now) {
  if (lane.showNow) return true;
  if (!Pending(lane)) {
    lane.pendingSince = Duration::max();
    return false;
  }
  if (lane.pendingSince == Duration::max()) lane.pendingSince = now;
  return now - lane.pendingSince >= lane.frame;
}

bool PacedYielder::PresentIfDue(Lane& lane, Duration at, Duration now) {
  if (at - lane.lastPresent < lane.frame) return false;
  lane.lastPresent = at;
  lane.presentedAt = now;
  lane.unshown = 0;
  lane.showNow = false;
  lane.pendingSince = Duration::max();
  if (lane.presenter) {
    lane.presenter->Present();
  } else {
    host_.Present();
  }
  return true;
}

void PacedYielder::WaitUntil(Duration now, Duration deadline, bool showFirst) {
  waiting_ = true;
  // A pause drew ahead of the clock: what it drew is due when its wait ends, not before.
  bool held = !showFirst;
  bool presented = showFirst && PresentIfDue(main_, now, now);
  while (!Ended() && now < deadline) {
    // What was drawn too soon after the last frame (or by a handler during the wait) is
    // shown when that frame is over, not at the end of a long wait.
    Duration wake = deadline;
    if (!held && host_.PresentPending()) wake = std::min(wake, main_.lastPresent + main_.frame);
    const Duration lanes = LanesWake(now);
    const bool forLanes = lanes < wake;
    wake = std::min(wake, lanes);
    // A lane that is due now takes its turn at once; the turns handle the events meanwhile.
    if (!forLanes || wake > now) {
      host_.WaitForEvents(std::max(wake - now, Duration::zero()));
      now = host_.Now();
      lastPump_ = now;
    }
    // Woken at a lane's time, this wait's own drawing is still ahead of the clock.
    if (!forLanes) held = false;
    // Woken at the deadline, what was drawn for it is shown as of then.
    presented = !Ended() && !held && host_.PresentPending() &&
                PresentIfDue(main_, std::min(now, deadline), now);
    if (!lanes_.empty()) {
      RunLanes();
      now = host_.Now();
    }
  }
  // The wait handled the events; the next pump is due a millisecond after it ended, the
  // present included (under Wine a present can take about that long).
  main_.turnStart = presented ? host_.Now() : now;
  lastPump_ = main_.turnStart;
  waiting_ = false;
}

PacedYielder::Duration PacedYielder::LanesWake(Duration now) {
  Duration wake = kNever;
  for (const auto& lane : lanes_) {
    if (Ended() || lane->state != Lane::State::kParked) return now;
    wake = std::min(wake, lane->wake);
    // Drawn by a handler while it is parked (an exposure): shown when the frame is over.
    if (!lane->held && Pending(*lane)) wake = std::min(wake, lane->lastPresent + lane->frame);
  }
  return wake;
}

void PacedYielder::RunLanes() {
  if (runningLanes_) return;
  runningLanes_ = true;
  Duration now = host_.Now();
  // A handler that runs between two turns may start a lane: it gets its turn in this pass.
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    Lane& lane = *lanes_[i];
    Duration at = now;  // the time its present shows
    if (lane.state == Lane::State::kParked) {
      if (Ended() || lane.wake <= now) {
        // Its wait is over: what it drew for this time is due now.
        lane.state = Lane::State::kReady;
        lane.showDue = true;
        lane.held = false;
        at = std::min(now, lane.wake);
      } else if (!lane.held && Pending(lane)) {
        PresentIfDue(lane, now, now);
      }
    }
    if (lane.state != Lane::State::kReady) continue;
    if (lane.showDue && !Ended() && Pending(lane)) PresentIfDue(lane, at, now);
    lane.showDue = false;
    lane.state = Lane::State::kRunning;
    lane.turnStart = now;
    current_ = &lane;
    strands_->Resume(*lane.strand);
    CountMoves(lane);  // a cycle that returned right after a move
    current_ = &main_;
    now = host_.Now();
    // Between two turns the events are handled every millisecond, as within one.
    if (now - lastPump_ >= kPumpInterval) {
      lastPump_ = now;
      host_.PumpEvents();
      now = host_.Now();
    }
  }
  // Finished lanes go; their finished handlers may free what they drew on.
  std::vector<std::function<void()>> finished;
  for (auto it = lanes_.begin(); it != lanes_.end();) {
    if ((*it)->state == Lane::State::kDone) {
      finished.push_back(std::move((*it)->finished));
      it = lanes_.erase(it);
    } else {
      ++it;
    }
  }
  runningLanes_ = false;
  for (auto& handler : finished) {
    if (handler) handler();
  }
  if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
}

bool PacedYielder::StartLane(std::function<void()> body, ScreenPresenter& presenter,
                             std::function<void()> finished) {
  if (!strands_ || Ended()) return false;
  auto lane = std::make_unique<Lane>();
  Lane* raw = lane.get();
  raw->presenter = &presenter;
  raw->body = std::move(body);
  raw->finished = std::move(finished);
  raw->lastPresent = raw->presentedAt = -kLongAgo;
  ReadFrame(*raw);
  raw->moveGap = raw->leastWait;
  raw->state = Lane::State::kReady;
  raw->strand = strands_->Create([this, raw] {
    // Nothing may leave a strand by an exception: a fault ends the program, and is thrown
    // again on the thread's own stack once this lane has been taken away.
    try {
      raw->body();
    } catch (...) {
      if (!fault_) fault_ = std::current_exception();
      End();
    }
    raw->state = Lane::State::kDone;
  });
  if (!raw->strand) return false;
  lanes_.push_back(std::move(lane));
  return true;
}

void PacedYielder::FinishLanes() {
  // Every yield now returns at once, so each lane's cycle returns within its next turn.
  End();
  while (!lanes_.empty()) RunLanes();
  if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
}

}  // namespace halvick
