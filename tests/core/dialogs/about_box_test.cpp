// The About box: its texts, its place above other windows, and its one button.

#include "dialogs/about_box.h"

#include <gtest/gtest.h>

#include <string>

#include "host_binding.h"

namespace halvick::test {
namespace {

TEST(AboutBoxTest, LoadingSetsTheCaptionTitleAndVersionAndKeepsItOnTop) {
  AboutBox about;
  TestDialogWindow window;
  about.Form_Load(window);
  EXPECT_EQ(about.Caption(), "About Halvick Maze Screen Saver");
  EXPECT_EQ(about.Text("lblTitle"), "Halvick Maze Screen Saver");
  EXPECT_EQ(about.Text("lblVersion"), "Version 0.0.123");
  EXPECT_EQ(about.Text("lblDescription"),
            "If you like this screen saver, send a T-shirt (size XL) to:");
  // The contact lines and the disclaimer name the project and where to report problems.
  const std::string contact = std::string(about.Text("Label1")) + " " +
                              std::string(about.Text("Label2")) + " " +
                              std::string(about.Text("Label3"));
  EXPECT_NE(contact.find("Halvick Maze"), std::string::npos) << contact;
  EXPECT_NE(about.Text("lblDisclaimer").find("issue tracker"), std::string::npos);
  EXPECT_EQ(about.Text("cmdOK"), "OK");
  EXPECT_EQ(about.Text("no such control"), "");
  EXPECT_EQ(window.TopmostCalls, 1);
  EXPECT_EQ(window.CloseCalls, 0);

  about.cmdOK_Click();
  EXPECT_EQ(window.CloseCalls, 1);
}

// A click by the control's name: OK closes the box; the labels, the icon and names the form
// does not hold reach nothing.
TEST(AboutBoxTest, AClickReachesOnlyTheOkButton) {
  AboutBox about;
  TestDialogWindow window;
  about.Form_Load(window);
  for (const ControlSpec& control : kAboutForm.Controls) {
    if (control.Name == "cmdOK") continue;
    EXPECT_FALSE(about.Click(control.Name)) << control.Name;
  }
  EXPECT_FALSE(about.Click("OK"));
  EXPECT_FALSE(about.Click(""));
  EXPECT_EQ(window.CloseCalls, 0);
  EXPECT_TRUE(about.Click("cmdOK"));
  EXPECT_EQ(window.CloseCalls, 1);
}

// Enter and Escape press the form's default and cancel buttons: both are OK, which closes it.
TEST(AboutBoxTest, EnterAndEscapeBothCloseTheBox) {
  for (const ControlSpec* pressed : {kAboutForm.DefaultButton(), kAboutForm.CancelButton()}) {
    ASSERT_NE(pressed, nullptr);
    SCOPED_TRACE(std::string(pressed->Name));
    AboutBox about;
    TestDialogWindow window;
    about.Form_Load(window);
    EXPECT_TRUE(about.Click(pressed->Name));
    EXPECT_EQ(window.CloseCalls, 1);
  }
}

// The box is as large as its form says, so that every control shows whole.
TEST(AboutBoxTest, EveryControlLiesInsideTheBox) {
  for (const ControlSpec& c : kAboutForm.Controls) {
    SCOPED_TRACE(std::string(c.Name));
    EXPECT_TRUE(c.Container.empty());
    EXPECT_GE(c.Left, 0);
    EXPECT_GE(c.Top, 0);
    EXPECT_LE(c.Left + c.Width, kAboutForm.ClientWidth);
    EXPECT_LE(c.Top + c.Height, kAboutForm.ClientHeight);
  }
}

}  // namespace
}  // namespace halvick::test
