// The saver window: loading, the close query with the password path and both cursor loops,
// the movement rule, one password prompt per gesture, and one run cycle per run.

#include "host/saver_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace halvick::test {
namespace {

constexpr std::uint32_t kConsumer = 1;
constexpr std::uint32_t kNt = 2;
const std::string kDesktop = "Control Panel\\Desktop";

class SaverWindowTest : public ::testing::Test, public ProgramFixture {
 protected:
  // Loads the window on the platform family with the desktop's password flag stored as
  // text (nothing stored when flag is null).
  void Load(std::uint32_t platform, const char* flag) {
    version.Platform = platform;
    if (flag) StoreText(store, kHkeyCurrentUser, kDesktop, "ScreenSaveUsePassword", flag);
    saver.Form_Load(window);
  }
  // The password path with the platform's dialog refusing every password.
  void LoadRefusing() {
    host.Answer = PasswordCheck::kRefused;
    Load(kConsumer, "1");
    ASSERT_TRUE(saver.PasswordPathActive());
  }
  // A move at the time of day t, each to a new position.
  void MoveAt(double t) {
    host.Now = t;
    Move();
  }
  void Move() {
    ++pointerX;
    saver.Form_MouseMove(pointerX, 300);
  }

  std::int32_t pointerX = 100;
  SaverWindow& saver = program.Saver();
};

TEST_F(SaverWindowTest, LoadingCoversTheScreenHidesTheCursorAndLoadsTheSettings) {
  StoreText(store, kHkeyCurrentUser, "Software\\Halvick\\MazeScreenSaver", "WallColor", "77");
  Load(kNt, nullptr);
  ASSERT_FALSE(window.Calls.empty());
  EXPECT_EQ(window.Calls[0].What, SurfaceCall::Kind::CoverScreen);
  EXPECT_EQ(host.CursorCount, -6);
  EXPECT_EQ(program.Queries().PlatformId(), 2);
  EXPECT_EQ(random.RandomizeCalls(), 1);
  EXPECT_EQ(program.SettingsRecord().WallColor, 77);
  EXPECT_TRUE(host.SaverRunning.empty());
  EXPECT_FALSE(program.Ended());
}

TEST_F(SaverWindowTest, ThePasswordFlagIsTheNumberAtTheStartOfItsText) {
  struct Case {
    const char* flag;  // nullptr: no value stored
    std::int16_t usePassword;
  };
  const Case cases[] = {
      {nullptr, 0},     {"", 0},      {"0", 0},
      {"1", 1},         {"abc", 0},   {" 7x", 7},
      {"2.5", 2},       {"3.5", 4},   {"-1", -1},
      {"32767", 32767}, {"40000", 1},  // beyond 16 bits: on
      {"-40000", 1},    {"1e9", 1},   {"99999999999999999999999", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag ? c.flag : "(none)");
    ProgramFixture f;
    f.version.Platform = kConsumer;
    if (c.flag) StoreText(f.store, kHkeyCurrentUser, kDesktop, "ScreenSaveUsePassword", c.flag);
    f.program.Saver().Form_Load(f.window);
    EXPECT_EQ(f.program.Saver().UsePassword(), c.usePassword);
    EXPECT_EQ(f.program.Saver().PasswordPathActive(), c.usePassword != 0);
    EXPECT_EQ(f.host.SaverRunning,
              c.usePassword != 0 ? std::vector<bool>{true} : std::vector<bool>{});
  }
}

TEST_F(SaverWindowTest, AFlagStoredAsADwordCountsToo) {
  const std::string one("\x01\x00\x00\x00", 4);
  Store(store, kHkeyCurrentUser, kDesktop, "ScreenSaveUsePassword", kRegDword, one);
  Load(kConsumer, nullptr);
  EXPECT_EQ(saver.UsePassword(), 1);  // "001"
}

TEST_F(SaverWindowTest, ARefusedPasswordKeepsTheSaverWithTheCursorHiddenAgain) {
  host.Answers = {PasswordCheck::kRefused, PasswordCheck::kVerified};
  Load(kConsumer, "1");
  EXPECT_EQ(host.SaverRunning, std::vector<bool>{true});

  saver.Form_KeyDown();
  EXPECT_EQ(host.Verifications, 1);
  EXPECT_EQ(host.CursorAtVerify, std::vector<std::int32_t>{6});  // shown for the dialog
  EXPECT_EQ(host.CursorCount, -6);                               // hidden again
  EXPECT_FALSE(program.Ended());
  EXPECT_EQ(host.EndCalls, 0);

  saver.Form_Click();
  EXPECT_EQ(host.Verifications, 2);
  EXPECT_TRUE(program.Ended());
  EXPECT_EQ(host.EndCalls, 1);
  EXPECT_EQ(host.CursorCount, 7);  // shown for the dialog, then once more by the unload
  EXPECT_EQ(host.SaverRunning, (std::vector<bool>{true, false}));

  // Nothing is handled once the program has ended.
  saver.Form_KeyDown();
  Move();
  EXPECT_EQ(host.Verifications, 2);
  EXPECT_EQ(host.EndCalls, 1);
}

TEST_F(SaverWindowTest, EveryDismissalEndsAtOnceWithoutThePasswordPath) {
  struct Case {
    const char* what;
    std::uint32_t platform;
    const char* flag;
    PasswordCheck answer;
  };
  const Case cases[] = {
      {"flag off", kConsumer, "0", PasswordCheck::kRefused},
      {"NT family, whatever the flag says", kNt, "1", PasswordCheck::kRefused},
      {"no password provider", kConsumer, "1", PasswordCheck::kUnavailable},
  };
  using Handler = void (SaverWindow::*)();
  const Handler handlers[] = {&SaverWindow::Form_KeyDown, &SaverWindow::Form_KeyPress,
                              &SaverWindow::Form_MouseDown, &SaverWindow::Form_Click};
  for (const Case& c : cases) {
    for (const Handler handler : handlers) {
      SCOPED_TRACE(c.what);
      ProgramFixture f;
      f.host.Answer = c.answer;
      f.version.Platform = c.platform;
      StoreText(f.store, kHkeyCurrentUser, kDesktop, "ScreenSaveUsePassword", c.flag);
      SaverWindow& form = f.program.Saver();
      form.Form_Load(f.window);
      (form.*handler)();
      EXPECT_TRUE(f.program.Ended());
      EXPECT_EQ(f.host.EndCalls, 1);
      EXPECT_GE(f.host.CursorCount, 6);
      const bool path = c.answer == PasswordCheck::kUnavailable;
      EXPECT_EQ(f.host.Verifications, path ? 1 : 0);
      EXPECT_EQ(f.host.SaverRunning, path ? (std::vector<bool>{true, false}) : std::vector<bool>{});
    }
  }
}

TEST_F(SaverWindowTest, OneGestureAsksForThePasswordOnce) {
  LoadRefusing();
  saver.Form_KeyDown();
  saver.Form_KeyPress();  // the same key
  EXPECT_EQ(host.Verifications, 1);
  saver.Form_MouseDown();
  saver.Form_Click();  // the same click
  EXPECT_EQ(host.Verifications, 2);
  saver.Form_KeyDown();  // a key without a character, then another key
  saver.Form_KeyDown();
  saver.Form_KeyPress();
  EXPECT_EQ(host.Verifications, 4);
  saver.Form_Click();  // a click on its own
  saver.Form_KeyPress();
  EXPECT_EQ(host.Verifications, 6);
  EXPECT_FALSE(program.Ended());
  EXPECT_EQ(host.CursorCount, -6);
}

TEST_F(SaverWindowTest, EventsDuringThePasswordDialogDoNotAskAgain) {
  LoadRefusing();
  host.OnVerify = [this] {
    saver.Form_KeyDown();
    saver.Form_Click();
    for (int i = 0; i < 5; ++i) Move();
  };
  saver.Form_KeyDown();
  EXPECT_EQ(host.Verifications, 1);
  EXPECT_FALSE(program.Ended());
}

// Each case is a list of moves; closes counts the close requests (all refused).
TEST_F(SaverWindowTest, TheFourthCountedMoveAsksToClose) {
  struct Case {
    const char* what;
    std::vector<double> times;
    int closes;
    std::int16_t count;  // MoveCount afterwards
    std::int32_t start;  // MoveStart afterwards
  };
  const Case cases[] = {
      {"three moves never close", {100, 101, 102}, 0, 3, 100},
      {"the fourth does", {100, 101, 102, 103}, 1, 4, 100},
      {"even more than 10 s after the first: counted and compared before the reset",
       {100, 101, 102, 115},
       1,
       0,
       0},
      {"a move more than 10 s after the start resets, and the next one counts as 1",
       {100, 101, 110.6, 111, 112, 113},
       0,
       3,
       111},
      {"then the fourth after the reset closes", {100, 101, 110.6, 111, 112, 113, 114}, 1, 4, 111},
      {"no decay by time alone", {100, 101, 102, 5000}, 1, 0, 0},
      {"after a refused close moves 5, 6 ... do not ask again",
       {100, 101, 102, 103, 104, 105, 106},
       1,
       7,
       100},
      {"until a reset starts the count again",
       {100, 101, 102, 103, 104, 111, 112, 113, 114, 115},
       2,
       4,
       112},
      {"the start is rounded half to even", {100.5, 101}, 0, 2, 100},
      {"a first move at whole second 0 is recorded again", {0.2, 5, 6}, 0, 3, 5},
      {"midnight between the moves does not reset", {86397.6, 86399, 2, 3}, 1, 4, 86398},
      {"nor does a start rounded up to the next second", {86399.7, 86399.8, 0.1}, 0, 3, 86400},
      {"but more than 10 s across midnight does", {86398, 86399, 9}, 0, 0, 0},
      {"and so do many hours across midnight", {50000, 50001, 50002, 50003, 10000}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFixture f;
    f.host.Answer = PasswordCheck::kRefused;
    f.version.Platform = kConsumer;
    StoreText(f.store, kHkeyCurrentUser, kDesktop, "ScreenSaveUsePassword", "1");
    SaverWindow& form = f.program.Saver();
    form.Form_Load(f.window);
    std::int32_t x = 0;
    for (const double t : c.times) {
      f.host.Now = t;
      form.Form_MouseMove(++x, 0);
    }
    EXPECT_EQ(f.host.Verifications, c.closes);
    EXPECT_EQ(form.MoveCount(), c.count);
    EXPECT_EQ(form.MoveStart(), c.start);
  }
}

// Each loop stops at the first count beyond its bound, whatever the count was before.
TEST_F(SaverWindowTest, TheCursorLoopsStopJustBeyondTheirBoundsFromAnyCount) {
  struct Case {
    std::int32_t before;
    std::int32_t afterLoad, duringDialog, afterRefusal;
  };
  const Case cases[] = {
      {0, -6, 6, -6}, {3, -6, 6, -6}, {-20, -21, 6, -6}, {10, -6, 6, -6}, {-5, -6, 6, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count before " << c.before);
    ProgramFixture f;
    f.host.CursorCount = c.before;
    f.host.Answer = PasswordCheck::kRefused;
    f.version.Platform = kConsumer;
    StoreText(f.store, kHkeyCurrentUser, kDesktop, "ScreenSaveUsePassword", "1");
    SaverWindow& form = f.program.Saver();
    form.Form_Load(f.window);
    EXPECT_EQ(f.host.CursorCount, c.afterLoad);
    form.Form_Click();
    EXPECT_EQ(f.host.CursorAtVerify, std::vector<std::int32_t>{c.duringDialog});
    EXPECT_EQ(f.host.CursorCount, c.afterRefusal);
  }
  // From a shown cursor the dialog's loop stops at the first count above 5.
  ProgramFixture f;
  f.version.Platform = kConsumer;
  StoreText(f.store, kHkeyCurrentUser, kDesktop, "ScreenSaveUsePassword", "1");
  f.program.Saver().Form_Load(f.window);
  f.host.CursorCount = 9;
  f.program.Saver().Form_Click();
  EXPECT_EQ(f.host.CursorAtVerify, std::vector<std::int32_t>{10});
  EXPECT_EQ(f.host.CursorCount, 11);  // the unload's loop: once more
}

TEST_F(SaverWindowTest, OnceTheProgramHasEndedEveryCloseGoesAhead) {
  Load(kNt, nullptr);
  EXPECT_TRUE(saver.RequestClose());
  EXPECT_TRUE(program.Ended());
  EXPECT_TRUE(saver.RequestClose());  // as when the binding closes its window afterwards
  EXPECT_EQ(host.EndCalls, 1);
}

TEST_F(SaverWindowTest, KeysStillCloseAtOnceWhileMovesDoNot) {
  LoadRefusing();
  for (double t : {100.0, 101.0, 102.0, 103.0, 104.0}) MoveAt(t);
  EXPECT_EQ(host.Verifications, 1);
  saver.Form_KeyDown();
  EXPECT_EQ(host.Verifications, 2);
}

TEST_F(SaverWindowTest, WithoutThePasswordTheFourthMoveEndsTheProgram) {
  Load(kNt, "1");
  for (double t : {100.0, 101.0, 102.0}) MoveAt(t);
  EXPECT_FALSE(program.Ended());
  MoveAt(103);
  EXPECT_TRUE(program.Ended());
  EXPECT_EQ(host.Verifications, 0);
}

// Only a change of position is a move: reports at the last position, or at the one the
// pointer had when the window was shown, neither count nor start the time.
TEST_F(SaverWindowTest, AMoveToTheLastPositionIsNoMove) {
  struct Point {
    std::int32_t x, y;
  };
  struct Case {
    const char* what;
    std::vector<Point> moves;
    std::int16_t count;
  };
  const Case cases[] = {
      {"the same place again and again", {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, 1},
      {"back and forth counts each time", {{5, 5}, {6, 5}, {5, 5}, {5, 5}, {6, 5}}, 4},
      {"one coordinate is enough", {{5, 5}, {5, 6}, {5, 6}, {6, 6}}, 3},
      {"where the pointer was at the start is no move", {{40, 30}, {40, 30}, {41, 30}}, 1},
      {"and the origin is a place like any other", {{0, 0}, {0, 0}, {-1, 0}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFixture f;
    f.version.Platform = kNt;
    SaverWindow& form = f.program.Saver();
    form.Form_Load(f.window);
    form.PointerAt(40, 30);
    f.host.Now = 100;
    for (const Point& p : c.moves) form.Form_MouseMove(p.x, p.y);
    EXPECT_EQ(form.MoveCount(), c.count);
    EXPECT_EQ(form.MoveStart(), c.count > 0 ? 100 : 0);
    EXPECT_EQ(f.program.Ended(), c.count >= 4);
  }
}

TEST_F(SaverWindowTest, ActivationMeasuresTheWindowInPixelsRoundedHalfToEven) {
  struct Case {
    double widthTwips, heightTwips, perPixelX, perPixelY;
    std::int16_t x, y;
  };
  const Case cases[] = {
      {15360, 11520, 15, 15, 1024, 768},
      {15367.5, 11527.5, 15, 15, 1024, 768},  // 1024.5 and 768.5 go to the even neighbour
      {15382.5, 11542.5, 15, 15, 1026, 770},
      {28800, 21600, 7.5, 7.5, 3840, 2880},
      {0, 0, 15, 15, 0, 0},
      {15, 15, 0, 0, 0, 0},              // no factor: no size
      {1e9, 1e9, 15, 15, 32767, 32767},  // beyond what the geometry holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.widthTwips << " x " << c.heightTwips);
    ProgramFixture f;
    // Halls so wide that every maze is tiny or skipped: the first yield ends the run.
    for (const char* name : {"MinHallWidth", "MaxHallWidth"}) {
      StoreText(f.store, kHkeyCurrentUser, "Software\\Halvick\\MazeScreenSaver", name, "10000");
    }
    f.window.Window = {c.widthTwips, c.heightTwips, c.perPixelX, c.perPixelY};
    SaverWindow& form = f.program.Saver();
    form.Form_Load(f.window);
    f.yielder.OnPauseYield = [&] { form.Form_KeyDown(); };
    f.yielder.OnStepYield = [&] { form.Form_KeyDown(); };
    form.Form_Activate();
    EXPECT_EQ(f.program.Engine().Layout().ScreenPixelsX, c.x);
    EXPECT_EQ(f.program.Engine().Layout().ScreenPixelsY, c.y);
    EXPECT_TRUE(f.program.Ended());
  }
}

// A close accepted inside a yield ends the program: the handler returns, the run cycle sees
// the stop once the yield has returned, and activation returns. An activation while the
// cycle runs (as after the password dialog) starts no second cycle.
TEST_F(SaverWindowTest, OneRunCyclePerRunAndItEndsWithTheProgram) {
  window.SetPixels(200, 150);
  window.OnPaint = [this] { saver.Form_Paint(); };
  host.Answers = {PasswordCheck::kRefused, PasswordCheck::kVerified};
  Load(kConsumer, "1");
  program.SettingsRecord().SolutionDelay = 0;

  std::int64_t stepsAtEnd = -1;
  int reactivations = 0;
  yielder.OnStepYield = [&] {
    if (yielder.StepYields == 10) {
      // The refused password: the window is activated again when the dialog closes.
      saver.Form_KeyDown();
      const std::int16_t phase = program.Engine().Phase();
      const std::size_t calls = window.Calls.size();
      saver.Form_Activate();
      ++reactivations;
      EXPECT_EQ(program.Engine().Phase(), phase);
      EXPECT_EQ(window.Calls.size(), calls);
    }
  };
  std::int64_t pausesAtEnd = -1;
  yielder.OnPauseYield = [&] {
    if (yielder.PauseYields == 100) {
      saver.Form_MouseDown();  // accepted
      pausesAtEnd = yielder.PauseYields;
      stepsAtEnd = yielder.StepYields;
    }
  };
  saver.Form_Activate();

  EXPECT_EQ(reactivations, 1);
  EXPECT_TRUE(program.Ended());
  EXPECT_EQ(host.Verifications, 2);
  // Nothing more was yielded after the yield that ended the program.
  EXPECT_EQ(yielder.PauseYields, pausesAtEnd);
  EXPECT_EQ(yielder.StepYields, stepsAtEnd);
  EXPECT_EQ(program.Engine().Phase(), kPhaseShow);
  // The maze was shown through the paint handler before the pause.
  std::size_t lines = 0;
  for (const SurfaceCall& call : window.Calls) lines += call.What == SurfaceCall::Kind::DrawLine;
  EXPECT_GT(lines, 0u);
  // A later activation does nothing either.
  saver.Form_Activate();
  EXPECT_EQ(yielder.PauseYields, pausesAtEnd);
}

// A resize goes through the saver window: before the mazes run, they measure the window when
// they start; while they run, the maze under way is left for one of the new size at once;
// once the program has ended, nothing follows.
TEST_F(SaverWindowTest, AResizeMakesTheNextMazeForTheNewSize) {
  Load(kNt, nullptr);
  Settings& settings = program.SettingsRecord();
  settings.MinHallWidth = settings.MaxHallWidth = 10;
  std::vector<std::int32_t> shown;  // the grid's columns at every refresh
  window.OnPaint = [&] { shown.push_back(program.Engine().Grid().Columns()); };
  window.SetPixels(80, 60);  // 7 x 5 cells
  saver.Form_Resize();
  window.SetPixels(120, 60);  // 11 x 5
  yielder.OnPauseYield = [&] {
    if (shown.size() == 1 && yielder.PauseYields == 1000) {
      window.SetPixels(160, 60);  // 15 x 5
      saver.Form_Resize();
    }
    if (shown.size() == 2) saver.Form_KeyDown();
  };
  saver.Form_Activate();
  EXPECT_EQ(shown, (std::vector<std::int32_t>{11, 15}));
  // The show pause was cut short, and no walk came between the two mazes.
  EXPECT_EQ(yielder.PauseYields, 1001);
  window.SetPixels(200, 60);
  saver.Form_Resize();
  EXPECT_EQ(program.Engine().Layout().ScreenPixelsX, 160);
}

// A window that shows no maze is cleared to the settings' background colour, stays so through
// paints and resizes until the program ends, draws nothing else and carves no maze.
TEST_F(SaverWindowTest, AWindowWithoutAMazeShowsTheBackgroundUntilTheEnd) {
  StoreText(store, kHkeyCurrentUser, "Software\\Halvick\\MazeScreenSaver", "RandomColors", "False");
  StoreText(store, kHkeyCurrentUser, "Software\\Halvick\\MazeScreenSaver", "BackgroundColor",
            "4660");
  Load(kNt, nullptr);
  window.OnPaint = [&] { saver.Form_Paint(); };
  window.SetPixels(320, 200);
  saver.ShowNoMaze();
  yielder.OnPauseYield = [&] {
    if (yielder.PauseYields == 300000) {
      window.SetPixels(400, 300);
      saver.Form_Resize();
      saver.Form_Paint();
    }
    if (yielder.PauseYields == 500000) saver.Form_KeyDown();
  };
  window.Calls.clear();
  saver.Form_Activate();
  EXPECT_TRUE(program.Ended());
  EXPECT_EQ(yielder.PauseYields, 500000);  // the end left the pause at once
  EXPECT_EQ(yielder.StepYields, 0);        // nothing carved
  using Kind = SurfaceCall::Kind;
  const std::vector<SurfaceCall> expected = {
      {Kind::SetBackColor, {4660}, {}}, {Kind::Refresh, {}, {}}, {Kind::Refresh, {}, {}}};
  EXPECT_EQ(window.Calls, expected);
}

}  // namespace
}  // namespace halvick::test
