#pragma once

// What every binding does between its widgets and the dialogs' logic, written once: what the
// user does to a control goes to the logic by the control's name, and afterwards each control
// that shows something other than before is told so through a small sink.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "dialogs/about_box.h"
#include "dialogs/configuration.h"
#include "dialogs/dialog_layout.h"

namespace halvick {

// The binding's widgets as the presenters change them, each found by its control in the form.
class ControlSink {
 public:
  virtual ~ControlSink() = default;
  // A text box's or a label's text.
  virtual void SetText(const ControlSpec& control, std::string_view text) = 0;
  // The others by default do nothing, for a form without such controls (the About box).
  // An option button selected or not, a check box checked or not.
  virtual void SetChecked(const ControlSpec&, bool) {}
  // A swatch's colour.
  virtual void SetColor(const ControlSpec&, Color) {}
  // A list box's entries, in order; its selection is set afterwards (SetSelection).
  virtual void SetItems(const ControlSpec&, std::span<const std::string>) {}
  // A list box's selected entry, -1 for none.
  virtual void SetSelection(const ControlSpec&, std::int32_t) {}
  // Whether the control takes clicks and the focus.
  virtual void SetEnabled(const ControlSpec&, bool) {}
};

// The configuration dialog between the binding's widgets and ConfigurationDialog. The binding
// forwards what the user does; the presenter runs the handler the form gives it and shows
// what changed. Changes the binding reports while the presenter itself is changing a widget
// (a platform's notification of a text set) are not the user's and go nowhere.
class ConfigurationPresenter {
 public:
  ConfigurationPresenter(ConfigurationDialog& dialog, ControlSink& sink);

  // Form_Load with the dialog's window, then every control shown.
  void Load(ConfigurationWindow& window);

  // --- What the user did, by the control's name in kConfigurationForm ---
  void Click(std::string_view control);
  // A text box's text as the user has it now: the widget already shows it.
  void TextChanged(std::string_view control, std::string text);
  // A list box's selected entry as the user has it now (-1: none).
  void SelectionChanged(std::string_view control, std::int32_t index);
  void LostFocus(std::string_view control);
  // Enter and Escape: the form's default and cancel buttons.
  void PressDefault();
  void PressCancel();
  // The window's close box (or another close from outside): ends without saving.
  void CloseBox();

  const ConfigurationDialog& Dialog() const { return dialog_; }

 private:
  // What a control was last shown as (nothing before the first show).
  struct Shown {
    bool Known = false;
    bool Checked = false;
    bool Enabled = true;
    Color BackColor = 0;
    std::string Text;
    std::vector<std::string> Items;
    std::int32_t ListIndex = -1;
  };
  // Shows what changed since the last show, unless the dialog has ended.
  void Show();
  Shown* ShownOf(std::string_view control);

  ConfigurationDialog& dialog_;
  ControlSink& sink_;
  std::vector<Shown> shown_;  // by the control's index in the form
  bool showing_ = false;
};

// The About box's texts into its widgets: every label's text of AboutBox::Text, after
// Form_Load.
void ShowAboutTexts(const AboutBox& about, ControlSink& sink);

}  // namespace halvick
