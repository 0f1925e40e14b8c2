#pragma once

// The idle watcher's rules: wait for the session to be idle, start the saver, wait for it to
// end, watch again. Inhibitors hold the saver off; a saver that crashes, is killed or ends at
// once is followed by a pause that doubles with each such end, so that nothing restarts in a
// tight loop; a stop ends the saver first. The binding turns the session's idle signal, the
// saver process and org.freedesktop.ScreenSaver into calls here, and does what WatchHost asks.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "watch/inhibitors.h"

namespace halvick {

// How a saver process ended.
struct SaverEnd {
  bool Started = true;     // false: it could not be started at all
  bool Signalled = false;  // ended by a signal (Code is its number), else exited (Code: status)
  int Code = 0;
};

// What the watcher asks of its binding.
class WatchHost {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~WatchHost() = default;
  // A steady clock.
  virtual Clock::time_point Now() = 0;
  // Starts the saver as a child process. SaverEnded follows once it has ended, also when it
  // could not be started (then it may come before this returns).
  virtual void StartSaver() = 0;
  // Asks the running saver to end (SIGTERM); with force, ends it at once (SIGKILL).
  virtual void StopSaver(bool force) = 0;
  // Makes the idle signal count the session's idle time afresh from now: the next idle
  // comes after the whole idle time without input, whatever came before.
  virtual void RestartIdleCount() = 0;
  // Arms the one timer, replacing one already armed; TimerFired follows.
  virtual void StartTimer(std::chrono::milliseconds delay) = 0;
  // A line for the user: faults always, the rest when asked for (--verbose).
  virtual void Report(const std::string& line, bool fault) = 0;
  // The saver has started or ended (org.freedesktop.ScreenSaver's ActiveChanged).
  virtual void ActiveChanged(bool /*active*/) {}
  // The watcher has stopped: the saver, if one ran, has ended.
  virtual void Finished() = 0;
};

class WatchCycle {
 public:
  // A saver that ends within this time of its start, with no input seen, has ended at once.
  static constexpr std::chrono::seconds kAtOnce{3};
  // The pause after the first faulty end, doubled after each one that follows, up to the most.
  static constexpr std::chrono::seconds kFirstPause{1};
  static constexpr std::chrono::seconds kLongestPause{60};
  // How long a saver has to end after SIGTERM before it is killed.
  static constexpr std::chrono::seconds kStopGrace{5};

  enum class State {
    kWatching,  // waiting for the session to be idle
    kHeldOff,   // idle, but an inhibitor holds the saver off
    kRunning,   // the saver runs
    kPausing,   // after a faulty end, before watching again
    kStopping,  // the saver was asked to end, and then the watcher ends
    kStopped,
  };

  explicit WatchCycle(WatchHost& host) : host_(host) {}

  // The session's idle signal: idle for the whole idle time, and the first input after that.
  void SessionIdle();
  void SessionActive();
  void SaverEnded(const SaverEnd& end);
  void TimerFired();
  // org.freedesktop.ScreenSaver's SimulateUserActivity: as if the user had come back.
  void SimulateUserActivity();
  // Ends the saver if one runs, then the watcher (WatchHost::Finished).
  void Stop();

  // org.freedesktop.ScreenSaver's inhibitors, by the caller's bus name.
  std::optional<std::uint32_t> Inhibit(const std::string& caller, const std::string& application,
                                       const std::string& reason);
  void UnInhibit(const std::string& caller, std::uint32_t cookie);
  void CallerLeft(const std::string& caller);
  const Inhibitors& Held() const { return inhibitors_; }

  State Now() const { return state_; }
  bool SaverActive() const { return state_ == State::kRunning; }

 private:
  void Enter(State state);
  void WatchAfresh();
  void InhibitorsChanged();

  WatchHost& host_;
  State state_ = State::kWatching;
  Inhibitors inhibitors_;
  WatchHost::Clock::time_point startedAt_{};
  int faults_ = 0;          // faulty ends in a row
  bool stopAsked_ = false;  // the running saver was asked to end, so its end is no fault
  bool inputSeen_ = false;  // the session had input while the saver ran
  // A clean end at once with no input seen yet: input during the pause that follows shows
  // that the user ended it (the two news can come in either order), else it was a fault.
  bool endUnclear_ = false;
};

}  // namespace halvick
