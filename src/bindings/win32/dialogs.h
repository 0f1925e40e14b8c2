#pragma once

// The Configuration dialog and the About box of the Win32 binding, built at run time from the
// forms' tables (kConfigurationForm, kAboutForm): a dialog template with the form's caption,
// then one child window per control at the table's place and size, in tab order, so that the
// dialog manager gives them Tab, access keys, Enter and Escape. What the user does goes to the
// core's presenter by the control's name; it shows what changed through the ControlSink.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bindings/win32/win32_services.h"
#include "dialogs/about_box.h"
#include "dialogs/configuration.h"
#include "dialogs/dialog_presenter.h"
#include "dialogs/dialog_services.h"

namespace halvick::win32 {

// A GDI object the binding made (a font, an icon), deleted with its owner.
struct FontDeleter {
  void operator()(void* font) const;
};
using FontHandle = std::unique_ptr<void, FontDeleter>;
struct IconDeleter {
  void operator()(void* icon) const;
};
using IconHandle = std::unique_ptr<void, IconDeleter>;

// The About box's window as its logic uses it, and its labels' texts.
class AboutDialogWindow : public DialogWindow, public ControlSink {
 public:
  void SetTopmost() override;
  void CloseWindow() override;  // ends the modal dialog
  void SetText(const ControlSpec& control, std::string_view text) override;
  void* Window = nullptr;
};

class ConfigurationDialogWindow : public ConfigurationWindow, private ControlSink {
 public:
  ConfigurationDialogWindow(ConfigurationDialog& dialog, AboutBox& about, Win32System& system,
                            void* instance);
  ConfigurationDialogWindow(const ConfigurationDialogWindow&) = delete;
  ConfigurationDialogWindow& operator=(const ConfigurationDialogWindow&) = delete;
  ~ConfigurationDialogWindow() override;

  // Creates the dialog (modeless, without owner), loads it and shows it, centred on the
  // monitor with the pointer.
  bool Create();
  // Runs the message loop until the program ends.
  void Run();

  void SetTopmost() override;
  void CloseWindow() override;
  void ShowAboutBox() override;
  std::optional<Color> ChooseColorA(Color initial, std::uint32_t flags) override;
  std::optional<std::string> GetOpenFileNameA(const OpenFileRequest& request) override;

  // The dialog procedures' work.
  std::intptr_t HandleConfiguration(void* window, unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam);
  std::intptr_t HandleAbout(void* window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam);

 private:
  void Command(int id, int code);
  void DrawSwatch(const void* drawItem);

  void SetText(const ControlSpec& control, std::string_view text) override;
  void SetChecked(const ControlSpec& control, bool checked) override;
  void SetColor(const ControlSpec& control, Color color) override;
  void SetItems(const ControlSpec& control, std::span<const std::string> items) override;
  void SetSelection(const ControlSpec& control, std::int32_t index) override;
  void SetEnabled(const ControlSpec& control, bool enabled) override;

  ConfigurationPresenter presenter_;
  AboutBox& about_;
  Win32System& system_;
  void* instance_;
  void* window_ = nullptr;
  AboutDialogWindow aboutWindow_;  // the About box while it is open
  void* icon_ = nullptr;
  void* smallIcon_ = nullptr;
  IconHandle aboutIcon_;  // the About box's icon at its resolution, while it is open
  FontHandle font_;       // the dialog's smaller font, when its texts needed one
  FontHandle aboutFont_;  // likewise for the About box
};

}  // namespace halvick::win32
