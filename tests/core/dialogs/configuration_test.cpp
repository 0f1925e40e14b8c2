// The configuration dialog's logic: loading, the option buttons and swatches, the lost-focus
// rules, the picture list, and OK and Cancel against the platform's real registry.

#include "dialogs/configuration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "program_fixture.h"
#include "settings/persistence.h"
#include "settings_checks.h"

namespace halvick::test {
namespace {

const std::string kKey = "Software\\Halvick\\MazeScreenSaver";
const std::string kTitle = "Halvick Maze Screen Saver";

class ConfigurationTest : public ::testing::Test, public ProgramFixture {
 protected:
  // Stores the values, then loads the dialog.
  void Open(const std::vector<std::pair<std::string, std::string>>& stored = {}) {
    for (const auto& [name, text] : stored) StoreText(store, kHkeyCurrentUser, kKey, name, text);
    dialog.Form_Load(dialogWindow);
  }
  const ConfigurationControls& Controls() const { return dialog.Controls(); }
  std::vector<RawValue> Stored() { return ReadValues(store, kHkeyCurrentUser, kKey); }

  ConfigurationDialog& dialog = program.Configuration();
  TestConfigurationWindow dialogWindow;
};

TEST_F(ConfigurationTest, WithNoStoredSettingsItShowsTheDefaults) {
  Open();
  const ConfigurationControls& c = Controls();
  EXPECT_TRUE(c.RandomColors);
  const Swatch swatches[] = {c.picBG, c.picWall, c.picAhead, c.picBack};
  const Color colours[] = {0x400000, 0x606060, 0x6000, 0x80};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(swatches[i].Enabled) << i;
    EXPECT_EQ(swatches[i].BackColor, colours[i]) << i;
  }
  EXPECT_EQ(c.MinWidth, "6");
  EXPECT_EQ(c.MaxWidth, "30");
  EXPECT_EQ(c.txtDelay, "150");
  EXPECT_TRUE(c.imgList.empty());
  EXPECT_EQ(c.ListIndex, -1);
  EXPECT_EQ(c.Monitors, MonitorMode::kEvery);
  EXPECT_TRUE(c.KeepColorsVisible);
  EXPECT_TRUE(dialog.View("KeepColorsVisible").Enabled);
  EXPECT_EQ(c.IdleMinutes, "10");
  EXPECT_EQ(dialogWindow.TopmostCalls, 1);
  EXPECT_EQ(random.RandomizeCalls(), 1);
  RegKey key = 0;
  EXPECT_EQ(store.RegOpenKeyA(kHkeyCurrentUser, kKey.c_str(), &key), kRegSuccess);
  store.RegCloseKey(key);
}

// The defaults are a first start's settings: leaving each box of a fresh dialog changes none
// of them, and OK stores every one of them, so that they load back over any others.
TEST_F(ConfigurationTest, TheDefaultsPassTheDialogsRulesAndLoadBack) {
  Open();
  const ConfigurationControls shown = Controls();
  dialog.MinWidth_LostFocus();
  dialog.MaxWidth_LostFocus();
  dialog.txtDelay_LostFocus();
  EXPECT_EQ(Controls().MinWidth, shown.MinWidth);
  EXPECT_EQ(Controls().MaxWidth, shown.MaxWidth);
  EXPECT_EQ(Controls().txtDelay, shown.txtDelay);
  dialog.cmdOK_Click();
  ASSERT_TRUE(program.Ended());

  Settings loaded;
  loaded.RandomColors = false;
  loaded.BackgroundColor = 1;
  loaded.WallColor = 2;
  loaded.AheadColor = 3;
  loaded.BacktrackColor = 4;
  loaded.MinHallWidth = 7;
  loaded.MaxHallWidth = 8;
  loaded.SolutionDelay = 9;
  LoadSettings(loaded, registry, messages);
  ExpectSameSettings(loaded, Settings{});
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(ConfigurationTest, ItShowsTheStoredSettings) {
  Open({{"RandomColors", "False"},
        {"WallColor", "255"},
        {"MinHallWidth", "8"},
        {"MaxHallWidth", "25"},
        {"SolutionDelay", "-3"},
        {"Image0", "/p/a.bmp"},
        {"Image1", "/p/b.bmp"}});
  const ConfigurationControls& c = Controls();
  EXPECT_FALSE(c.RandomColors);
  EXPECT_TRUE(c.picBG.Enabled && c.picWall.Enabled && c.picAhead.Enabled && c.picBack.Enabled);
  EXPECT_EQ(c.picWall.BackColor, 255);
  EXPECT_EQ(c.MinWidth, "8");
  EXPECT_EQ(c.MaxWidth, "25");
  EXPECT_EQ(c.txtDelay, "-3");
  EXPECT_EQ(c.imgList, (std::vector<std::string>{"/p/a.bmp", "/p/b.bmp"}));
}

TEST_F(ConfigurationTest, TheOptionsEnableTheSwatchesWhichPickColoursOnlyWhenEnabled) {
  Open();
  dialog.picWall_Click();  // disabled under Random Colors: no dialog
  EXPECT_TRUE(dialogWindow.ColorRequests.empty());

  dialog.StaticColors_Click();
  EXPECT_FALSE(Controls().RandomColors);
  EXPECT_TRUE(Controls().picBG.Enabled);
  ConfigurationDialog& d = dialog;
  const std::function<void()> clicks[] = {[&d] { d.picBG_Click(); }, [&d] { d.picWall_Click(); },
                                          [&d] { d.picAhead_Click(); },
                                          [&d] { d.picBack_Click(); }};
  const Color before[] = {0x400000, 0x606060, 0x6000, 0x80};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    dialogWindow.Colors = {std::nullopt, 0x123456 + static_cast<Color>(i)};  // cancelled, chosen
    clicks[i]();
    clicks[i]();
    ASSERT_EQ(dialogWindow.ColorRequests.size(), 2 * i + 2);
    EXPECT_EQ(dialogWindow.ColorRequests[2 * i].Initial, before[i]);
    EXPECT_EQ(dialogWindow.ColorRequests[2 * i].Flags, kCcRgbInit);
    EXPECT_EQ(dialogWindow.ColorRequests[2 * i + 1].Initial, before[i]);
  }
  EXPECT_EQ(Controls().picBG.BackColor, 0x123456);
  EXPECT_EQ(Controls().picBack.BackColor, 0x123459);

  // Random Colors disables them again and keeps their colours.
  dialog.RandomColors_Click();
  EXPECT_TRUE(Controls().RandomColors);
  EXPECT_FALSE(Controls().picAhead.Enabled);
  EXPECT_EQ(Controls().picAhead.BackColor, 0x123458);
}

struct FocusCase {
  const char* min;
  const char* max;
  const char* minAfter;
  const char* maxAfter;
};

// Types the two bounds, leaves one box, and checks both. The loaded bounds are 8 and 25, so a
// text put back is told apart from the defaults and from the text before the edit.
void ExpectFocusRule(const FocusCase& c, void (ConfigurationDialog::*leave)()) {
  SCOPED_TRACE(testing::Message() << c.min << " / " << c.max);
  ProgramFixture f;
  StoreText(f.store, kHkeyCurrentUser, kKey, "MinHallWidth", "8");
  StoreText(f.store, kHkeyCurrentUser, kKey, "MaxHallWidth", "25");
  TestConfigurationWindow w;
  ConfigurationDialog& d = f.program.Configuration();
  d.Form_Load(w);
  d.ChangeText("MinWidth", c.min);
  d.ChangeText("MaxWidth", c.max);
  (d.*leave)();
  EXPECT_EQ(d.Controls().MinWidth, c.minAfter);
  EXPECT_EQ(d.Controls().MaxWidth, c.maxAfter);
}

TEST_F(ConfigurationTest, LeavingTheMinimumAppliesItsLimitAndTheOrder) {
  const FocusCase cases[] = {
      {"3", "30", "6", "30"},
      {"35", "30", "35", "35"},
      {"50", "30", "50", "50"},  // the maximum's own limit is not applied
      {"6.5", "30", "6.5", "30"},
      {"abc", "30", "8", "30"},
      {"40000", "30", "8", "30"},
      {"3", "abc", "8", "abc"},  // any failed conversion puts the loaded minimum back
      {"10", "10", "10", "10"},
  };
  for (const FocusCase& c : cases) ExpectFocusRule(c, &ConfigurationDialog::MinWidth_LostFocus);
}

TEST_F(ConfigurationTest, LeavingTheMaximumAppliesItsLimitAndTheOrder) {
  const FocusCase cases[] = {
      {"6", "45", "6", "40"},  {"6", "4", "4", "4"},       {"50", "45", "40", "40"},
      {"6", "abc", "6", "25"}, {"abc", "20", "abc", "25"}, {"6", "-40000", "6", "25"},
  };
  for (const FocusCase& c : cases) ExpectFocusRule(c, &ConfigurationDialog::MaxWidth_LostFocus);
}

TEST_F(ConfigurationTest, TheDelayTakesAnyWholeNumberAndPutsBackTheLoadedOneOtherwise) {
  Open({{"SolutionDelay", "90"}});
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0"}, {"-5", "-5"}, {"2.5", "2.5"}, {"abc", "90"}, {"40000", "90"}, {"", "90"}};
  for (const auto& [typed, after] : cases) {
    SCOPED_TRACE(typed);
    dialog.ChangeText("txtDelay", typed);
    dialog.txtDelay_LostFocus();
    EXPECT_EQ(Controls().txtDelay, after);
  }
}

TEST_F(ConfigurationTest, AddAppendsAPictureNotListedInAnyLetterCase) {
  Open({{"Image0", "C:\\PICS\\A.BMP"}});
  dialogWindow.Files = {std::nullopt, "c:\\pics\\a.bmp", "c:\\pics\\b.bmp"};
  dialog.btnAdd_Click();  // cancelled
  dialog.btnAdd_Click();  // already listed
  dialog.btnAdd_Click();
  EXPECT_EQ(Controls().imgList, (std::vector<std::string>{"C:\\PICS\\A.BMP", "c:\\pics\\b.bmp"}));
  ASSERT_EQ(dialogWindow.FileRequests.size(), 3u);
  const OpenFileRequest& request = dialogWindow.FileRequests[0];
  EXPECT_EQ(request.Filter, "BMP Files (*.bmp)|*.bmp");
  EXPECT_EQ(request.FilterIndex, 1);
  EXPECT_EQ(request.Flags, 0x201004u);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(ConfigurationTest, AFullListTellsTheUserAndAddsNothing) {
  std::vector<std::pair<std::string, std::string>> stored;
  for (int i = 0; i < 100; ++i) stored.push_back({"Image" + std::to_string(i), std::to_string(i)});
  Open(stored);
  ASSERT_EQ(Controls().imgList.size(), 100u);
  dialogWindow.Files = {"/p/new.bmp"};
  dialog.btnAdd_Click();
  EXPECT_EQ(Controls().imgList.size(), 100u);
  EXPECT_TRUE(dialogWindow.FileRequests.empty());
  EXPECT_EQ(messages.Shown, (std::vector<MessageBox>{{std::string(kPictureListFull), kTitle}}));
  // Removing one makes room again.
  dialog.SelectEntry("imgList", 0);
  dialog.btnRemove_Click();
  dialog.btnAdd_Click();
  EXPECT_EQ(Controls().imgList.back(), "/p/new.bmp");
}

TEST_F(ConfigurationTest, RemoveTakesTheSelectedPictureOnly) {
  Open({{"Image0", "a"}, {"Image1", "b"}, {"Image2", "c"}});
  dialog.btnRemove_Click();  // nothing selected
  EXPECT_EQ(Controls().imgList.size(), 3u);
  dialog.SelectEntry("imgList", 7);  // no such entry
  EXPECT_EQ(Controls().ListIndex, -1);
  dialog.SelectEntry("imgList", 1);
  dialog.btnRemove_Click();
  EXPECT_EQ(Controls().imgList, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Controls().ListIndex, -1);
}

// The monitors, the visible random colours and the idle wait: shown as stored, edited in the
// controls' copies, saved only by OK, and a setting back at its default no longer stored.
TEST_F(ConfigurationTest, TheMonitorsVisibleColoursAndIdleWaitAreSavedOnlyOnOk) {
  Open({{"Monitors", "Primary"}, {"KeepColorsVisible", "False"}, {"IdleMinutes", "25"}});
  EXPECT_TRUE(dialog.View("PrimaryMonitor").Checked);
  EXPECT_FALSE(dialog.View("EveryMonitor").Checked || dialog.View("AcrossMonitors").Checked);
  EXPECT_FALSE(dialog.View("KeepColorsVisible").Checked);
  EXPECT_EQ(dialog.View("IdleMinutes").Text, "25");

  // The lost-focus rule: a minute to 9 hours, the watcher's bounds; a text that does not
  // convert puts back the loaded wait.
  const std::pair<const char*, const char*> waits[] = {
      {"0", "1"}, {"-5", "1"},    {"abc", "25"},  {"40000", "25"}, {"7.5", "7.5"},
      {"3", "3"}, {"540", "540"}, {"541", "540"}, {"32767", "540"}};
  for (const auto& [typed, after] : waits) {
    SCOPED_TRACE(typed);
    dialog.ChangeText("IdleMinutes", typed);
    dialog.IdleMinutes_LostFocus();
    EXPECT_EQ(Controls().IdleMinutes, after);
  }
  // Under static colours the check box takes no clicks.
  dialog.StaticColors_Click();
  EXPECT_FALSE(dialog.View("KeepColorsVisible").Enabled);
  dialog.KeepColorsVisible_Click();
  EXPECT_FALSE(Controls().KeepColorsVisible);
  dialog.RandomColors_Click();
  dialog.KeepColorsVisible_Click();
  dialog.AcrossMonitors_Click();
  EXPECT_EQ(program.SettingsRecord().Monitors, MonitorMode::kPrimary);  // not before OK
  dialog.ChangeText("IdleMinutes", "-2");  // Enter in the box: OK still takes the bounds
  dialog.cmdOK_Click();
  ASSERT_TRUE(program.Ended());
  std::map<std::string, std::string> stored;
  for (const RawValue& v : Stored()) stored[v.Name] = v.Data;
  EXPECT_EQ(stored["Monitors"], Sz("Across"));
  EXPECT_EQ(stored["IdleMinutes"], Sz("1"));
  EXPECT_EQ(stored.count("KeepColorsVisible"), 0u);  // back at its default
  EXPECT_TRUE(program.SettingsRecord().KeepColorsVisible);
}

TEST_F(ConfigurationTest, AboutShowsTheAboutBox) {
  Open();
  dialog.cmdAbout_Click();
  EXPECT_EQ(dialogWindow.AboutShown, 1);
  EXPECT_FALSE(program.Ended());
}

TEST_F(ConfigurationTest, OkSavesEveryValueInOrderWithoutLimitsAndEnds) {
  Open({{"MinHallWidth", "8"}, {"Image0", "/old.bmp"}, {"Image1", "/gone.bmp"}});
  dialog.StaticColors_Click();
  dialogWindow.Colors = {0x010203};
  dialog.picWall_Click();
  dialog.ChangeText("MinWidth", "3");  // Enter pressed in the box: no lost focus first
  dialog.ChangeText("MaxWidth", "abc");
  dialog.ChangeText("txtDelay", "-5");
  dialog.SelectEntry("imgList", 1);
  dialog.btnRemove_Click();
  dialogWindow.Files = {"/new.bmp"};
  dialog.btnAdd_Click();
  dialog.cmdOK_Click();

  EXPECT_EQ(Stored(), InEnumerationOrder(std::vector<RawValue>{
                          {"MinHallWidth", kRegSz, Sz("3")},
                          {"Image0", kRegSz, Sz("/old.bmp")},
                          {"Image1", kRegSz, Sz("/new.bmp")},
                          {"RandomColors", kRegSz, Sz("False")},
                          {"BackgroundColor", kRegSz, Sz("4194304")},
                          {"WallColor", kRegSz, Sz("66051")},
                          {"AheadColor", kRegSz, Sz("24576")},
                          {"BacktrackColor", kRegSz, Sz("128")},
                          {"SolutionDelay", kRegSz, Sz("-5")},
                          {"MaxHallWidth", kRegSz, Sz("30")},  // "abc": the loaded value
                      }));
  EXPECT_EQ(dialogWindow.CloseCalls, 1);
  EXPECT_TRUE(program.Ended());
  EXPECT_EQ(host.EndCalls, 1);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(ConfigurationTest, OkOnAnEmptyKeyWritesInTheOrderOfTheSettings) {
  Open();
  dialog.ChangeText("MaxWidth", "35");
  dialogWindow.Files = {"/a.bmp"};
  dialog.btnAdd_Click();
  dialog.cmdOK_Click();
  std::vector<std::string> names;
  for (const RawValue& v : Stored()) {
    EXPECT_EQ(v.Type, kRegSz) << v.Name;
    if (v.Name == "MaxHallWidth") {
      EXPECT_EQ(v.Data, Sz("35"));
    }
    names.push_back(v.Name);
  }
  EXPECT_EQ(names,
            InEnumerationOrder(std::vector<std::string>{
                "RandomColors", "BackgroundColor", "WallColor", "AheadColor", "BacktrackColor",
                "MinHallWidth", "SolutionDelay", "MaxHallWidth", "Image0"}));
  EXPECT_EQ(program.SettingsRecord().MaxHallWidth, 35);
}

TEST_F(ConfigurationTest, AfterTheEndNoHandlerActs) {
  Open();
  dialog.CmdCancel_Click();
  ASSERT_TRUE(program.Ended());
  dialog.ChangeText("MinWidth", "3");
  dialog.MinWidth_LostFocus();
  dialog.StaticColors_Click();
  dialogWindow.Files = {"/a.bmp"};
  dialog.btnAdd_Click();
  dialog.cmdAbout_Click();
  dialog.cmdOK_Click();
  dialog.CmdCancel_Click();
  EXPECT_EQ(Controls().MinWidth, "3");
  EXPECT_TRUE(Controls().RandomColors);
  EXPECT_TRUE(dialogWindow.FileRequests.empty());
  EXPECT_EQ(dialogWindow.AboutShown, 0);
  EXPECT_EQ(dialogWindow.CloseCalls, 1);
  EXPECT_EQ(host.EndCalls, 1);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ConfigurationTest, CancelAndTheCloseBoxWriteNothing) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    ProgramFixture f;
    StoreText(f.store, kHkeyCurrentUser, kKey, "WallColor", "5");
    TestConfigurationWindow w;
    ConfigurationDialog& d = f.program.Configuration();
    d.Form_Load(w);
    const std::vector<RawValue> valuesBefore = ReadValues(f.store, kHkeyCurrentUser, kKey);
    const auto path = f.store.File();
    const std::string before = ReadFileBytes(path);
    d.ChangeText("MinWidth", "12");
    d.RandomColors_Click();
    if (closeBox) {
      d.Form_Unload();
    } else {
      d.CmdCancel_Click();
    }
    EXPECT_EQ(ReadValues(f.store, kHkeyCurrentUser, kKey), valuesBefore);
    EXPECT_EQ(ReadFileBytes(path), before);  // not even rewritten as it was
    EXPECT_EQ(w.CloseCalls, closeBox ? 0 : 1);
    EXPECT_TRUE(f.program.Ended());
  }
}

TEST_F(ConfigurationTest, AFailedSaveKeepsTheDialogOpenWithTheEdits) {
  Open();
  dialog.ChangeText("MinWidth", "9");
  registry.OnSet = [](const char* name) -> std::optional<RegResult> {
    if (std::string(name) == "MinHallWidth") return kRegWriteFault;
    return std::nullopt;
  };
  dialog.cmdOK_Click();
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].Caption, kTitle);
  EXPECT_NE(messages.Shown[0].Text.find("MinHallWidth"), std::string::npos);
  EXPECT_FALSE(program.Ended());
  EXPECT_EQ(dialogWindow.CloseCalls, 0);
  EXPECT_EQ(Controls().MinWidth, "9");

  // The record still holds the loaded values: a box left with a bad text gets them back.
  EXPECT_EQ(program.SettingsRecord().MinHallWidth, 6);
  dialog.ChangeText("txtDelay", "abc");
  dialog.txtDelay_LostFocus();
  EXPECT_EQ(Controls().txtDelay, "150");

  registry.OnSet = nullptr;  // the user tries again
  dialog.cmdOK_Click();
  EXPECT_TRUE(program.Ended());
  RegKey key = 0;
  ASSERT_EQ(store.RegOpenKeyA(kHkeyCurrentUser, kKey.c_str(), &key), kRegSuccess);
  store.RegCloseKey(key);
  bool saved = false;
  for (const RawValue& v : Stored()) saved |= v.Name == "MinHallWidth" && v.Data == Sz("9");
  EXPECT_TRUE(saved);
}

