// The Configuration dialog and the About box of "/C": what they show, the rules of their
// boxes, the system dialogs they open, and what they save. Controls are found by their names
// in the forms.

#include <map>
#include <string>
#include <utility>

#include "cases.h"
#include "driver_support.h"
#include "dialogs/about_box.h"
#include "dialogs/configuration.h"

namespace halvick::wine {

namespace {

// The colour dialog's red, green and blue boxes.
constexpr int kColorRed = 706;
constexpr int kColorGreen = 707;
constexpr int kColorBlue = 708;

// The Configuration dialog's control by its name in the form.
HWND Item(HWND dialog, const char* name) { return Control(dialog, kConfigurationForm, name); }
std::string ItemText(HWND dialog, const char* name) {
  return ControlText(dialog, kConfigurationForm, name);
}
LRESULT CheckState(HWND dialog, const char* name) {
  return SendMessageA(Item(dialog, name), BM_GETCHECK, 0, 0);
}

// Stored settings: static colours, a red background and green walls, bounds 8 .. 30, a delay
// of 200 and two pictures.
void PrepareSettings() {
  DeleteKey(kSettingsKey);
  const std::pair<const char*, const char*> values[] = {
      {"RandomColors", "False"},    {"BackgroundColor", "255"}, {"WallColor", "65280"},
      {"AheadColor", "24576"},      {"BacktrackColor", "128"},  {"MinHallWidth", "8"},
      {"SolutionDelay", "200"},     {"MaxHallWidth", "30"},     {"Image0", "C:\\pics\\a.bmp"},
      {"Image1", "C:\\pics\\b.bmp"}};
  for (const auto& [name, text] : values) WriteText(kSettingsKey, name, text);
}

}  // namespace

// "/C" shows the stored settings.
void ConfigureShowsCase(const CaseArguments& run) {
  PrepareSettings();
  Process process(run.Scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens with its caption");
  if (!dialog) return;
  Settle(dialog);
  Check(CheckState(dialog, "StaticColors") == BST_CHECKED &&
            CheckState(dialog, "RandomColors") == BST_UNCHECKED,
        "Static Colors is selected");
  Check(IsWindowEnabled(Item(dialog, "picBG")) != 0, "the swatches take clicks");
  CheckEqual(ItemText(dialog, "MinWidth"), std::string("8"), "MinWidth");
  CheckEqual(ItemText(dialog, "MaxWidth"), std::string("30"), "MaxWidth");
  CheckEqual(ItemText(dialog, "txtDelay"), std::string("200"), "txtDelay");
  const HWND list = Item(dialog, "imgList");
  CheckEqual(static_cast<long>(SendMessageA(list, LB_GETCOUNT, 0, 0)), 2L, "two pictures listed");
  // Wine passes list box text between processes in its Unicode form.
  wchar_t wide[256] = {};
  SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(wide));
  char entry[256] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, entry, sizeof entry, nullptr, nullptr);
  CheckEqual(std::string(entry), std::string("C:\\pics\\b.bmp"), "the second picture");
  // The swatches show their colours on the screen.
  for (const auto& [name, colour] :
       {std::pair{"picBG", RGB(255, 0, 0)}, std::pair{"picWall", RGB(0, 255, 0)}}) {
    RECT rect{};
    GetWindowRect(Item(dialog, name), &rect);
    HDC screen = GetDC(nullptr);
    const COLORREF pixel =
        GetPixel(screen, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ReleaseDC(nullptr, screen);
    Check(pixel == colour, std::string(name) + " shows its colour");
  }
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  Check(process.WaitEnd(), "the close box ends the program");
}

// Typing into the boxes and leaving them applies the lost-focus rules; Enter saves.
void ConfigureEditCase(const CaseArguments& run) {
  PrepareSettings();
  Process process(run.Scr, "/C");
  HWND dialog = OpenedDialog(process);
  if (!dialog) return;
  struct Step {
    char access;  // the label's access key that moves the focus to the box
    const char* typed;
    const char* min;
    const char* max;
    const char* delay;
  };
  // Each number box shows its widest number whole: with the caret after it, its first digit
  // has not been scrolled out of view.
  for (const auto& [access, box] : {std::pair{"n", "MinWidth"}, std::pair{"x", "MaxWidth"},
                                    std::pair{"d", "txtDelay"}}) {
    Type(access, true);
    Type("32767");
    Settle(dialog);
    const auto first = static_cast<short>(LOWORD(SendMessageA(Item(dialog, box), EM_POSFROMCHAR, 0, 0)));
    CheckEqual(ItemText(dialog, box), std::string("32767"), std::string(box) + " takes 32767");
    Check(first >= 0, std::string(box) + " shows 32767 whole: its first digit at x " +
                          std::to_string(first));
  }
  Screenshot(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), run.Artefact);
  Type("n", true);
  Type("8");
  Type("x", true);
  Type("30");
  Type("d", true);
  Type("200");
  Press(VK_TAB);
  Settle(dialog);
  const Step steps[] = {
      {'n', "3", "6", "30", "200"},     // below 6: 6
      {'n', "35", "35", "35", "200"},   // above the maximum: copied into it
      {'x', "45", "35", "40", "200"},   // above 40: 40
      {'x', "4", "4", "4", "200"},      // below the minimum: copied into it
      {'n', "abc", "8", "4", "200"},    // no number: the loaded setting
      {'n', "40000", "8", "4", "200"},  // beyond 16 bits: the loaded setting
      // Leaving MaxWidth (4) for Alt+D pulls the minimum down to it.
      {'d', "abc", "4", "4", "200"},  // no number: the loaded delay
      {'d', "-5", "4", "4", "-5"},    // any whole number
  };
  for (const Step& step : steps) {
    Type(std::string(1, step.access), true);
    Type(step.typed);
    Press(VK_TAB);
    Settle(dialog);
    const std::string what = std::string("Alt+") + step.access + " \"" + step.typed + "\" Tab: ";
    CheckEqual(ItemText(dialog, "MinWidth"), std::string(step.min), what + "MinWidth");
    CheckEqual(ItemText(dialog, "MaxWidth"), std::string(step.max), what + "MaxWidth");
    CheckEqual(ItemText(dialog, "txtDelay"), std::string(step.delay), what + "txtDelay");
  }
  // Alt+S goes to the option buttons (Alt+R is also Remove's), Up chooses Random Colors:
  // the swatches stop taking clicks.
  Type("s", true);
  Press(VK_UP);
  Settle(dialog);
  Check(CheckState(dialog, "RandomColors") == BST_CHECKED, "Alt+S, Up selects Random Colors");
  Check(IsWindowEnabled(Item(dialog, "picBG")) == 0, "and disables the swatches");
  // The monitors by their access keys, and keeping random colours visible, which only random
  // colours enable.
  Check(IsWindowEnabled(Item(dialog, "KeepColorsVisible")) != 0, "random colours enable its box");
  Type("l", true);
  Type("k", true);
  Settle(dialog);
  Check(CheckState(dialog, "AcrossMonitors") == BST_CHECKED &&
            CheckState(dialog, "EveryMonitor") == BST_UNCHECKED,
        "Alt+L selects One maze across all");
  Check(CheckState(dialog, "KeepColorsVisible") == BST_UNCHECKED, "Alt+K clears its box");
  Check(Item(dialog, "IdleMinutes") == nullptr, "Windows has a wait of its own: no idle box");
  // Enter in a box presses OK without the box's lost-focus rule.
  Type("n", true);
  Type("3");
  Press(VK_RETURN);
  Check(process.WaitEnd(), "Enter saves and ends the program");
  const auto values = ReadValues(kSettingsKey);
  const std::map<std::string, std::string> expected = {
      {"RandomColors", "True"},     {"BackgroundColor", "255"}, {"WallColor", "65280"},
      {"AheadColor", "24576"},      {"BacktrackColor", "128"},  {"MinHallWidth", "3"},
      {"SolutionDelay", "-5"},      {"MaxHallWidth", "4"},      {"Image0", "C:\\pics\\a.bmp"},
      {"Image1", "C:\\pics\\b.bmp"}, {"Monitors", "Across"},   {"KeepColorsVisible", "False"}};
  CheckEqual(static_cast<long>(values.size()), static_cast<long>(expected.size()),
             "the values saved");
  for (const auto& [name, text] : expected) {
    const auto found = values.find(name);
    const bool present = found != values.end();
    Check(present && found->second.Type == REG_SZ, name + " is a string value");
    if (present) CheckEqual(found->second.Data, text, name);
  }
}

