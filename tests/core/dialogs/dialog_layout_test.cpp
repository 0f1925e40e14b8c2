// The dialogs' forms as data: captions, access keys, tab order and the places of controls.

#include "dialogs/dialog_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/about_box.h"
#include "dialogs/configuration.h"

namespace halvick::test {
namespace {

TEST(DialogLayoutTest, TheConfigurationFormIsLaidOutAsDesigned) {
  const FormSpec& form = kConfigurationForm;
  EXPECT_EQ(form.Caption, "HalvickMaze Screen Saver Setup");
  EXPECT_EQ(TwipsToPixels(form.ClientWidth), 356);
  EXPECT_EQ(TwipsToPixels(form.ClientHeight), 306);  // 306.4: the first form's 225 and a band

  // Tab order 0 .. 33, each once.
  std::set<int> tabs;
  for (const ControlSpec& c : form.Controls) tabs.insert(c.TabIndex);
  EXPECT_EQ(tabs.size(), form.Controls.size());
  EXPECT_EQ(*tabs.begin(), 0);
  EXPECT_EQ(*tabs.rbegin(), 33);

  // The controls of the first form keep their places; the others lie below all of them.
  const std::int32_t firstBottom = form.Find("CmdCancel")->Top + form.Find("CmdCancel")->Height;
  for (const ControlSpec& c : form.Controls) {
    if (c.TabIndex <= 24) continue;
    SCOPED_TRACE(std::string(c.Name));
    const ControlSpec* box = form.Find(c.Container);
    EXPECT_GT(c.Top + (box ? box->Top : 0), firstBottom);
  }
  // Only the idle watcher's row is left out where the system has a wait of its own.
  std::vector<std::string> idleOnly;
  for (const ControlSpec& c : form.Controls) {
    if (c.IdleWatcherOnly) idleOnly.emplace_back(c.Name);
  }
  EXPECT_EQ(idleOnly, (std::vector<std::string>{"Label1(9)", "IdleMinutes", "Label1(10)"}));

  // Every control lies inside its container, and every container inside the form.
  for (const ControlSpec& c : form.Controls) {
    SCOPED_TRACE(std::string(c.Name));
    std::int32_t width = form.ClientWidth, height = form.ClientHeight;
    if (!c.Container.empty()) {
      const ControlSpec* box = form.Find(c.Container);
      ASSERT_NE(box, nullptr);
      width = box->Width;
      height = box->Height;
    }
    EXPECT_GE(c.Left, 0);
    EXPECT_GE(c.Top, 0);
    EXPECT_LE(c.Left + c.Width, width);
    EXPECT_LE(c.Top + c.Height, height);
  }
  EXPECT_EQ(form.Find("cmdOK")->Role, ButtonRole::kDefault);
  EXPECT_EQ(form.Find("CmdCancel")->Role, ButtonRole::kCancel);
  EXPECT_EQ(form.Find("Label1(0)")->Align, TextAlign::kRight);
  EXPECT_EQ(form.Find("Label1(6)")->Align, TextAlign::kLeft);
}

TEST(DialogLayoutTest, EachLabelsAccessKeyMovesTheFocusToTheControlItNames) {
  const std::vector<std::pair<const char*, const char*>> labels = {
      {"Label1(0)", "picBG"},    {"Label1(1)", "picWall"},  {"Label1(2)", "picAhead"},
      {"Label1(3)", "picBack"},  {"Label1(4)", "MinWidth"}, {"Label1(5)", "MaxWidth"},
      {"Label1(7)", "txtDelay"}, {"Label1(6)", "imgList"},  {"Label1(9)", "IdleMinutes"},
  };
  for (const auto& [label, target] : labels) {
    SCOPED_TRACE(label);
    const ControlSpec* control = kConfigurationForm.Find(label);
    ASSERT_NE(control, nullptr);
    const ControlSpec* focus = kConfigurationForm.FocusTargetOf(*control);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->Name, target);
  }
  EXPECT_EQ(kConfigurationForm.FocusTargetOf(*kConfigurationForm.Find("Label1(10)")), nullptr);

