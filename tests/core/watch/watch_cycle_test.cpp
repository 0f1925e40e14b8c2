// The watcher's rules over a binding that records what it is asked and whose clock moves when
// the test says so: the cycle of idle, saver and watching again; the pause after a saver that
// crashed, was killed or ended at once; inhibitors; a stop.

#include "watch/watch_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvick::test {
namespace {

using namespace std::chrono_literals;
using State = WatchCycle::State;

class RecordingHost : public WatchHost {
 public:
  Clock::time_point clock{1000s};
  std::vector<std::string> calls;
  std::vector<std::string> faults;

  Clock::time_point Now() override { return clock; }
  void StartSaver() override { calls.push_back("start"); }
  void StopSaver(bool force) override { calls.push_back(force ? "kill" : "stop"); }
  void RestartIdleCount() override { calls.push_back("restart"); }
  void StartTimer(std::chrono::milliseconds delay) override {
    calls.push_back("timer " + std::to_string(delay.count()));
  }
  void Report(const std::string& line, bool fault) override {
    if (fault) faults.push_back(line);
  }
  void ActiveChanged(bool active) override { calls.push_back(active ? "active" : "inactive"); }
  void Finished() override { calls.push_back("finished"); }

  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;
constexpr SaverEnd kClean{};

class WatchCycleTest : public ::testing::Test {
 protected:
  // The session goes idle, the saver runs for a while and ends as given.
  void RunSaver(std::chrono::seconds runs, const SaverEnd& end) {
    cycle.SessionIdle();
    host.clock += runs;
    cycle.SaverEnded(end);
  }

  RecordingHost host;
  WatchCycle cycle{host};
};

TEST_F(WatchCycleTest, IdleStartsTheSaverAndItsEndByInputWatchesAgainCycleAfterCycle) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    cycle.SessionIdle();
    EXPECT_EQ(host.Take(), (Calls{"active", "start"}));
    EXPECT_TRUE(cycle.SaverActive());
    // Input reaches the session and the saver alike; the saver's own rules end it.
    cycle.SessionActive();
    cycle.SessionIdle();  // a saver that runs on: no second one
    EXPECT_EQ(host.Take(), Calls{});
    host.clock += 20s;
    cycle.SaverEnded(kClean);
    EXPECT_EQ(host.Take(), (Calls{"inactive", "restart"}));
    EXPECT_EQ(cycle.Now(), State::kWatching);
  }
  EXPECT_TRUE(host.faults.empty());
}

