#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "pacing/frame_host.h"
#include "pacing/strands.h"
#include "pacing/yielder.h"

namespace halvick {

// The engine's yields paced by time, for every binding, over the clock, timed wait, pump and
// present that the binding's FrameHost supplies. A pause yield is worth one slice of time
// added to a deadline; the clock is read once a millisecond's worth of slices, and once the
// least wait's worth is owed the pacer waits for the deadline in the binding's timed wait,
// handling events as they come. Shorter owed time runs through without waiting (a wake-up
// costs tens of microseconds however short it is), and it carries from one pause to the next,
// so that the solver's many short pauses keep their pace. What a pause drew is presented when
// its wait ends, at the time it was drawn for; with nothing drawn to show, no wake-up would
// show anything, so the wait is put off until 100 ms is owed (input wakes a wait anyway).
// Presents follow the walk: while the solver's marker moves faster than once per half the
// least wait, the wait before a present shortens to two moves' worth of pause time, in whole
// display frames, so that a present carries about two cells, up to one present per frame.
// A walk faster than two moves a frame is held to the screen: after its second move since
// the last present it waits for the next frame, which shows both, so that no present carries
// more than two cells at any delay; the time that wait adds to the pauses is not made up. A
// complete picture drawn before a pause (ShowNow: a new maze) is shown at once.
// Carving's step yields pump the events about once a millisecond. What was drawn is presented
// at most once per frame. Once the program has ended (End) a wait is left and every yield
// returns at once.
//
// Several mazes (one per monitor) take turns on one thread: the caller's run cycle on the
// thread's own stack, each further one on a lane of its own (StartLane), a strand of the
// StrandHost given here. Each lane keeps its own deadline, its own time drawn ahead and its
// own presents, by the same rules as the caller's. A lane that must wait parks with its
// deadline and the thread goes back to the caller's cycle; the caller's waits end at the
// earliest deadline of all, present each screen whose time has come and give the lanes that
// are due their turns, and so do its pumps, so that events are handled about every
// millisecond, on the thread's own stack only, and the mazes share the processor fairly.
class PacedYielder : public Yielder {
 public:
  using Duration = FrameHost::Duration;

  // One pause yield's worth of time: a pause of 50000 (200001 yields) lasts 5 s.
  static constexpr Duration kSlice = std::chrono::microseconds(25);
  // Pause yields between two readings of the clock: one millisecond of slices.
  static constexpr std::uint32_t kSlicesPerCheck = 40;
  // A display frame where the binding knows no better: 60 Hz.
  static constexpr Duration kDefaultFrame = std::chrono::nanoseconds(16'666'667);
  // The least wait: two frames, and never under this (three frames at 60 Hz). Each wake-up
  // costs the same whatever it shows, so a walk that moves less often than twice in this
  // time is shown up to 20 times a second; a faster one up to once a frame.
  static constexpr Duration kLeastWait = std::chrono::milliseconds(50);
  // The marker's moves a present carries at most, where the screen's frames allow it.
  static constexpr int kMovesPerPresent = 2;
  // How often events are handled while the engine works without waiting.
  static constexpr Duration kPumpInterval = std::chrono::milliseconds(1);
  // A deadline further behind than this (the machine or a handler was busy) starts afresh
  // from now, instead of running the time lost back to back.
  static constexpr Duration kCatchUp = std::chrono::milliseconds(100);
  // With nothing drawn waiting to be shown, a wait comes once this much is owed instead of
  // the least wait: a still picture costs half the wake-ups, and the solver's tries that
  // draw nothing cost none of their own.
  static constexpr Duration kQuietWait = std::chrono::milliseconds(100);
  // Carving steps per StepYield: reading the clock costs more than a step.
  static constexpr std::uint32_t kStepInterval = 512;

  // Each screen's frame (ScreenPresenter::Frame, else FrameHost::Frame, else 60 Hz), read
  // when a pause begins afresh, sets its least wait: two frames, at least kLeastWait.
  // Without strands, no lane can be started.
  explicit PacedYielder(FrameHost& host, StrandHost* strands = nullptr);
  ~PacedYielder() override;
  PacedYielder(const PacedYielder&) = delete;
  PacedYielder& operator=(const PacedYielder&) = delete;

  // One yield of a Pause.
  void PauseYield() override {
    Lane& lane = *current_;
    if (Ended() || Busy(lane)) return;
    if (lane.fresh) Restart(lane);
    lane.deadline += kSlice;
    if (++lane.slices >= kSlicesPerCheck ||
        (lane.followsWalk && lane.unshown + MovesSinceTaken() >= kMovesPerPresent)) {
      Check(lane);
    }
  }

  // Called once every kStepInterval carving steps: pumps the events (presenting what is due)
  // when a millisecond has passed since the last pump. Time spent carving is no part of the
  // next pause.
  void StepYield() override;
  std::uint32_t StepInterval() const override { return kStepInterval; }

  // For long work with no yields of its own (a full refresh): handles the events that came,
  // about once a millisecond, presenting nothing. False once the program has ended.
  bool PumpInput();

  // Waits until timeout has passed or the program ends, handling events and presenting as a
  // pause does; for work that waits on something outside the engine. False once the program
  // has ended.
  bool Wait(Duration timeout);

