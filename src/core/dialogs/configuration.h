#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_services.h"
#include "base/messages.h"
#include "settings/registry_api.h"
#include "dialogs/dialog_layout.h"
#include "settings/settings.h"

namespace halvick {

// The configuration dialog's form: caption, size and every control.
extern const FormSpec kConfigurationForm;

// What the dialogs ask of the program that shows them.
class ProgramActions {
 public:
  virtual ~ProgramActions() = default;
  // Every setting to its default, the run state reset, the generator seeded, the stored
  // settings loaded.
  virtual void InitSettings() = 0;
  // Ends the program once control returns to the event loop.
  virtual void EndProgram() = 0;
  // Whether the program has ended: handlers then do nothing.
  virtual bool Ended() const = 0;
};

// One colour swatch: its colour, and whether it takes clicks.
struct Swatch {
  Color BackColor = 0;  // the colour it shows
  bool Enabled = false;
};

// The state of the dialog's controls: the copies of the settings that the user edits. The
// settings themselves change only when OK copies the controls back.
struct ConfigurationControls {
  bool RandomColors = false;  // the "Random Colors" option is selected, else "Static Colors:"
  Swatch picBG;               // BackgroundColor
  Swatch picWall;             // WallColor
  Swatch picAhead;            // AheadColor
  Swatch picBack;             // BacktrackColor
  std::string MinWidth = "6";
  std::string MaxWidth = "30";
  std::string txtDelay = "150";
  std::vector<std::string> imgList;  // picture paths in list order
  std::int32_t ListIndex = -1;       // the selected entry, -1 when none
  MonitorMode Monitors = MonitorMode::kEvery;  // the monitor option selected
  bool KeepColorsVisible = true;               // the check box is checked
  std::string IdleMinutes = "10";
};

// What one control of the dialog shows, which the binding copies onto its widget. Text and
// Items point into the dialog's state: they hold until the next call that changes it.
struct ControlView {
  bool Checked = false;                // an option button is selected, a check box checked
  bool Enabled = true;                 // a swatch or check box takes clicks
  Color BackColor = 0;                 // a swatch's colour
  std::string_view Text;               // a text box's text
  std::span<const std::string> Items;  // a list box's entries, in list order
  std::int32_t ListIndex = -1;         // a list box's selected entry, -1 when none
};

// The logic of the configuration dialog: the state of its controls and its handlers. The
// binding shows real widgets built from kConfigurationForm, forwards what the user does to a
// control by the control's name (Click, ChangeText, SelectEntry, LostFocus), and after every
// handler shows each control's View.
class ConfigurationDialog {
 public:
  ConfigurationDialog(Settings& settings, RegistryApi& registry, Messages& messages,
                      ProgramActions& program);

  const ConfigurationControls& Controls() const { return controls_; }
  // Whether the program has ended: the dialog is gone and its handlers do nothing.
  bool Ended() const { return program_.Ended(); }

  // --- What the user does, by the control's name in kConfigurationForm ---
  // Each runs what the form's table gives the control for it and returns true; a control
  // that takes no such event, or a name the form does not hold, runs nothing: false.
  bool Click(std::string_view control);
  // A text box's new text, kept as typed until a lost focus or OK reads it.
  bool ChangeText(std::string_view control, std::string text);
  // The list box entry now selected (-1, or an index beyond the list: none).
  bool SelectEntry(std::string_view control, std::int32_t index);
  bool LostFocus(std::string_view control);
  // What the control shows; a default view for a name the form does not hold.
  ControlView View(std::string_view control) const;

  // --- Event handlers ---
  // Form_Load needs the dialog's window, which the handlers use afterwards.
  void Form_Load(ConfigurationWindow& window);
  void RandomColors_Click();  // the "Random Colors" option was chosen
  void StaticColors_Click();  // the "Static Colors:" option was chosen
  void picBG_Click();
  void picWall_Click();
  void picAhead_Click();
  void picBack_Click();
  void MinWidth_LostFocus();
  void MaxWidth_LostFocus();
  void txtDelay_LostFocus();
  void EveryMonitor_Click();    // "A maze on each": a maze of its own on every monitor
  void PrimaryMonitor_Click();  // "Primary only"
  void AcrossMonitors_Click();  // "One maze across all"
  void KeepColorsVisible_Click();
  void IdleMinutes_LostFocus();
  void btnAdd_Click();
  void btnRemove_Click();
  void cmdAbout_Click();
  void cmdOK_Click();      // also Enter
  void CmdCancel_Click();  // also Escape
  // The window is closed some other way (its close box): the program ends without saving.
  void Form_Unload();

 private:
  void EnableSwatches();
  void SelectMonitors(MonitorMode mode);
  void PickColor(Swatch& swatch);
  void Unload();

  Settings& settings_;
  RegistryApi& registry_;
  Messages& messages_;
  ProgramActions& program_;
  ConfigurationWindow* window_ = nullptr;
  ConfigurationControls controls_;
};

// The message shown when Add is pressed with a full picture list.
inline constexpr std::string_view kPictureListFull =
    "The picture list is full: it holds at most 100 pictures.\rRemove one to add another.";

}  // namespace halvick