// ---- What the user does to a control, by its name in the form ----

enum class Event { kClick, kText, kSelect, kFocus };

const char* EventName(Event event) {
  switch (event) {
    case Event::kClick:
      return "click";
    case Event::kText:
      return "text change";
    case Event::kSelect:
      return "selection";
    case Event::kFocus:
      return "lost focus";
  }
  return "";
}

// Sends the event to the control by its name, as a binding does.
bool Send(ConfigurationDialog& d, std::string_view control, Event event) {
  switch (event) {
    case Event::kClick:
      return d.Click(control);
    case Event::kText:
      return d.ChangeText(control, "17");
    case Event::kSelect:
      return d.SelectEntry(control, 1);
    case Event::kFocus:
      return d.LostFocus(control);
  }
  return false;
}

// Every control's state in one line, for comparisons with a readable failure.
std::string Describe(const ConfigurationControls& c) {
  std::string text = c.RandomColors ? "random" : "static";
  for (const Swatch& s : {c.picBG, c.picWall, c.picAhead, c.picBack}) {
    text += " " + std::to_string(s.BackColor) + (s.Enabled ? "+" : "-");
  }
  text += " [" + c.MinWidth + "|" + c.MaxWidth + "|" + c.txtDelay + "]";
  for (const std::string& entry : c.imgList) text += " " + entry;
  return text + " @" + std::to_string(c.ListIndex) + " " + MonitorModeText(c.Monitors) +
         (c.KeepColorsVisible ? " keep " : " raw ") + c.IdleMinutes;
}

