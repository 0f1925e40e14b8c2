// The configuration dialog's logic: loading, the option buttons and swatches, the lost-focus
// rules, the picture list, and OK and Cancel against the platform's real registry.

#include "settings/configuration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "program_fixture.h"
#include "settings/persistence.h"
#include "settings_checks.h"

namespace halvick::test {
namespace {

const std::string kKey = "Software\\Halvick\\MazeScreenSaver";
const std::string kTitle = "Halvick Maze Screen Saver";

// Each test gets a fresh program, registry store and set of recorders from ProgramFixture. Tests
// call the dialog's handlers as the window would, then check the control state, the recorded
// window calls and the stored values.
class ConfigurationTest : public ::testing::Test, public ProgramFixture {
 protected:
  // Stores the values, then loads the dialog.
  void Open(const std::vector<std::pair<std::string, std::string>>& stored = {}) {
    // The values must be in the store before Form_Load, which reads them into the controls.
    for (const auto& [name, text] : stored) StoreText(store, kHkeyCurrentUser, kKey, name, text);
    dialog.Form_Load(dialogWindow);
  }
  const ConfigurationControls& Controls() const { return dialog.Controls(); }
  // Reads the store itself and not the dialog's state, so a test sees what was really written.
  std::vector<RawValue> Stored() { return ReadValues(store, kHkeyCurrentUser, kKey); }

  // ProgramFixture is a base class and so is built before this member, which is why the reference
  // can be taken from program here.
  ConfigurationDialog& dialog = program.Configuration();
  TestConfigurationWindow dialogWindow;
};

TEST_F(ConfigurationTest, WithNoStoredSettingsItShowsTheDefaults) {
  Open();
  const ConfigurationControls& c = Controls();
  EXPECT_TRUE(c.RandomColors);
  const Swatch swatches[] = {c.picBG, c.picWall, c.picAhead, c.picBack};
  const Color colours[] = {0x400000, 0x606060, 0x6000, 0x80};
  // Random colours are on by default, so the swatches are disabled, yet they already carry the
  // default colours.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(swatches[i].Enabled) << i;
    EXPECT_EQ(swatches[i].BackColor, colours[i]) << i;
  }
  EXPECT_EQ(c.MinWidth, "6");
  EXPECT_EQ(c.MaxWidth, "30");
  EXPECT_EQ(c.txtDelay, "150");
  EXPECT_TRUE(c.imgList.empty());
  // -1 stands for no selected picture.
  EXPECT_EQ(c.ListIndex, -1);
  EXPECT_EQ(dialogWindow.TopmostCalls, 1);
  EXPECT_EQ(random.RandomizeCalls(), 1);
  RegKey key = 0;
  // The key can be opened although no value was stored in it: loading is enough for it to exist.
  EXPECT_EQ(store.RegOpenKeyA(kHkeyCurrentUser, kKey.c_str(), &key), kRegSuccess);
  store.RegCloseKey(key);
}

// The defaults are a first start's settings: leaving each box of a fresh dialog changes none
// of them, and OK stores every one of them, so that they load back over any others.
TEST_F(ConfigurationTest, TheDefaultsPassTheDialogsRulesAndLoadBack) {
  Open();
  // A copy, not a reference, so that it keeps the texts as first shown while the handlers below
  // run.
  const ConfigurationControls shown = Controls();
  dialog.MinWidth_LostFocus();
  dialog.MaxWidth_LostFocus();
  dialog.txtDelay_LostFocus();
  EXPECT_EQ(Controls().MinWidth, shown.MinWidth);
  EXPECT_EQ(Controls().MaxWidth, shown.MaxWidth);
  EXPECT_EQ(Controls().txtDelay, shown.txtDelay);
  dialog.cmdOK_Click();
  ASSERT_TRUE(program.Ended());

  // Each field starts away from its default, so a setting that OK failed to store would show.
  // MinHallWidth, for instance, would stay 7 instead of becoming 6.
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
  // A negative delay is shown as stored, because the delay has no lower limit. RandomColors set to
  // False is what enables the four swatches.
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
  // A lambda cannot capture the member dialog by name, so a local reference stands in for it.
  ConfigurationDialog& d = dialog;
  const std::function<void()> clicks[] = {[&d] { d.picBG_Click(); }, [&d] { d.picWall_Click(); },
                                          [&d] { d.picAhead_Click(); },
                                          [&d] { d.picBack_Click(); }};
  const Color before[] = {0x400000, 0x606060, 0x6000, 0x80};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The window hands out these answers one per request, so the first click on each swatch is
    // cancelled and the second picks a colour.
    dialogWindow.Colors = {std::nullopt, 0x123456 + static_cast<Color>(i)};  // cancelled, chosen
    clicks[i]();
    clicks[i]();
    // Two requests are added per swatch: 2 after the first, 8 after the fourth.
    ASSERT_EQ(dialogWindow.ColorRequests.size(), 2 * i + 2);
    EXPECT_EQ(dialogWindow.ColorRequests[2 * i].Initial, before[i]);
    EXPECT_EQ(dialogWindow.ColorRequests[2 * i].Flags, kCcRgbInit);
    // The second request still starts from the old colour, which shows that the cancelled one
    // changed nothing.
    EXPECT_EQ(dialogWindow.ColorRequests[2 * i + 1].Initial, before[i]);
  }
  EXPECT_EQ(Controls().picBG.BackColor, 0x123456);
  // The last swatch has i = 3, and 0x123456 + 3 is 0x123459.
  EXPECT_EQ(Controls().picBack.BackColor, 0x123459);