TEST(WatchCycle, AFaultyEndPausesBeforeWatchingAgainAndIdleMeanwhileStartsNothing) {
  struct Case {
    const char* what;
    std::chrono::seconds runs;
    SaverEnd end;
    const char* said;
  } const cases[] = {
      {"a crash", 30s, {true, true, 11}, "the saver was ended by signal 11; watching again in 1 s"},
      {"a kill at once", 0s, {true, true, 9}, "ended by signal 9"},
      {"a failure", 30s, {true, false, 2}, "exited with status 2;"},
      {"no start at all", 0s, {false, false, 0}, "could not be started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHost host;
    WatchCycle cycle(host);
    cycle.SessionIdle();
    host.clock += c.runs;
    host.Take();
    cycle.SaverEnded(c.end);
    EXPECT_EQ(host.Take(), (Calls{"inactive", "timer 1000"}));
    ASSERT_EQ(host.faults.size(), 1u);
    EXPECT_NE(host.faults[0].find(c.said), std::string::npos) << host.faults[0];
    cycle.SessionIdle();
    cycle.SessionActive();
    EXPECT_EQ(host.Take(), Calls{});
    cycle.TimerFired();
    EXPECT_EQ(host.Take(), Calls{"restart"});
    EXPECT_EQ(cycle.Now(), State::kWatching);
  }
}

TEST_F(WatchCycleTest, ACleanEndAtOnceIsTheUsersWhenInputComesBeforeOrAfterItElseAFault) {
  // Input, then the end: the user pressed a key as the saver came up.
  cycle.SessionIdle();
  cycle.SessionActive();
  cycle.SaverEnded(kClean);
  EXPECT_EQ(host.Take(), (Calls{"active", "start", "inactive", "restart"}));
  // The end, then the input's news: watching again once it comes, and no fault counted.
  cycle.SessionIdle();
  cycle.SaverEnded(kClean);
  EXPECT_EQ(host.Take(), (Calls{"active", "start", "inactive", "timer 1000"}));
  cycle.SessionActive();
  EXPECT_EQ(host.Take(), Calls{"restart"});
  RunSaver(0s, {true, true, 11});
  EXPECT_EQ(host.Take().back(), "timer 1000");
  cycle.TimerFired();
  EXPECT_EQ(host.faults.size(), 1u);
  // No input at all: a fault, said when the pause is over, and the next pause is longer.
  RunSaver(0s, kClean);
  EXPECT_EQ(host.Take(), (Calls{"restart", "active", "start", "inactive", "timer 2000"}));
  cycle.TimerFired();
  EXPECT_EQ(host.Take(), Calls{"restart"});
  ASSERT_EQ(host.faults.size(), 2u);
  EXPECT_EQ(host.faults[1], "the saver exited at once with no input; watching again");
}

TEST_F(WatchCycleTest, ThePauseDoublesWithEachFaultInARowUpToAMinuteAndAGoodRunResetsIt) {
  std::vector<std::string> pauses;
  for (int fault = 0; fault < 9; ++fault) {
    RunSaver(0s, {true, true, 11});
    pauses.push_back(host.Take().back());
    cycle.TimerFired();
  }
  EXPECT_EQ(pauses, (Calls{"timer 1000", "timer 2000", "timer 4000", "timer 8000", "timer 16000",
                           "timer 32000", "timer 60000", "timer 60000", "timer 60000"}));
  RunSaver(60s, kClean);
  RunSaver(0s, {true, true, 11});
  EXPECT_EQ(host.Take().back(), "timer 1000");
}

TEST(WatchCycle, AnInhibitorHoldsTheSaverOffAndItsReleaseCountsTheIdleTimeAfresh) {
  // Released by UnInhibit, by the caller leaving the bus, and only by the holder.
  for (const char* release : {"UnInhibit", "caller left"}) {
    SCOPED_TRACE(release);
    RecordingHost host;
    WatchCycle cycle(host);
    const auto video = cycle.Inhibit(":1.7", "player", "video");
    const auto slides = cycle.Inhibit(":1.7", "player", "second window");
    ASSERT_TRUE(video && slides);
    EXPECT_NE(*video, 0u);
    EXPECT_NE(*video, *slides);
    cycle.SessionIdle();
    EXPECT_EQ(cycle.Now(), State::kHeldOff);
    cycle.UnInhibit(":1.9", *video);  // not the holder's
    cycle.CallerLeft(":1.9");
    EXPECT_EQ(host.Take(), Calls{});
    if (std::string(release) == "UnInhibit") {
      cycle.UnInhibit(":1.7", *video);
      EXPECT_EQ(host.Take(), Calls{});  // one still held
      cycle.UnInhibit(":1.7", *slides);
    } else {
      cycle.CallerLeft(":1.7");
    }
    EXPECT_EQ(host.Take(), Calls{"restart"});
    EXPECT_FALSE(cycle.Held().Held());
    cycle.SessionIdle();
    EXPECT_EQ(host.Take(), (Calls{"active", "start"}));
  }
}

TEST_F(WatchCycleTest, InputWhileHeldOffWatchesAndAReleaseWhileWatchingLeavesTheCountAlone) {
  const auto cookie = cycle.Inhibit(":1.3", "viewer", "slides");
  cycle.SessionIdle();
  cycle.SessionActive();
  EXPECT_EQ(cycle.Now(), State::kWatching);
  cycle.UnInhibit(":1.3", *cookie);
  EXPECT_EQ(host.Take(), Calls{});
  cycle.SessionIdle();
  EXPECT_EQ(host.Take(), (Calls{"active", "start"}));
}

TEST_F(WatchCycleTest, InhibitorsAreCappedAndARefusedOneHoldsNothing) {
  for (std::size_t i = 0; i < Inhibitors::kMostHeld; ++i) {
    ASSERT_TRUE(cycle.Inhibit(":1.5", "loop", ""));
  }
  EXPECT_FALSE(cycle.Inhibit(":1.6", "one more", ""));
  EXPECT_FALSE(cycle.Held().Holds(":1.6"));
  cycle.CallerLeft(":1.5");
  EXPECT_FALSE(cycle.Held().Held());
  EXPECT_TRUE(cycle.Inhibit(":1.6", "one more", ""));
}

TEST(WatchCycle, StopEndsTheSaverFirstAndKillsItWhenItDoesNotEnd) {
  for (const bool ends : {true, false}) {
    SCOPED_TRACE(ends ? "the saver ends on SIGTERM" : "the saver hangs");
    RecordingHost host;
    WatchCycle cycle(host);
    cycle.SessionIdle();
    host.Take();
    cycle.Stop();
    EXPECT_EQ(host.Take(), (Calls{"inactive", "stop", "timer 5000"}));
    if (!ends) {
      cycle.TimerFired();
      EXPECT_EQ(host.Take(), Calls{"kill"});
    }
    cycle.SessionIdle();
    cycle.SaverEnded({true, true, ends ? 15 : 9});
    EXPECT_EQ(host.Take(), Calls{"finished"});
    EXPECT_EQ(cycle.Now(), State::kStopped);
  }
  // With no saver, at once.
  RecordingHost host;
  WatchCycle cycle(host);
  cycle.Stop();
  EXPECT_EQ(host.Take(), Calls{"finished"});
}

TEST_F(WatchCycleTest, SimulatedActivityEndsTheSaverWithoutFaultAndCountsAfresh) {
  cycle.SessionIdle();
  host.Take();
  cycle.SimulateUserActivity();
  EXPECT_EQ(host.Take(), Calls{"stop"});
  cycle.SaverEnded({true, true, 15});
  EXPECT_EQ(host.Take(), (Calls{"inactive", "restart"}));
  EXPECT_TRUE(host.faults.empty());
  cycle.SimulateUserActivity();
  EXPECT_EQ(host.Take(), Calls{"restart"});
}

}  // namespace
}  // namespace halvick::test