// A dialog loaded with static colours, bounds 8 and 25, delay 90 and two pictures; the
// colour and file dialogs answer once each.
struct RoutedDialog : ProgramFixture {
  RoutedDialog() {
    for (const auto& [name, text] :
         std::vector<std::pair<std::string, std::string>>{{"RandomColors", "False"},
                                                          {"MinHallWidth", "8"},
                                                          {"MaxHallWidth", "25"},
                                                          {"SolutionDelay", "90"},
                                                          {"Image0", "a"},
                                                          {"Image1", "b"}}) {
      StoreText(store, kHkeyCurrentUser, kKey, name, text);
    }
    window.Colors = {0x010203};
    window.Files = {"/new.bmp"};
    dialog.Form_Load(window);
  }
  ConfigurationDialog& dialog = program.Configuration();
  TestConfigurationWindow window;
};

// One control's event and what its handler, and no other, does.
struct RouteCase {
  const char* control;
  Event event;
  std::function<void(RoutedDialog&)> before;  // sets up what the handler acts on
  std::function<void(RoutedDialog&)> expect;
};

// A swatch's click opens the colour dialog on that swatch's colour and changes that swatch.
RouteCase SwatchCase(const char* control, Swatch ConfigurationControls::*swatch, Color loaded) {
  return {control, Event::kClick, nullptr, [swatch, loaded](RoutedDialog& f) {
            ASSERT_EQ(f.window.ColorRequests.size(), 1u);
            EXPECT_EQ(f.window.ColorRequests[0].Initial, loaded);
            ConfigurationControls want = f.dialog.Controls();
            want.picBG.BackColor = 0x400000;
            want.picWall.BackColor = 0x606060;
            want.picAhead.BackColor = 0x6000;
            want.picBack.BackColor = 0x80;
            (want.*swatch).BackColor = 0x010203;
            EXPECT_EQ(Describe(f.dialog.Controls()), Describe(want));
          }};
}