  // Random Colors disables them again and keeps their colours.
  dialog.RandomColors_Click();
  EXPECT_TRUE(Controls().RandomColors);
  EXPECT_FALSE(Controls().picAhead.Enabled);
  EXPECT_EQ(Controls().picAhead.BackColor, 0x123458);
}

// One row of the lost-focus tables: the two texts typed, then the two texts expected after one of
// the boxes is left.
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
  // Each row runs in its own program and store, so a bound changed by one row cannot reach the
  // next.
  ProgramFixture f;
  StoreText(f.store, kHkeyCurrentUser, kKey, "MinHallWidth", "8");
  StoreText(f.store, kHkeyCurrentUser, kKey, "MaxHallWidth", "25");
  TestConfigurationWindow w;
  ConfigurationDialog& d = f.program.Configuration();
  d.Form_Load(w);
  // SetText applies no rule itself, so both typed texts stand unchanged until the handler under
  // test runs.
  d.SetText(TextBox::kMinWidth, c.min);
  d.SetText(TextBox::kMaxWidth, c.max);
  (d.*leave)();
  EXPECT_EQ(d.Controls().MinWidth, c.minAfter);
  EXPECT_EQ(d.Controls().MaxWidth, c.maxAfter);
}

TEST_F(ConfigurationTest, LeavingTheMinimumAppliesItsLimitAndTheOrder) {
  // The minimum is first raised to 6, then a maximum below it is pulled up: 35 over 30 gives 35
  // and 35. A text that converts and needs no correction stays as typed, like 6.5. Texts that do
  // not convert, such as abc or 40000, which is beyond the signed 16-bit range, bring back the
  // loaded 8.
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
  // The maximum is first cut to 40, then a minimum above it is pulled down. So 50 and 45 end as 40
  // and 40, while 6 and 4 end as 4 and 4, as the minimum's own limit of 6 is not applied here. If
  // either text does not convert, the maximum returns to the loaded 25 and the minimum stays as
  // typed.
  const FocusCase cases[] = {
      {"6", "45", "6", "40"},  {"6", "4", "4", "4"},       {"50", "45", "40", "40"},
      {"6", "abc", "6", "25"}, {"abc", "20", "abc", "25"}, {"6", "-40000", "6", "25"},
  };
  for (const FocusCase& c : cases) ExpectFocusRule(c, &ConfigurationDialog::MaxWidth_LostFocus);
}

TEST_F(ConfigurationTest, TheDelayTakesAnyWholeNumberAndPutsBackTheLoadedOneOtherwise) {
  Open({{"SolutionDelay", "90"}});
  // Zero and negative numbers stay, and 2.5 converts and so keeps its text. The empty text, abc
  // and 40000 do not convert and give way to the stored 90, not to the default 150.
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0"}, {"-5", "-5"}, {"2.5", "2.5"}, {"abc", "90"}, {"40000", "90"}, {"", "90"}};
  for (const auto& [typed, after] : cases) {
    SCOPED_TRACE(typed);
    dialog.SetText(TextBox::kDelay, typed);
    dialog.txtDelay_LostFocus();
    EXPECT_EQ(Controls().txtDelay, after);
  }
}

