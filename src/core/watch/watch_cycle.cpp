/*
 * A state machine driven by the session's signals, the saver's end, the timer and inhibitor calls,
 * which answers through the host. In the usual round SessionIdle starts the saver and SaverEnded
 * either watches again at once or pauses until TimerFired. Events that do not fit the current
 * state are ignored, so late news does no harm. Every change of state after construction goes
 * through Enter, which tells the host only when kRunning is entered or left.
 */
#include "watch/watch_cycle.h"

#include <algorithm>

namespace halvick {

namespace {

using std::chrono::milliseconds;

std::string EndText(const SaverEnd& end) {
  if (!end.Started) return "could not be started";
  if (end.Signalled) return "was ended by signal " + std::to_string(end.Code);
  return "exited with status " + std::to_string(end.Code);
}

std::string Plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

void WatchCycle::Enter(State state) {
  const bool wasActive = SaverActive();
  // Set before the host is told, so a host that asks SaverActive from within ActiveChanged gets
  // the new answer.
  state_ = state;
  if (wasActive != SaverActive()) host_.ActiveChanged(SaverActive());
}

void WatchCycle::WatchAfresh() {
  Enter(State::kWatching);
  host_.RestartIdleCount();
}

void WatchCycle::SessionIdle() {
  if (state_ != State::kWatching) return;
  if (inhibitors_.Held()) {
    Enter(State::kHeldOff);
    host_.Report("idle, but held off by " + Plural(inhibitors_.Count(), "inhibitor") + ": " +
                     inhibitors_.Describe(),
                 false);
    return;
  }
  host_.Report("idle: starting the saver", false);
  // The start time, flags and state must all be in place before StartSaver, which may call
  // SaverEnded before it returns; in any other state that end would be dropped.
  startedAt_ = host_.Now();
  stopAsked_ = inputSeen_ = false;
  Enter(State::kRunning);
  host_.StartSaver();
}

void WatchCycle::SessionActive() {
  if (state_ == State::kRunning) {
    // Only noted, for SaverEnded to weigh; no stop is sent to the saver from here.
    inputSeen_ = true;
  } else if (state_ == State::kHeldOff) {
    host_.Report("active again", false);
    Enter(State::kWatching);
  } else if (state_ == State::kPausing && endUnclear_) {
    // The user's input ended the saver; its news came after the saver's end.
    endUnclear_ = false;
    faults_ = 0;
    host_.Report("the saver has ended; watching again", false);
    WatchAfresh();
  }
}

void WatchCycle::SaverEnded(const SaverEnd& end) {
  if (state_ == State::kStopping) {
    // How the saver ended no longer matters. The grace timer may still fire, but TimerFired does
    // nothing in kStopped.
    Enter(State::kStopped);
    host_.Finished();
    return;
  }
  if (state_ != State::kRunning) return;
  const bool atOnce = host_.Now() - startedAt_ < kAtOnce;
  const bool clean = end.Started && !end.Signalled && end.Code == 0;
  // A requested stop excuses any end, even by signal. Otherwise the end must be clean and either
  // follow input or come 3 seconds or more after the start.
  if (stopAsked_ || (clean && (inputSeen_ || !atOnce))) {
    faults_ = 0;
    host_.Report("the saver has ended; watching again", false);
    WatchAfresh();
    return;
  }
  // A crash, a kill, a failure, or a clean end at once that input may yet explain.
  const milliseconds pause =
      std::min<milliseconds>(kFirstPause * (1 << std::min(faults_, 10)), kLongestPause);
  // Counted after the pause is worked out, so the pauses run 1, 2, 4, 8, 16, 32 and then 60
  // seconds, as 64 is over the most. The cap of 10 on the shift keeps a long run of faults from
  // overflowing.
  ++faults_;
  // Nothing is reported for a clean end yet: SessionActive or TimerFired, whichever comes first,
  // settles what it was.
  endUnclear_ = clean;
  if (!clean) {
    host_.Report(
        "the saver " + EndText(end) + "; watching again in " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(pause).count()) + " s",
        true);
  }
  Enter(State::kPausing);
  host_.StartTimer(pause);
}

void WatchCycle::TimerFired() {
  if (state_ == State::kPausing) {
    if (endUnclear_) {
      endUnclear_ = false;
      host_.Report("the saver exited at once with no input; watching again", true);
    }
    WatchAfresh();
  } else if (state_ == State::kStopping) {
    host_.Report("the saver did not end on SIGTERM; killing it", true);
    host_.StopSaver(true);
  }
}

void WatchCycle::SimulateUserActivity() {
  switch (state_) {
    case State::kRunning:
      // The state stays kRunning until SaverEnded arrives, and this flag makes it skip the pause.
      stopAsked_ = true;
      host_.StopSaver(false);
      break;
    case State::kWatching:
    case State::kHeldOff:
      // From kWatching the state does not change, but the idle count still starts over.
      WatchAfresh();
      break;
    case State::kPausing:
    case State::kStopping:
    case State::kStopped:
      break;
  }
}

void WatchCycle::Stop() {
  if (state_ == State::kStopping || state_ == State::kStopped) return;
  if (state_ == State::kRunning) {
    // Entered before the stop is sent, so that the end it brings leads to Finished and not to
    // another round.
    Enter(State::kStopping);
    host_.StopSaver(false);
    host_.StartTimer(kStopGrace);
    return;
  }
  Enter(State::kStopped);
  host_.Finished();
}

std::optional<std::uint32_t> WatchCycle::Inhibit(const std::string& caller,
                                                 const std::string& application,
                                                 const std::string& reason) {
  // A new inhibitor leaves a running saver alone; the list is consulted at the next SessionIdle.
  const auto cookie = inhibitors_.Inhibit(caller, application, reason);
  if (cookie) {
    host_.Report("inhibited by " + (application.empty() ? caller : application) +
                     (reason.empty() ? "" : " (" + reason + ")"),
                 false);
  }
  return cookie;
}

void WatchCycle::UnInhibit(const std::string& caller, std::uint32_t cookie) {
  if (inhibitors_.UnInhibit(caller, cookie)) InhibitorsChanged();
}

void WatchCycle::CallerLeft(const std::string& caller) {
  if (inhibitors_.CallerLeft(caller) > 0) {
    host_.Report(caller + " left the bus holding the saver off; its inhibitors are released",
                 false);
    InhibitorsChanged();
  }
}

void WatchCycle::InhibitorsChanged() {
  if (inhibitors_.Held()) return;
  host_.Report("no inhibitors left", false);
  // Idle all along: the idle time counts from the release, as if the inhibitor had been input.
  if (state_ == State::kHeldOff) WatchAfresh();
}

}  // namespace halvick
