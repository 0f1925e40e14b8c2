/*
 * Describes the About box as a table of controls and answers for what they show and do. Form_Load
 * keeps the window and builds the texts that carry the program's name and version; Text then takes
 * two labels from those members and the others from the table, while Click finds its handler
 * through a route table.
 */
#include "dialogs/about_box.h"

#include <array>

#include "settings/settings.h"

namespace halvick {

namespace {

using Kind = ControlKind;

constexpr std::array<ControlSpec, 9> kControls{{
    {"picIcon", Kind::kIcon, "", "", 240, 240, 432, 432, -1},
    {"lblTitle", Kind::kLabel, "", "", 1056, 240, 3888, 300, -1},
    {"lblVersion", Kind::kLabel, "", "", 1056, 600, 3888, 228, -1},
    {"lblDescription", Kind::kLabel,
     "If you like this screen saver, send a T-shirt (size XL) to:", "", 1020, 900, 3888, 216, -1},
    {"Label1", Kind::kLabel, "Halvick Maze", "", 1020, 1200, 1188, 216, -1},
    {"Label2", Kind::kLabel, "project team", "", 1020, 1380, 1188, 216, -1},
    {"Label3", Kind::kLabel, "via its issue tracker", "", 1020, 1560, 1728, 216, -1},
    {"lblDisclaimer", Kind::kLabel,
     "Use this screen saver at your own risk: it comes without support. Suggestions and "
     "problem reports are welcome on the project's issue tracker.",
     "", 180, 1920, 3876, 648, -1},
    {"cmdOK", Kind::kButton, "OK", "", 4260, 2160, 1260, 345, 0, TextAlign::kLeft,
     ButtonRole::kDefaultAndCancel},
}};

}  // namespace

const FormSpec kAboutForm{"frmAbout", "About", 5736, 2568, 3876, 6984, kControls};

namespace {

// The handler of each control of the form that takes clicks.
struct AboutRoute {
  std::string_view Control;
  void (AboutBox::*Click)();
};
// Click looks names up here: a button without a row has its clicks ignored.
constexpr AboutRoute kRoutes[] = {{"cmdOK", &AboutBox::cmdOK_Click}};

}  // namespace

void AboutBox::Form_Load(DialogWindow& window) {
  window_ = &window;
  caption_ = "About " + std::string(kAppTitle);
  version_ = "Version " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
             "." + std::to_string(kVersionRevision);
  title_ = std::string(kAppTitle);
  window.SetTopmost();
}

void AboutBox::cmdOK_Click() {
  // Before Form_Load there is no window to close, yet Click still reports the click as handled.
  if (window_) window_->CloseWindow();
}

bool AboutBox::Click(std::string_view control) {
  for (const AboutRoute& route : kRoutes) {
    if (route.Control != control) continue;
    (this->*route.Click)();
    return true;
  }
  return false;
}

// The title and version labels are blank in kControls and stay empty until Form_Load has run.
// Their views point into this object's strings, so they must not outlive it or a second Form_Load.
std::string_view AboutBox::Text(std::string_view control) const {
  if (control == "lblTitle") return title_;
  if (control == "lblVersion") return version_;
  const ControlSpec* found = kAboutForm.Find(control);
  return found ? found->Caption : std::string_view{};
}

}  // namespace halvick