  // No access key of the new controls is taken twice: "R" and "C" were already
  // (Random Colors and Remove, Backtrack and Cancel).
  std::map<char, int> keys;
  for (const ControlSpec& c : kConfigurationForm.Controls) {
    if (const char key = AccessKey(c.Caption)) ++keys[key];
  }
  std::set<char> twice;
  for (const auto& [key, count] : keys) {
    if (count > 1) twice.insert(key);
  }
  EXPECT_EQ(twice, (std::set<char>{'C', 'R'}));
}

// The bindings create the widgets and chain the focus in the form's tab order, start with
// the focus on its first control that takes it, and press its default and cancel buttons for
// Enter and Escape.
TEST(DialogLayoutTest, TheTabOrderFocusAndButtonsComeFromTheForm) {
  struct FormCase {
    const FormSpec* form;
    std::vector<std::string> order;
    const char* first;
    const char* enter;
    const char* escape;
  };
  const FormCase cases[] = {
      {&kConfigurationForm,
       {"RandomColors", "StaticColors", "Label1(0)", "picBG",     "Label1(1)",
        "picWall",      "Label1(2)",    "picAhead",  "Label1(3)", "picBack",
        "Label1(4)",    "MinWidth",     "Label1(5)", "MaxWidth",  "Label1(7)",
        "txtDelay",     "Label1(6)",    "imgList",   "btnAdd",    "btnRemove",
        "cmdAbout",     "cmdOK",        "CmdCancel", "Frame1",    "Picture6",
        "Label1(8)",    "EveryMonitor", "PrimaryMonitor", "AcrossMonitors", "KeepColorsVisible",
        "Label1(9)",    "IdleMinutes",  "Label1(10)", "Picture7"},
       "RandomColors",
       "cmdOK",
       "CmdCancel"},
      // Controls outside the tab order follow, in the form's order.
      {&kAboutForm,
       {"cmdOK", "picIcon", "lblTitle", "lblVersion", "lblDescription", "Label1", "Label2",
        "Label3", "lblDisclaimer"},
       "cmdOK",
       "cmdOK",
       "cmdOK"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(std::string(c.form->Name));
    std::vector<std::string> order;
    for (const ControlSpec* control : c.form->TabOrder()) order.emplace_back(control->Name);
    EXPECT_EQ(order, c.order);
    ASSERT_NE(c.form->FirstFocus(), nullptr);
    EXPECT_EQ(c.form->FirstFocus()->Name, c.first);
    ASSERT_NE(c.form->DefaultButton(), nullptr);
    EXPECT_EQ(c.form->DefaultButton()->Name, c.enter);
    ASSERT_NE(c.form->CancelButton(), nullptr);
    EXPECT_EQ(c.form->CancelButton()->Name, c.escape);
  }

  // A form without focusable controls or buttons has none of them.
  const ControlSpec labels[] = {{"b", ControlKind::kLabel, "", "", 0, 0, 1, 1, 1},
                                {"a", ControlKind::kFrame, "", "", 0, 0, 1, 1, 0}};
  const FormSpec bare{"bare", "", 10, 10, 0, 0, labels};
  ASSERT_EQ(bare.TabOrder().size(), 2u);
  EXPECT_EQ(bare.TabOrder()[0]->Name, "a");
  EXPECT_EQ(bare.FirstFocus(), nullptr);
  EXPECT_EQ(bare.DefaultButton(), nullptr);
  EXPECT_EQ(bare.CancelButton(), nullptr);
}

TEST(DialogLayoutTest, AccessKeysFollowTheFirstSingleAmpersand) {
  const std::pair<const char*, char> cases[] = {
      {"&Random Colors", 'R'}, {"Ba&cktrack:", 'C'}, {"Mi&n Hall Width:", 'N'},
      {"Abo&ut", 'U'},         {"OK", '\0'},         {"Salt && &Pepper", 'P'},
      {"trailing &", '\0'},    {"", '\0'},
  };
  for (const auto& [caption, key] : cases) {
    SCOPED_TRACE(caption);
    EXPECT_EQ(AccessKey(caption), key);
  }
}

TEST(DialogLayoutTest, ACaptionTooWideGrowsAwayFromItsAlignedEdgeWithinItsContainer) {
  const ControlSpec right{"Label1(4)", ControlKind::kLabel, "Mi&n Hall Width:", "", 0, 0, 0, 0,
                          10,          TextAlign::kRight};
  const ControlSpec left{"Label1(6)", ControlKind::kLabel, "&Images:", "", 0, 0, 0, 0, 16};
  const ControlSpec option{
      "StaticColors", ControlKind::kOptionButton, "&Static Colors:", "Picture6", 0, 0, 0, 0, 1};
  struct Case {
    const char* what;
    const ControlSpec& control;
    PixelPlace place;
    std::int32_t wanted, room;
    PixelPlace expected;
  };
  const Case cases[] = {
      {"fits: unchanged", right, {8, 140, 77, 13}, 77, 356, {8, 140, 77, 13}},
      {"right-aligned grows left", right, {8, 140, 77, 13}, 80, 356, {5, 140, 80, 13}},
      {"right-aligned stops at the left edge", right, {8, 140, 77, 13}, 90, 356, {0, 140, 85, 13}},
      {"left-aligned grows right", left, {132, 8, 77, 13}, 100, 356, {132, 8, 100, 13}},
      {"left-aligned moves left at the right edge",
       left,
       {300, 8, 40, 13},
       70,
       356,
       {286, 8, 70, 13}},
      {"wider than its container", option, {0, 16, 89, 17}, 150, 121, {0, 16, 121, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelPlace got = FitCaption(c.control, c.place, c.wanted, c.room);
    EXPECT_EQ(got, c.expected) << "got " << got.Left << ", " << got.Top << ", " << got.Width
                               << " x " << got.Height;
  }
}

}  // namespace
}  // namespace halvick::test