// Alt+A opens the file dialog; the chosen path is listed once, whatever its letter case.
void ConfigureAddCase(const CaseArguments& run) {
  DeleteKey(kSettingsKey);
  const std::string picture = WritePicture("halvick-add.bmp", 8, 8, RGB(0, 0, 255));
  Process process(run.Scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return;
  const HWND list = Item(dialog, "imgList");
  for (const std::string& typed : {picture, std::string(CharLowerA(std::string(picture).data()))}) {
    SetForegroundWindow(dialog);
    Settle(dialog);
    Type("a", true);
    HWND open = WaitOwned(dialog);
    Check(open != nullptr, "Alt+A opens a file dialog owned by the dialog");
    if (!open) return;
    Settle(open);
    Type(typed);
    Press(VK_RETURN);
    Check(WaitFor([&] { return !IsWindow(open); }), "Enter chooses the file");
    Settle(dialog);
    CheckEqual(static_cast<long>(SendMessageA(list, LB_GETCOUNT, 0, 0)), 1L,
               "one picture listed after choosing " + typed);
  }
  Press(VK_RETURN);
  Check(process.WaitEnd(), "OK ends the program");
  CheckEqual(ReadText(kSettingsKey, "Image0"), picture, "the picture is saved");
}

// A swatch's access key and Space open the colour dialog at the swatch's colour; the colour
// chosen there is shown, and saved by OK.
void ConfigureColorCase(const CaseArguments& run) {
  PrepareSettings();
  Process process(run.Scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return;
  Check((GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the dialog is topmost");
  SetForegroundWindow(dialog);
  Settle(dialog);
  Type("b", true);  // "&Background:" moves the focus to its swatch
  Press(VK_SPACE);
  HWND colour = WaitOwned(dialog);
  Check(colour != nullptr, "Alt+B, Space opens a colour dialog owned by the dialog");
  if (!colour) return;
  Settle(colour);
  // The colour dialog's red, green and blue boxes start from the swatch.
  CheckEqual(ControlText(colour, kColorRed) + "," + ControlText(colour, kColorGreen) + "," +
                 ControlText(colour, kColorBlue),
             std::string("255,0,0"), "the colour dialog starts from the swatch's colour");
  SetDlgItemTextA(colour, kColorGreen, "128");
  SetDlgItemTextA(colour, kColorBlue, "64");
  Settle(colour);
  SendMessageA(colour, WM_COMMAND, IDOK, 0);
  Check(WaitFor([&] { return !IsWindow(colour); }), "OK closes the colour dialog");
  Settle(dialog);
  Press(VK_RETURN);
  Check(process.WaitEnd(), "Enter saves and ends the program");
  CheckEqual(ReadText(kSettingsKey, "BackgroundColor"), std::to_string(RGB(255, 128, 64)),
             "the chosen colour is saved");
}

// Add with a full list says so in a message box owned by the dialog.
void ConfigureFullListCase(const CaseArguments& run) {
  PrepareSettings();
  for (int i = 0; i < 100; ++i) {
    WriteText(kSettingsKey, ("Image" + std::to_string(i)).c_str(),
              "C:\\pics\\" + std::to_string(i) + ".bmp");
  }
  Process process(run.Scr, "/C");
  HWND dialog = OpenedDialog(process);
  if (!dialog) return;
  Type("a", true);
  HWND box = WaitOwned(dialog);
  Check(box != nullptr, "Alt+A with 100 pictures opens a message box owned by the dialog");
  if (!box) return;
  Settle(box);
  char caption[256] = {};
  GetWindowTextA(box, caption, sizeof caption);
  CheckEqual(std::string(caption), std::string("Halvick Maze Screen Saver"), "its caption");
  const std::string text = ChildText(box, "Static");
  Check(text.find("The picture list is full") == 0, "it says the list is full: " + text);
  Press(VK_RETURN);
  Check(WaitFor([&] { return !IsWindow(box); }), "Enter closes the message box");
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  Check(process.WaitEnd(), "the close box ends the program");
}

// Escape closes the dialog without saving anything.
void ConfigureCancelCase(const CaseArguments& run) {
  PrepareSettings();
  const auto before = ReadValues(kSettingsKey);
  Process process(run.Scr, "/C");
  HWND dialog = OpenedDialog(process);
  if (!dialog) return;
  Type("x", true);
  Type("12");
  Press(VK_TAB);
  Type("s", true);
  Press(VK_UP);
  Settle(dialog);
  CheckEqual(ItemText(dialog, "MaxWidth"), std::string("12"), "the edit shows");
  Press(VK_ESCAPE);
  Check(process.WaitEnd(), "Escape ends the program");
  Check(ReadValues(kSettingsKey) == before, "nothing was written");
}

// Alt+U opens the About box over the dialog; Enter closes it, and so does Escape, since its
// one button is both the default and the cancel button; the dialog goes on.
void AboutCase(const CaseArguments& run) {
  DeleteKey(kSettingsKey);
  Process process(run.Scr, "/C");
  HWND dialog = OpenedDialog(process);
  if (!dialog) return;
  Type("u", true);
  HWND about = WaitWindow(process, kAboutTitle);
  Check(about != nullptr, "Alt+U opens the About box with its caption");
  if (!about) return;
  Settle(about);
  Check(GetWindow(about, GW_OWNER) == dialog, "the About box belongs to the dialog");
  Check((GetWindowLongA(about, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the About box is topmost");
  CheckEqual(ControlText(about, kAboutForm, "lblTitle"), std::string("Halvick Maze Screen Saver"),
             "lblTitle");
  CheckEqual(ControlText(about, kAboutForm, "lblVersion"), std::string("Version 0.0.123"),
             "lblVersion");
  Screenshot(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), run.Artefact);
  Press(VK_RETURN);
  Check(WaitFor([&] { return !IsWindow(about); }), "Enter closes the About box");
  Check(process.Running() && IsWindowVisible(dialog), "the dialog stays open");
  Settle(dialog);
  Type("u", true);
  about = WaitWindow(process, kAboutTitle);
  Check(about != nullptr, "Alt+U opens the About box again");
  if (!about) return;
  Settle(about);
  Press(VK_ESCAPE);
  Check(WaitFor([&] { return !IsWindow(about); }), "Escape closes the About box");
  Check(process.Running() && IsWindowVisible(dialog), "the dialog stays open again");
  Settle(dialog);
  Press(VK_ESCAPE);
  Check(process.WaitEnd(), "Escape in the dialog then ends the program");
}

}  // namespace halvick::wine