TEST_F(ConfigurationTest, AddAppendsAPictureNotListedInAnyLetterCase) {
  Open({{"Image0", "C:\\PICS\\A.BMP"}});
  // One answer for each of the three clicks below. The second differs from the stored picture only
  // in letter case.
  dialogWindow.Files = {std::nullopt, "c:\\pics\\a.bmp", "c:\\pics\\b.bmp"};
  dialog.btnAdd_Click();  // cancelled
  dialog.btnAdd_Click();  // already listed
  dialog.btnAdd_Click();
  EXPECT_EQ(Controls().imgList, (std::vector<std::string>{"C:\\PICS\\A.BMP", "c:\\pics\\b.bmp"}));
  // The duplicate is found only after the user has chosen a file, so all three clicks open the
  // file dialog. Refusing it shows no message.
  ASSERT_EQ(dialogWindow.FileRequests.size(), 3u);
  const OpenFileRequest& request = dialogWindow.FileRequests[0];
  EXPECT_EQ(request.Filter, "BMP Files (*.bmp)|*.bmp");
  EXPECT_EQ(request.FilterIndex, 1);
  EXPECT_EQ(request.Flags, 0x201004u);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(ConfigurationTest, AFullListTellsTheUserAndAddsNothing) {
  std::vector<std::pair<std::string, std::string>> stored;
  // 100 pictures, Image0 to Image99, fill the list.
  for (int i = 0; i < 100; ++i) stored.push_back({"Image" + std::to_string(i), std::to_string(i)});
  Open(stored);
  ASSERT_EQ(Controls().imgList.size(), 100u);
  dialogWindow.Files = {"/p/new.bmp"};
  dialog.btnAdd_Click();
  EXPECT_EQ(Controls().imgList.size(), 100u);
  // The full list is noticed before the file dialog opens. The queued answer is therefore still
  // unused and serves the last click of this test.
  EXPECT_TRUE(dialogWindow.FileRequests.empty());
  EXPECT_EQ(messages.Shown, (std::vector<MessageBox>{{std::string(kPictureListFull), kTitle}}));
  // Removing one makes room again.
  dialog.SetListIndex(0);
  dialog.btnRemove_Click();
  dialog.btnAdd_Click();
  EXPECT_EQ(Controls().imgList.back(), "/p/new.bmp");
}

TEST_F(ConfigurationTest, RemoveTakesTheSelectedPictureOnly) {
  Open({{"Image0", "a"}, {"Image1", "b"}, {"Image2", "c"}});
  dialog.btnRemove_Click();  // nothing selected
  EXPECT_EQ(Controls().imgList.size(), 3u);
  // The list has entries 0 to 2, so index 7 leaves nothing selected.
  dialog.SetListIndex(7);  // no such entry
  EXPECT_EQ(Controls().ListIndex, -1);
  dialog.SetListIndex(1);
  dialog.btnRemove_Click();
  EXPECT_EQ(Controls().imgList, (std::vector<std::string>{"a", "c"}));
  // Removing clears the selection instead of moving it to the next picture, so a second click on
  // Remove would take nothing.
  EXPECT_EQ(Controls().ListIndex, -1);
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
  // 0x010203 is 1 * 65536 + 2 * 256 + 3 = 66051, and colours are stored as decimal text, as
  // expected below.
  dialogWindow.Colors = {0x010203};
  dialog.picWall_Click();
  // OK stores the 3 as it is, although leaving the box would have raised it to 6.
  dialog.SetText(TextBox::kMinWidth, "3");  // Enter pressed in the box: no lost focus first
  dialog.SetText(TextBox::kMaxWidth, "abc");
  dialog.SetText(TextBox::kDelay, "-5");
  // Index 1 is /gone.bmp. The picture added afterwards takes the freed position, so its path
  // overwrites Image1.
  dialog.SetListIndex(1);
  dialog.btnRemove_Click();
  dialogWindow.Files = {"/new.bmp"};
  dialog.btnAdd_Click();
  dialog.cmdOK_Click();

  // The three values already in the key keep their places and get new data; the others follow in
  // the order they are saved. InEnumerationOrder turns that writing order into the order in which
  // the store lists values.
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
  // A successful OK closes the window and ends the program exactly once.
  EXPECT_EQ(host.EndCalls, 1);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(ConfigurationTest, OkOnAnEmptyKeyWritesInTheOrderOfTheSettings) {
  Open();
  // Differs from the default 30, so the checks below can tell the edited value from the loaded
  // one, both in the store and in the settings record.
  dialog.SetText(TextBox::kMaxWidth, "35");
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
  // With no earlier values to keep their places, the list shows the plain saving order:
  // MaxHallWidth comes after SolutionDelay, not next to MinHallWidth, and the pictures come last.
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
  // The text box itself still accepts text after the end. It is the handlers that must do nothing.
  dialog.SetText(TextBox::kMinWidth, "3");
  dialog.MinWidth_LostFocus();
  dialog.StaticColors_Click();
  dialogWindow.Files = {"/a.bmp"};
  dialog.btnAdd_Click();
  dialog.cmdAbout_Click();
  dialog.cmdOK_Click();
  dialog.CmdCancel_Click();
  // A working lost-focus rule would have raised the 3 to 6, so the unchanged text shows that it
  // did not run.
  EXPECT_EQ(Controls().MinWidth, "3");
  EXPECT_TRUE(Controls().RandomColors);
  EXPECT_TRUE(dialogWindow.FileRequests.empty());
  EXPECT_EQ(dialogWindow.AboutShown, 0);
  // The one close and the one end come from the first Cancel; the later OK and Cancel add none.
  EXPECT_EQ(dialogWindow.CloseCalls, 1);
  EXPECT_EQ(host.EndCalls, 1);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ConfigurationTest, CancelAndTheCloseBoxWriteNothing) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    // Both ways out end the program, so each needs its own.
    ProgramFixture f;
    StoreText(f.store, kHkeyCurrentUser, kKey, "WallColor", "5");
    TestConfigurationWindow w;
    ConfigurationDialog& d = f.program.Configuration();
    d.Form_Load(w);
    const std::vector<RawValue> valuesBefore = ReadValues(f.store, kHkeyCurrentUser, kKey);
    const auto path = f.store.File();
    const std::string before = ReadFileBytes(path);
    // Gives the dialog edits to discard, so the comparison would notice if they were saved.
    d.SetText(TextBox::kMinWidth, "12");
    d.RandomColors_Click();
    if (closeBox) {
      d.Form_Unload();
    } else {
      d.CmdCancel_Click();
    }
    EXPECT_EQ(ReadValues(f.store, kHkeyCurrentUser, kKey), valuesBefore);
    EXPECT_EQ(ReadFileBytes(path), before);  // not even rewritten as it was
    // Cancel has to close the window itself. With the close box the window is already unloading,
    // so the dialog must not ask it to close.
    EXPECT_EQ(w.CloseCalls, closeBox ? 0 : 1);
    EXPECT_TRUE(f.program.Ended());
  }
}