// Loads the stored settings back, to see what a handler saved.
Settings Saved(RoutedDialog& f) {
  Settings loaded;
  LoadSettings(loaded, f.registry, f.messages);
  return loaded;
}

const std::vector<RouteCase>& RouteCases() {
  static const std::vector<RouteCase> cases = {
      {"RandomColors", Event::kClick, nullptr,
       [](RoutedDialog& f) {
         EXPECT_TRUE(f.dialog.Controls().RandomColors);
         EXPECT_FALSE(f.dialog.Controls().picBG.Enabled);
       }},
      {"StaticColors", Event::kClick, [](RoutedDialog& f) { f.dialog.RandomColors_Click(); },
       [](RoutedDialog& f) {
         EXPECT_FALSE(f.dialog.Controls().RandomColors);
         EXPECT_TRUE(f.dialog.Controls().picBG.Enabled);
       }},
      SwatchCase("picBG", &ConfigurationControls::picBG, 0x400000),
      SwatchCase("picWall", &ConfigurationControls::picWall, 0x606060),
      SwatchCase("picAhead", &ConfigurationControls::picAhead, 0x6000),
      SwatchCase("picBack", &ConfigurationControls::picBack, 0x80),
      {"MinWidth", Event::kText, nullptr,
       [](RoutedDialog& f) {
         EXPECT_EQ(Describe(f.dialog.Controls()),
                   "static 4194304+ 6316128+ 24576+ 128+ [17|25|90] a b @-1 Every keep 10");
       }},
      {"MaxWidth", Event::kText, nullptr,
       [](RoutedDialog& f) {
         EXPECT_EQ(Describe(f.dialog.Controls()),
                   "static 4194304+ 6316128+ 24576+ 128+ [8|17|90] a b @-1 Every keep 10");
       }},
      {"txtDelay", Event::kText, nullptr,
       [](RoutedDialog& f) {
         EXPECT_EQ(Describe(f.dialog.Controls()),
                   "static 4194304+ 6316128+ 24576+ 128+ [8|25|17] a b @-1 Every keep 10");
       }},
      {"MinWidth", Event::kFocus, [](RoutedDialog& f) { f.dialog.ChangeText("MinWidth", "3"); },
       [](RoutedDialog& f) {
         EXPECT_EQ(f.dialog.Controls().MinWidth, "6");
         EXPECT_EQ(f.dialog.Controls().MaxWidth, "25");
       }},
      {"MaxWidth", Event::kFocus, [](RoutedDialog& f) { f.dialog.ChangeText("MaxWidth", "4"); },
       [](RoutedDialog& f) {
         EXPECT_EQ(f.dialog.Controls().MinWidth, "4");
         EXPECT_EQ(f.dialog.Controls().MaxWidth, "4");
       }},
      {"txtDelay", Event::kFocus, [](RoutedDialog& f) { f.dialog.ChangeText("txtDelay", "x"); },
       [](RoutedDialog& f) { EXPECT_EQ(f.dialog.Controls().txtDelay, "90"); }},
      {"imgList", Event::kSelect, nullptr,
       [](RoutedDialog& f) { EXPECT_EQ(f.dialog.Controls().ListIndex, 1); }},
      {"btnAdd", Event::kClick, nullptr,
       [](RoutedDialog& f) {
         EXPECT_EQ(f.dialog.Controls().imgList, (std::vector<std::string>{"a", "b", "/new.bmp"}));
       }},
      {"btnRemove", Event::kClick, [](RoutedDialog& f) { f.dialog.SelectEntry("imgList", 0); },
       [](RoutedDialog& f) {
         EXPECT_EQ(f.dialog.Controls().imgList, (std::vector<std::string>{"b"}));
       }},
      {"cmdAbout", Event::kClick, nullptr,
       [](RoutedDialog& f) {
         EXPECT_EQ(f.window.AboutShown, 1);
         EXPECT_FALSE(f.program.Ended());
       }},
      {"cmdOK", Event::kClick, [](RoutedDialog& f) { f.dialog.ChangeText("MinWidth", "12"); },
       [](RoutedDialog& f) {
         EXPECT_TRUE(f.program.Ended());
         EXPECT_EQ(Saved(f).MinHallWidth, 12);
       }},
      {"EveryMonitor", Event::kClick, [](RoutedDialog& f) { f.dialog.PrimaryMonitor_Click(); },
       [](RoutedDialog& f) { EXPECT_EQ(f.dialog.Controls().Monitors, MonitorMode::kEvery); }},
      {"PrimaryMonitor", Event::kClick, nullptr,
       [](RoutedDialog& f) { EXPECT_EQ(f.dialog.Controls().Monitors, MonitorMode::kPrimary); }},
      {"AcrossMonitors", Event::kClick, nullptr,
       [](RoutedDialog& f) { EXPECT_EQ(f.dialog.Controls().Monitors, MonitorMode::kAcross); }},
      {"KeepColorsVisible", Event::kClick, [](RoutedDialog& f) { f.dialog.RandomColors_Click(); },
       [](RoutedDialog& f) { EXPECT_FALSE(f.dialog.Controls().KeepColorsVisible); }},
      {"IdleMinutes", Event::kText, nullptr,
       [](RoutedDialog& f) {
         EXPECT_EQ(Describe(f.dialog.Controls()),
                   "static 4194304+ 6316128+ 24576+ 128+ [8|25|90] a b @-1 Every keep 17");
       }},
      {"IdleMinutes", Event::kFocus, [](RoutedDialog& f) { f.dialog.ChangeText("IdleMinutes", "0"); },
       [](RoutedDialog& f) { EXPECT_EQ(f.dialog.Controls().IdleMinutes, "1"); }},
      {"CmdCancel", Event::kClick, [](RoutedDialog& f) { f.dialog.ChangeText("MinWidth", "12"); },
       [](RoutedDialog& f) {
         EXPECT_TRUE(f.program.Ended());
         EXPECT_EQ(f.window.CloseCalls, 1);
         EXPECT_EQ(Saved(f).MinHallWidth, 8);
       }},
  };
  return cases;
}

