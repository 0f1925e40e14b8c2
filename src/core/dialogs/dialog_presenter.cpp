/*
 * Hands each user action to the dialog by control name, then compares every control's View with
 * the copy last shown and sends only the differences to the sink. Those copies sit in shown_ at
 * the same index as the control in the form's table. Load comes first, since it gives the dialog
 * its window and fills every widget. Once the dialog has ended, nothing more is forwarded or
 * shown.
 */
#include "dialogs/dialog_presenter.h"

#include <algorithm>
#include <utility>

namespace halvick {

ConfigurationPresenter::ConfigurationPresenter(ConfigurationDialog& dialog, ControlSink& sink)
    : dialog_(dialog), sink_(sink), shown_(kConfigurationForm.Controls.size()) {}

void ConfigurationPresenter::Load(ConfigurationWindow& window) {
  dialog_.Form_Load(window);
  Show();
}

void ConfigurationPresenter::Click(std::string_view control) {
  if (showing_ || dialog_.Ended()) return;
  if (dialog_.Click(control)) Show();
}

void ConfigurationPresenter::TextChanged(std::string_view control, std::string text) {
  if (showing_ || dialog_.Ended()) return;
  Shown* shown = ShownOf(control);
  // The dialog gets a copy because the text is moved into the record below. With the record up to
  // date, the next Show leaves the widget alone unless the dialog has changed the text since.
  if (!shown || !dialog_.ChangeText(control, text)) return;
  shown->Text = std::move(text);
}

void ConfigurationPresenter::SelectionChanged(std::string_view control, std::int32_t index) {
  if (showing_ || dialog_.Ended()) return;
  Shown* shown = ShownOf(control);
  if (!shown || !dialog_.SelectEntry(control, index)) return;
  // Records what the widget has, even an index the dialog does not accept, so that Show can see
  // the difference: with three entries and index 7, a view of -1 differs from 7 and the sink is
  // told -1.
  shown->ListIndex = index;
  Show();  // an index beyond the list selects nothing
}

void ConfigurationPresenter::LostFocus(std::string_view control) {
  if (showing_ || dialog_.Ended()) return;
  if (dialog_.LostFocus(control)) Show();
}

void ConfigurationPresenter::PressDefault() {
  if (const ControlSpec* button = kConfigurationForm.DefaultButton()) Click(button->Name);
}

void ConfigurationPresenter::PressCancel() {
  if (const ControlSpec* button = kConfigurationForm.CancelButton()) Click(button->Name);
}

void ConfigurationPresenter::CloseBox() {
  // Does not look at showing_, so a close that arrives during a show still ends the program.
  if (!dialog_.Ended()) dialog_.Form_Unload();
}

ConfigurationPresenter::Shown* ConfigurationPresenter::ShownOf(std::string_view control) {
  const ControlSpec* spec = kConfigurationForm.Find(control);
  if (!spec) return nullptr;
  // Find returns a pointer into this same array, so the subtraction gives the control's index.
  return &shown_[static_cast<std::size_t>(spec - kConfigurationForm.Controls.data())];
}

void ConfigurationPresenter::Show() {
  if (dialog_.Ended()) return;
  // Set before the first sink call: a widget that reports SetText at once comes back through
  // TextChanged, which must return without touching the dialog, as the view in use points into its
  // state.
  showing_ = true;
  for (std::size_t i = 0; i < kConfigurationForm.Controls.size(); ++i) {
    const ControlSpec& control = kConfigurationForm.Controls[i];
    const ControlView view = dialog_.View(control.Name);
    Shown& shown = shown_[i];
    const bool first = !shown.Known;
    shown.Known = true;
    switch (control.Kind) {
      case ControlKind::kOptionButton:
      case ControlKind::kCheckBox:
        if (first || shown.Checked != view.Checked) sink_.SetChecked(control, view.Checked);
        shown.Checked = view.Checked;
        break;
      case ControlKind::kSwatch:
        if (first || shown.BackColor != view.BackColor) sink_.SetColor(control, view.BackColor);
        shown.BackColor = view.BackColor;
        break;
      case ControlKind::kTextBox:
        if (first || shown.Text != view.Text) sink_.SetText(control, view.Text);
        shown.Text = view.Text;
        break;
      case ControlKind::kListBox: {
        const bool items = first || !std::equal(shown.Items.begin(), shown.Items.end(),
                                                view.Items.begin(), view.Items.end());
        if (items) {
          sink_.SetItems(control, view.Items);
          shown.Items.assign(view.Items.begin(), view.Items.end());
        }
        // New entries come unselected.
        if (items || shown.ListIndex != view.ListIndex) sink_.SetSelection(control, view.ListIndex);
        shown.ListIndex = view.ListIndex;
        break;
      }
      default:
        // Continues the loop rather than leaving the switch, so these kinds never reach SetEnabled
        // below.
        continue;  // labels, buttons, frames and containers show nothing that changes
    }
    if (first || shown.Enabled != view.Enabled) sink_.SetEnabled(control, view.Enabled);
    shown.Enabled = view.Enabled;
  }
  showing_ = false;
}

void ShowAboutTexts(const AboutBox& about, ControlSink& sink) {
  for (const ControlSpec& control : kAboutForm.Controls) {
    if (control.Kind == ControlKind::kLabel) sink.SetText(control, about.Text(control.Name));
  }
}

}  // namespace halvick