TEST_F(ConfigurationTest, AFailedSaveKeepsTheDialogOpenWithTheEdits) {
  Open();
  dialog.SetText(TextBox::kMinWidth, "9");
  // A returned result replaces that of the set call, while nullopt lets the call go through. So
  // only the write of MinHallWidth fails.
  registry.OnSet = [](const char* name) -> std::optional<RegResult> {
    if (std::string(name) == "MinHallWidth") return kRegWriteFault;
    return std::nullopt;
  };
  dialog.cmdOK_Click();
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].Caption, kTitle);
  // The message names the value that could not be saved.
  EXPECT_NE(messages.Shown[0].Text.find("MinHallWidth"), std::string::npos);
  EXPECT_FALSE(program.Ended());
  EXPECT_EQ(dialogWindow.CloseCalls, 0);
  EXPECT_EQ(Controls().MinWidth, "9");

  // The record still holds the loaded values: a box left with a bad text gets them back.
  EXPECT_EQ(program.SettingsRecord().MinHallWidth, 6);
  dialog.SetText(TextBox::kDelay, "abc");
  dialog.txtDelay_LostFocus();
  EXPECT_EQ(Controls().txtDelay, "150");

  // Without the hook, the same dialog can save the same edits: a failed OK leaves it fully usable.
  registry.OnSet = nullptr;  // the user tries again
  dialog.cmdOK_Click();
  EXPECT_TRUE(program.Ended());
  RegKey key = 0;
  ASSERT_EQ(store.RegOpenKeyA(kHkeyCurrentUser, kKey.c_str(), &key), kRegSuccess);
  store.RegCloseKey(key);
  bool saved = false;
  // The store lists values in its own order, so the value is looked for by name and data, not by
  // position.
  for (const RawValue& v : Stored()) saved |= v.Name == "MinHallWidth" && v.Data == Sz("9");
  EXPECT_TRUE(saved);
}

}  // namespace
}  // namespace halvick::test