  // What was drawn on the current screen is due now; the next pause starts afresh.
  void ShowNow() override;

  bool StartLane(std::function<void()> body, ScreenPresenter& presenter,
                 std::function<void()> finished) override;
  void FinishLanes() override;
  // Lanes started and not yet finished.
  std::size_t Lanes() const { return lanes_.size(); }

  // The display frame of the caller's screen, as last read.
  Duration Frame() const { return main_.frame; }

 private:
  // One run cycle's pacing: the caller's (main_) or a lane's.
  struct Lane {
    enum class State { kRunning, kReady, kParked, kDone };
    ScreenPresenter* presenter = nullptr;  // null: the host's present (the caller's)
    std::unique_ptr<Strand> strand;        // null: the thread's own stack (the caller's)
    std::function<void()> body;
    std::function<void()> finished;
    Duration deadline{};
    Duration turnStart{};       // when its turn began: it hands on the thread a millisecond later
    Duration lastPresent{};     // the time its screen's last present showed
    Duration presentedAt{};     // the clock's reading when that present was put
    Duration wake{};            // parked until then
    Duration frame{};           // its screen's display frame
    Duration leastWait{};       // two frames, at least kLeastWait
    Duration moveGap{};         // the pause time between two of the marker's moves, averaged
    Duration lastMove{};        // the deadline when moves were last counted
    std::uint32_t unshown = 0;  // the marker's moves counted since its screen's last present
    bool followsWalk = false;   // its presents follow the walk (two moves within the least wait)
    Duration pendingSince = Duration::max();  // a turn first saw a drawing waiting to be shown
    std::uint32_t slices = 0;                 // pause yields since the clock was last read
    bool fresh = true;                        // the next pause yield starts the deadline from now
    bool held = false;     // parked with its drawing ahead of the clock: not shown before wake
    bool showDue = false;  // its drawing may be shown before its next turn
    bool showNow = false;  // its drawing is due now, not at a deadline (ShowNow)
    State state = State::kRunning;
  };

  // The caller's lane while it waits (or hands turns to the others): yields from the handlers
  // that run meanwhile return at once.
  bool Busy(const Lane& lane) const { return waiting_ && &lane == &main_; }
  void Restart(Lane& lane);
  void Check(Lane& lane);
  // The screen's frame and least wait, read again.
  void ReadFrame(Lane& lane);
  // Folds the marker's moves since the last look into the lane's move gap and its moves not
  // yet shown.
  void CountMoves(Lane& lane);
  // The walk has moved twice since the last present, faster than the frames: waits for the
  // next frame and shows both moves. False when the walk goes on at its own pace.
  bool HoldToScreen(Lane& lane, Duration now);
  // How much pause time is drawn ahead before the lane waits to show it: two moves' worth in
  // whole frames, at least a frame and at most the least wait.
  Duration PresentInterval(const Lane& lane) const;
  // What a turn shows before the events are handled: nothing (a refresh's input pump), the
  // lane's drawing when a frame has passed since its last present (a pause's look at the
  // clock), or that only once ShowsAtTurn allows it (carving's step yields).
  enum class Show { kNothing, kDue, kAged };
  // The lane's turn is over: events are handled and the other lanes get theirs, after the
  // lane's drawing is presented as show says.
  void Turn(Lane& lane, Duration now, Show show);
  // The lane waits until the deadline; showFirst presents its drawing at once, else it is
  // held until the deadline.
  void Park(Lane& lane, Duration now, Duration deadline, bool showFirst);
  // Whether a turn during carving shows what is drawn: a complete
  // picture due now (ShowNow), or a handler's drawing once a frame has passed since a turn
  // first saw it, so that one made just before a new maze (the window's first exposure)
  // does not take the frame the maze would have been shown in.
  bool ShowsAtTurn(Lane& lane, Duration now);
  // Presents the lane's screen now, for the time at (now, or the deadline a wait that has
  // just ended was for), when a frame has passed since the time its last present showed; true if
  // it did. Counting from those times, not from when each wait happened to wake, keeps a
  // present a frame apart from the last one from missing its frame by a timer's jitter.
  bool PresentIfDue(Lane& lane, Duration at, Duration now);
  bool Pending(Lane& lane);
  // The caller's wait from now for the deadline in the binding's timed wait, presenting what
  // was drawn when it wakes (at the start too, with showFirst) and a frame has passed since
  // the last present, and giving the lanes their turns as they come due.
  void WaitUntil(Duration now, Duration deadline, bool showFirst);
  // When the earliest lane needs the thread or a present; Duration::max() for none.
  Duration LanesWake(Duration now);
  // From the thread's own stack: presents the lanes whose time has come and gives a turn to
  // each lane that is due, handling events between turns; finished lanes are taken away.
  void RunLanes();

  FrameHost& host_;
  StrandHost* strands_;
  Duration lastPump_{};  // the events were last handled
  Lane main_;
  Lane* current_ = &main_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::exception_ptr fault_;  // thrown in a lane, thrown again on the caller's stack
  bool waiting_ = false;      // the caller's lane waits; yields from its handlers return at once
  bool runningLanes_ = false;
};

}  // namespace halvick
