#include "dialogs/configuration.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "settings/persistence.h"

namespace halvick {

namespace {

using Kind = ControlKind;
constexpr auto kRight = TextAlign::kRight;
constexpr auto kLeft = TextAlign::kLeft;

constexpr std::array<ControlSpec, 34> kControls{{
    {"RandomColors", Kind::kOptionButton, "&Random Colors", "Picture6", 0, 0, 1452, 252, 0},
    {"StaticColors", Kind::kOptionButton, "&Static Colors:", "Picture6", 0, 240, 1332, 252, 1},
    {"Label1(0)", Kind::kLabel, "&Background:", "Frame1", 60, 180, 972, 192, 2, kRight},
    {"picBG", Kind::kSwatch, "", "Frame1", 1080, 180, 432, 252, 3},
    {"Label1(1)", Kind::kLabel, "&Walls:", "Frame1", 60, 480, 972, 192, 4, kRight},
    {"picWall", Kind::kSwatch, "", "Frame1", 1080, 480, 432, 252, 5},
    {"Label1(2)", Kind::kLabel, "&Move Ahead:", "Frame1", 60, 780, 972, 192, 6, kRight},
    {"picAhead", Kind::kSwatch, "", "Frame1", 1080, 780, 432, 252, 7},
    {"Label1(3)", Kind::kLabel, "Ba&cktrack:", "Frame1", 60, 1080, 972, 192, 8, kRight},
    {"picBack", Kind::kSwatch, "", "Frame1", 1080, 1080, 432, 252, 9},
    {"Label1(4)", Kind::kLabel, "Mi&n Hall Width:", "", 120, 2100, 1152, 192, 10, kRight},
    {"MinWidth", Kind::kTextBox, "6", "", 1380, 2070, 432, 240, 11},
    {"Label1(5)", Kind::kLabel, "Ma&x Hall Width:", "", 120, 2340, 1152, 192, 12, kRight},
    {"MaxWidth", Kind::kTextBox, "30", "", 1380, 2340, 432, 240, 13},
    {"Label1(7)", Kind::kLabel, "Solution &Delay:", "", 120, 2640, 1152, 192, 14, kRight},
    {"txtDelay", Kind::kTextBox, "150", "", 1380, 2610, 432, 288, 15},
    {"Label1(6)", Kind::kLabel, "&Images:", "", 1980, 120, 1152, 192, 16, kLeft},
    {"imgList", Kind::kListBox, "", "", 1920, 360, 3372, 2160, 17},
    {"btnAdd", Kind::kButton, "&Add", "", 3420, 2580, 900, 252, 18},
    {"btnRemove", Kind::kButton, "&Remove", "", 4380, 2580, 900, 252, 19},
    {"cmdAbout", Kind::kButton, "Abo&ut", "", 2460, 2940, 900, 372, 20},
    {"cmdOK", Kind::kButton, "&OK", "", 3420, 2940, 900, 372, 21, kLeft, ButtonRole::kDefault},
    {"CmdCancel", Kind::kButton, "&Cancel", "", 4380, 2940, 900, 372, 22, kLeft,
     ButtonRole::kCancel},
    {"Frame1", Kind::kFrame, "", "", 120, 540, 1692, 1452, 23},
    {"Picture6", Kind::kContainer, "", "", 120, 120, 1812, 492, 24},
    // Below the first form's controls, which keep their places: which monitors show a maze,
    // random colours kept visible, and (Linux) the idle watcher's wait, whose row is the
    // middle option's, so that the options stay evenly apart when that row grows.
    {"Label1(8)", Kind::kLabel, "Monitors:", "", 120, 3480, 1152, 192, 25, kLeft},
    {"EveryMonitor", Kind::kOptionButton, "A maze on &each", "Picture7", 0, 0, 2280, 252, 26},
    {"PrimaryMonitor", Kind::kOptionButton, "&Primary only", "Picture7", 0, 252, 2280, 252, 27},
    {"AcrossMonitors", Kind::kOptionButton, "One maze across a&ll", "Picture7", 0, 504, 2280, 252,
     28},
    {"KeepColorsVisible", Kind::kCheckBox, "&Keep random colors visible", "", 2460, 3450, 2820,
     252, 29},
    {"Label1(9)", Kind::kLabel, "Wai&t:", "", 2460, 4002, 540, 192, 30, kLeft, ButtonRole::kNone,
     true},
    {"IdleMinutes", Kind::kTextBox, "10", "", 3060, 3972, 432, 252, 31, kLeft, ButtonRole::kNone,
     true},
    {"Label1(10)", Kind::kLabel, "minutes", "", 3540, 4002, 1200, 192, 32, kLeft,
     ButtonRole::kNone, true},
    {"Picture7", Kind::kContainer, "", "", 120, 3720, 2280, 756, 33},
}};

// The common dialogs exactly as the dialog opens them.
constexpr std::string_view kPictureFilter = "BMP Files (*.bmp)|*.bmp";
constexpr std::uint32_t kPictureFlags = kOfnHideReadOnly | kOfnFileMustExist | kOfnLongNames;

// The lost-focus rule of one hall-width box, own, the other box being other: first its own
// limit (at least 6 for the minimum, at most 40 for the maximum), then the order of the two
// bounds, restored by copying this box's text into the other one, whose limit is not applied
// again. The first conversion that fails puts the value loaded when the dialog opened back
// into this box.
void LeaveBound(std::string& own, std::string& other, bool minimum, std::int16_t loaded) {
  auto value = TextToInt16(own);
  if (value && (minimum ? *value < 6 : *value > 40)) {
    value = minimum ? 6 : 40;
    own = NumberText(std::int64_t{*value});
  }
  const auto otherValue = value ? TextToInt16(other) : std::nullopt;
  if (!value || !otherValue) {
    own = NumberText(std::int64_t{loaded});
    return;
  }
  if (minimum ? *value > *otherValue : *otherValue > *value) other = own;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

const FormSpec kConfigurationForm{
    "Configuration", "HalvickMaze Screen Saver Setup", 5340, 4596, 5064, 3144, kControls};

namespace {

// What each control of the form does when the user acts on it, and what it shows: the
// handlers of its click and its lost focus, the text a text box holds (which a change of its
// text writes), the swatch, whether it shows as selected or checked and as taking clicks, or
// the list. Controls not listed take no events.
struct ConfigurationRoute {
  std::string_view Control;
  void (ConfigurationDialog::*Click)() = nullptr;
  void (ConfigurationDialog::*LostFocus)() = nullptr;
  std::string ConfigurationControls::*Text = nullptr;
  Swatch ConfigurationControls::*Colour = nullptr;
  bool (*Checked)(const ConfigurationControls&) = nullptr;
  bool (*Enabled)(const ConfigurationControls&) = nullptr;
  bool List = false;
};

using D = ConfigurationDialog;
using C = ConfigurationControls;
const ConfigurationRoute kRoutes[] = {
    {.Control = "RandomColors",
     .Click = &D::RandomColors_Click,
     .Checked = [](const C& c) { return c.RandomColors; }},
    {.Control = "StaticColors",
     .Click = &D::StaticColors_Click,
     .Checked = [](const C& c) { return !c.RandomColors; }},
    {.Control = "picBG", .Click = &D::picBG_Click, .Colour = &C::picBG},
    {.Control = "picWall", .Click = &D::picWall_Click, .Colour = &C::picWall},
    {.Control = "picAhead", .Click = &D::picAhead_Click, .Colour = &C::picAhead},
    {.Control = "picBack", .Click = &D::picBack_Click, .Colour = &C::picBack},
    {.Control = "MinWidth", .LostFocus = &D::MinWidth_LostFocus, .Text = &C::MinWidth},
    {.Control = "MaxWidth", .LostFocus = &D::MaxWidth_LostFocus, .Text = &C::MaxWidth},
    {.Control = "txtDelay", .LostFocus = &D::txtDelay_LostFocus, .Text = &C::txtDelay},
    {.Control = "imgList", .List = true},
    {.Control = "btnAdd", .Click = &D::btnAdd_Click},
    {.Control = "btnRemove", .Click = &D::btnRemove_Click},
    {.Control = "cmdAbout", .Click = &D::cmdAbout_Click},
    {.Control = "cmdOK", .Click = &D::cmdOK_Click},
    {.Control = "CmdCancel", .Click = &D::CmdCancel_Click},
    {.Control = "EveryMonitor",
     .Click = &D::EveryMonitor_Click,
     .Checked = [](const C& c) { return c.Monitors == MonitorMode::kEvery; }},
    {.Control = "PrimaryMonitor",
     .Click = &D::PrimaryMonitor_Click,
     .Checked = [](const C& c) { return c.Monitors == MonitorMode::kPrimary; }},
    {.Control = "AcrossMonitors",
     .Click = &D::AcrossMonitors_Click,
     .Checked = [](const C& c) { return c.Monitors == MonitorMode::kAcross; }},
    {.Control = "KeepColorsVisible",
     .Click = &D::KeepColorsVisible_Click,
     .Checked = [](const C& c) { return c.KeepColorsVisible; },
     .Enabled = [](const C& c) { return c.RandomColors; }},
    {.Control = "IdleMinutes", .LostFocus = &D::IdleMinutes_LostFocus, .Text = &C::IdleMinutes},
};

// The row of the control named control, or nullptr.
const ConfigurationRoute* RouteOf(std::string_view control) {
  for (const ConfigurationRoute& route : kRoutes) {
    if (route.Control == control) return &route;
  }
  return nullptr;
}

}  // namespace

ConfigurationDialog::ConfigurationDialog(Settings& settings, RegistryApi& registry,
                                         Messages& messages, ProgramActions& program)
    : settings_(settings), registry_(registry), messages_(messages), program_(program) {}

bool ConfigurationDialog::Click(std::string_view control) {
  const ConfigurationRoute* route = RouteOf(control);
  if (!route || !route->Click) return false;
  (this->*route->Click)();
  return true;
}

bool ConfigurationDialog::ChangeText(std::string_view control, std::string text) {
  const ConfigurationRoute* route = RouteOf(control);
  if (!route || !route->Text) return false;
  controls_.*route->Text = std::move(text);
  return true;
}

bool ConfigurationDialog::SelectEntry(std::string_view control, std::int32_t index) {
  const ConfigurationRoute* route = RouteOf(control);
  if (!route || !route->List) return false;
  const auto size = static_cast<std::int32_t>(controls_.imgList.size());
  controls_.ListIndex = index >= 0 && index < size ? index : -1;
  return true;
}

bool ConfigurationDialog::LostFocus(std::string_view control) {
  const ConfigurationRoute* route = RouteOf(control);
  if (!route || !route->LostFocus) return false;
  (this->*route->LostFocus)();
  return true;
}

ControlView ConfigurationDialog::View(std::string_view control) const {
  ControlView view;
  const ConfigurationRoute* route = RouteOf(control);
  if (!route) return view;
  if (route->Checked) view.Checked = route->Checked(controls_);
  if (route->Enabled) view.Enabled = route->Enabled(controls_);
  if (route->Colour) {
    view.BackColor = (controls_.*route->Colour).BackColor;
    view.Enabled = (controls_.*route->Colour).Enabled;
  }
  if (route->Text) view.Text = controls_.*route->Text;
  if (route->List) {
    view.Items = controls_.imgList;
    view.ListIndex = controls_.ListIndex;
  }
  return view;
}

void ConfigurationDialog::Form_Load(ConfigurationWindow& window) {
  window_ = &window;
  program_.InitSettings();
  controls_.RandomColors = settings_.RandomColors;
  controls_.picBG.BackColor = settings_.BackgroundColor;
  controls_.picWall.BackColor = settings_.WallColor;
  controls_.picAhead.BackColor = settings_.AheadColor;
  controls_.picBack.BackColor = settings_.BacktrackColor;
  controls_.MinWidth = NumberText(std::int64_t{settings_.MinHallWidth});
  controls_.MaxWidth = NumberText(std::int64_t{settings_.MaxHallWidth});
  controls_.txtDelay = NumberText(settings_.SolutionDelay);
  const int count = std::clamp<int>(settings_.ImageCount, 0, Settings::kImageSlots);
  controls_.imgList.assign(settings_.ImageFiles.begin(), settings_.ImageFiles.begin() + count);
  controls_.ListIndex = -1;
  controls_.Monitors = settings_.Monitors;
  controls_.KeepColorsVisible = settings_.KeepColorsVisible;
  controls_.IdleMinutes = NumberText(std::int64_t{settings_.IdleMinutes});
  EnableSwatches();
  window.SetTopmost();
}

void ConfigurationDialog::EnableSwatches() {
  const bool enabled = !controls_.RandomColors;
  for (Swatch* swatch :
       {&controls_.picBG, &controls_.picWall, &controls_.picAhead, &controls_.picBack}) {
    swatch->Enabled = enabled;
  }
}

void ConfigurationDialog::RandomColors_Click() {
  if (program_.Ended()) return;
  controls_.RandomColors = true;
  EnableSwatches();
}

void ConfigurationDialog::StaticColors_Click() {
  if (program_.Ended()) return;
  controls_.RandomColors = false;
  EnableSwatches();
}

void ConfigurationDialog::PickColor(Swatch& swatch) {
  // A disabled swatch takes no clicks; a cancelled or failed dialog changes nothing.
  if (!window_ || !swatch.Enabled || program_.Ended()) return;
  if (const auto color = window_->ChooseColorA(swatch.BackColor, kCcRgbInit)) {
    swatch.BackColor = *color;
  }
}

void ConfigurationDialog::picBG_Click() { PickColor(controls_.picBG); }
void ConfigurationDialog::picWall_Click() { PickColor(controls_.picWall); }
void ConfigurationDialog::picAhead_Click() { PickColor(controls_.picAhead); }
void ConfigurationDialog::picBack_Click() { PickColor(controls_.picBack); }

void ConfigurationDialog::MinWidth_LostFocus() {
  if (program_.Ended()) return;
  LeaveBound(controls_.MinWidth, controls_.MaxWidth, true, settings_.MinHallWidth);
}

void ConfigurationDialog::MaxWidth_LostFocus() {
  if (program_.Ended()) return;
  LeaveBound(controls_.MaxWidth, controls_.MinWidth, false, settings_.MaxHallWidth);
}

void ConfigurationDialog::txtDelay_LostFocus() {
  if (program_.Ended()) return;
  if (!TextToInt16(controls_.txtDelay)) controls_.txtDelay = NumberText(settings_.SolutionDelay);
}

void ConfigurationDialog::SelectMonitors(MonitorMode mode) {
  if (!program_.Ended()) controls_.Monitors = mode;
}

void ConfigurationDialog::EveryMonitor_Click() { SelectMonitors(MonitorMode::kEvery); }
void ConfigurationDialog::PrimaryMonitor_Click() { SelectMonitors(MonitorMode::kPrimary); }
void ConfigurationDialog::AcrossMonitors_Click() { SelectMonitors(MonitorMode::kAcross); }

void ConfigurationDialog::KeepColorsVisible_Click() {
  // Only random colours are adjusted: under static colours the box takes no clicks.
  if (program_.Ended() || !controls_.RandomColors) return;
  controls_.KeepColorsVisible = !controls_.KeepColorsVisible;
}

void ConfigurationDialog::IdleMinutes_LostFocus() {
  if (program_.Ended()) return;
  const auto minutes = TextToInt16(controls_.IdleMinutes);
  if (!minutes) {
    controls_.IdleMinutes = NumberText(std::int64_t{settings_.IdleMinutes});
  } else if (*minutes < Settings::kLeastIdleMinutes || *minutes > Settings::kMostIdleMinutes) {
    controls_.IdleMinutes = NumberText(std::int64_t{
        std::clamp(*minutes, Settings::kLeastIdleMinutes, Settings::kMostIdleMinutes)});
  }
}

void ConfigurationDialog::btnAdd_Click() {
  if (!window_ || program_.Ended()) return;
  // A full list takes no more: say so, rather than let a chosen picture vanish.
  if (controls_.imgList.size() >= static_cast<std::size_t>(Settings::kMaxImages)) {
    messages_.ShowMessage(std::string(kPictureListFull), std::string(kAppTitle));
    return;
  }
  const auto path = window_->GetOpenFileNameA({std::string(kPictureFilter), 1, kPictureFlags});
  if (!path) return;
  const std::string wanted = Upper(*path);
  for (const std::string& entry : controls_.imgList) {
    if (Upper(entry) == wanted) return;  // already listed, in some letter case
  }
  controls_.imgList.push_back(*path);
}

void ConfigurationDialog::btnRemove_Click() {
  if (program_.Ended()) return;
  const std::int32_t index = controls_.ListIndex;
  if (index < 0 || index >= static_cast<std::int32_t>(controls_.imgList.size())) return;
  controls_.imgList.erase(controls_.imgList.begin() + index);
  controls_.ListIndex = -1;
}

void ConfigurationDialog::cmdAbout_Click() {
  if (window_ && !program_.Ended()) window_->ShowAboutBox();
}

void ConfigurationDialog::cmdOK_Click() {
  if (program_.Ended()) return;
  // The edits go into a copy, so that after a failed save the record still holds the values
  // loaded when the dialog opened, which the lost-focus rules put back.
  Settings edited = settings_;
  edited.RandomColors = controls_.RandomColors;
  edited.BackgroundColor = controls_.picBG.BackColor;
  edited.WallColor = controls_.picWall.BackColor;
  edited.AheadColor = controls_.picAhead.BackColor;
  edited.BacktrackColor = controls_.picBack.BackColor;
  // No limits here: a text that does not convert leaves its setting at the loaded value.
  if (const auto min = TextToInt16(controls_.MinWidth)) edited.MinHallWidth = *min;
  if (const auto max = TextToInt16(controls_.MaxWidth)) edited.MaxHallWidth = *max;
  if (const auto delay = TextToInt16(controls_.txtDelay)) {
    edited.SolutionDelay = static_cast<float>(*delay);
  }
  edited.Monitors = controls_.Monitors;
  edited.KeepColorsVisible = controls_.KeepColorsVisible;
  // Unlike the hall widths, which the engine repairs, the watcher's wait is held within its
  // bounds: a wait of none would start the saver at every pause in typing, and the watcher
  // waits 9 hours at most.
  if (const auto minutes = TextToInt16(controls_.IdleMinutes)) {
    edited.IdleMinutes =
        std::clamp(*minutes, Settings::kLeastIdleMinutes, Settings::kMostIdleMinutes);
  }
  const std::size_t count =
      std::min(controls_.imgList.size(), static_cast<std::size_t>(Settings::kImageSlots));
  edited.ImageCount = static_cast<std::int16_t>(count);
  std::copy_n(controls_.imgList.begin(), count, edited.ImageFiles.begin());

  // A save that failed has told the user why; the dialog stays open with the user's edits,
  // to try again or cancel.
  if (!SaveSettings(edited, registry_, messages_)) return;
  settings_ = edited;
  Unload();
}

void ConfigurationDialog::CmdCancel_Click() {
  if (!program_.Ended()) Unload();
}

void ConfigurationDialog::Form_Unload() { program_.EndProgram(); }

void ConfigurationDialog::Unload() {
  if (window_) window_->CloseWindow();
  program_.EndProgram();
}

}  // namespace halvick