TEST(ConfigurationRoutesTest, EachControlsEventReachesTheHandlerTheFormGivesIt) {
  for (const RouteCase& c : RouteCases()) {
    SCOPED_TRACE(std::string(c.control) + ", " + EventName(c.event));
    RoutedDialog f;
    if (c.before) c.before(f);
    EXPECT_TRUE(Send(f.dialog, c.control, c.event));
    c.expect(f);
  }
}

// Every other event of a control of the form, and every event of a name the form does not
// hold (names compare exactly), reaches nothing: no handler runs and no control changes.
TEST(ConfigurationRoutesTest, NoOtherEventAndNoOtherNameReachesAnything) {
  std::set<std::pair<std::string, Event>> routed;
  for (const RouteCase& c : RouteCases()) routed.insert({c.control, c.event});
  std::vector<std::string> names = {"", "nope", "picbg", "CMDOK", "Label1", "cmdOK "};
  for (const ControlSpec& control : kConfigurationForm.Controls) {
    names.emplace_back(control.Name);
  }

  RoutedDialog f;
  const std::string before = Describe(f.dialog.Controls());
  int reached = 0;
  for (const std::string& name : names) {
    for (const Event event : {Event::kClick, Event::kText, Event::kSelect, Event::kFocus}) {
      if (routed.count({name, event})) {
        ++reached;
        continue;
      }
      EXPECT_FALSE(Send(f.dialog, name, event)) << name << ", " << EventName(event);
    }
  }
  EXPECT_EQ(reached, static_cast<int>(routed.size()));  // every routed control is in the form
  EXPECT_EQ(Describe(f.dialog.Controls()), before);
  EXPECT_TRUE(f.window.ColorRequests.empty());
  EXPECT_TRUE(f.window.FileRequests.empty());
  EXPECT_EQ(f.window.AboutShown, 0);
  EXPECT_FALSE(f.program.Ended());
}

