// The presenters between a binding's widgets and the dialogs' logic: events by the control's
// name, and only what changed shown through the sink.

#include "dialogs/dialog_presenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace halvick::test {
namespace {

const std::string kKey = "Software\\Halvick\\MazeScreenSaver";

// Records every call as "Kind name value"; a hook runs on each, as a platform's notification
// of a change the binding itself made would.
class RecordingSink : public ControlSink {
 public:
  void SetText(const ControlSpec& c, std::string_view text) override {
    Add("text", c, std::string(text));
  }
  void SetChecked(const ControlSpec& c, bool checked) override {
    Add("check", c, checked ? "1" : "0");
  }
  void SetColor(const ControlSpec& c, Color color) override {
    Add("colour", c, std::to_string(color));
  }
  void SetItems(const ControlSpec& c, std::span<const std::string> items) override {
    Add("items", c, std::to_string(items.size()));
  }
  void SetSelection(const ControlSpec& c, std::int32_t index) override {
    Add("select", c, std::to_string(index));
  }
  void SetEnabled(const ControlSpec& c, bool enabled) override {
    Add("enable", c, enabled ? "1" : "0");
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  std::function<void(const ControlSpec&)> OnCall;

 private:
  void Add(const char* kind, const ControlSpec& c, const std::string& value) {
    calls.push_back(std::string(kind) + " " + std::string(c.Name) + " " + value);
    if (OnCall) OnCall(c);
  }
};

struct PresenterTest : ::testing::Test, ProgramFixture {
  PresenterTest() {
    StoreText(store, kHkeyCurrentUser, kKey, "RandomColors", "False");
    StoreText(store, kHkeyCurrentUser, kKey, "Image0", "a.bmp");
    presenter.Load(window);
  }
  TestConfigurationWindow window;
  RecordingSink sink;
  ConfigurationPresenter presenter{program.Configuration(), sink};
};

TEST_F(PresenterTest, LoadShowsEveryControlAndAHandlerOnlyWhatChanged) {
  const std::vector<std::string> loaded = sink.Take();
  for (const char* call :
       {"check StaticColors 1", "check RandomColors 0", "colour picWall 6316128",
        "enable picWall 1", "text MinWidth 6", "text txtDelay 150", "items imgList 1",
        "select imgList -1", "check EveryMonitor 1", "check AcrossMonitors 0",
        "check KeepColorsVisible 1", "enable KeepColorsVisible 0", "text IdleMinutes 10"}) {
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), call), loaded.end()) << call;
  }
  presenter.Click("RandomColors");
  EXPECT_EQ(sink.Take(), (std::vector<std::string>{
                             "check RandomColors 1", "check StaticColors 0", "enable picBG 0",
                             "enable picWall 0", "enable picAhead 0", "enable picBack 0",
                             "enable KeepColorsVisible 1"}));
  presenter.Click("Label1(0)");  // takes no clicks
  presenter.Click("nope");
  EXPECT_TRUE(sink.Take().empty());
}

// What the user typed or selected already shows: nothing is set back unless a rule changes
// it. Changes reported while the presenter sets a widget are the binding's own and reach
// nothing.
TEST_F(PresenterTest, TheUsersOwnEditsAreNotShownAgainNorTheBindingsTakenForTheUsers) {
  sink.Take();
  presenter.TextChanged("MinWidth", "12");
  presenter.LostFocus("MinWidth");
  EXPECT_TRUE(sink.Take().empty());
  presenter.SelectionChanged("imgList", 0);
  EXPECT_TRUE(sink.Take().empty());
  presenter.SelectionChanged("imgList", 5);  // no such entry: none selected
  EXPECT_EQ(sink.Take(), (std::vector<std::string>{"select imgList -1"}));

  // Win32 reports a text it set as a change (EN_CHANGE): echo every set back.
  sink.OnCall = [this](const ControlSpec& c) {
    presenter.TextChanged(c.Name, "99");
    presenter.Click(c.Name);
  };
  presenter.TextChanged("MaxWidth", "abc");
  presenter.LostFocus("MaxWidth");
  EXPECT_EQ(sink.Take(), (std::vector<std::string>{"text MaxWidth 30"}));
  EXPECT_EQ(program.Configuration().Controls().MaxWidth, "30");
  EXPECT_EQ(program.Configuration().Controls().MinWidth, "12");
}

TEST_F(PresenterTest, EnterEscapeAndTheCloseBoxEndAndNothingIsShownAfter) {
  sink.Take();
  presenter.TextChanged("txtDelay", "-4");
  presenter.PressDefault();  // OK: saves
  EXPECT_TRUE(program.Ended());
  EXPECT_EQ(window.CloseCalls, 1);
  EXPECT_EQ(program.SettingsRecord().SolutionDelay, -4.0f);
  presenter.Click("RandomColors");
  presenter.PressCancel();
  presenter.CloseBox();
  EXPECT_TRUE(sink.Take().empty());
  EXPECT_EQ(host.EndCalls, 1);

  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "close box");
    ProgramFixture f;
    TestConfigurationWindow w;
    RecordingSink s;
    ConfigurationPresenter p(f.program.Configuration(), s);
    p.Load(w);
    p.TextChanged("MinWidth", "12");
    escape ? p.PressCancel() : p.CloseBox();
    EXPECT_TRUE(f.program.Ended());
    EXPECT_EQ(w.CloseCalls, escape ? 1 : 0);
    EXPECT_EQ(f.program.SettingsRecord().MinHallWidth, 6);
  }
}

TEST(AboutPresenterTest, EveryLabelShowsItsText) {
  AboutBox about;
  TestDialogWindow window;
  about.Form_Load(window);
  RecordingSink sink;
  ShowAboutTexts(about, sink);
  EXPECT_EQ(sink.calls.size(), 7u);
  EXPECT_EQ(sink.calls[0], "text lblTitle Halvick Maze Screen Saver");
  EXPECT_EQ(sink.calls[1], "text lblVersion Version 0.0.123");
}

}  // namespace
}  // namespace halvick::test