// Each control's view is the state it shows, by its name.
TEST(ConfigurationRoutesTest, EachControlShowsItsOwnState) {
  RoutedDialog f;
  f.dialog.SelectEntry("imgList", 1);
  f.dialog.ChangeText("txtDelay", "-3");
  EXPECT_FALSE(f.dialog.View("RandomColors").Checked);
  EXPECT_TRUE(f.dialog.View("StaticColors").Checked);
  const std::pair<const char*, Color> swatches[] = {
      {"picBG", 0x400000}, {"picWall", 0x606060}, {"picAhead", 0x6000}, {"picBack", 0x80}};
  for (const auto& [name, colour] : swatches) {
    SCOPED_TRACE(name);
    EXPECT_EQ(f.dialog.View(name).BackColor, colour);
    EXPECT_TRUE(f.dialog.View(name).Enabled);
  }
  EXPECT_EQ(f.dialog.View("MinWidth").Text, "8");
  EXPECT_EQ(f.dialog.View("MaxWidth").Text, "25");
  EXPECT_EQ(f.dialog.View("txtDelay").Text, "-3");
  const ControlView list = f.dialog.View("imgList");
  EXPECT_EQ(std::vector<std::string>(list.Items.begin(), list.Items.end()),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.ListIndex, 1);

  f.dialog.Click("RandomColors");
  EXPECT_TRUE(f.dialog.View("RandomColors").Checked);
  EXPECT_FALSE(f.dialog.View("StaticColors").Checked);
  EXPECT_FALSE(f.dialog.View("picAhead").Enabled);
  EXPECT_TRUE(f.dialog.View("nope").Text.empty());
}

}  // namespace
}  // namespace halvick::test
