#pragma once

// The Configuration dialog and the About box of the Win32 binding, built at run time from the
// forms' tables (kConfigurationForm, kAboutForm): a dialog template with the form's caption,
// then one child window per control at the table's place and size, in tab order, so that the
// dialog manager gives them Tab, access keys, Enter and Escape.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog_services.h"
#include "bindings/win32/win32_services.h"

namespace halvick {
class Program;
struct FormSpec;
}  // namespace halvick

namespace halvick::win32 {

// A font the binding made, deleted with its owner.
struct FontDeleter {
  void operator()(void* font) const;
};
using FontHandle = std::unique_ptr<void, FontDeleter>;

// The About box's window as its logic uses it.
class AboutDialogWindow : public DialogWindow {
 public:
  void SetTopmost() override;
  void CloseWindow() override;  // ends the modal dialog
  void* Window = nullptr;
};

class ConfigurationDialogWindow : public ConfigurationWindow {
 public:
  ConfigurationDialogWindow(Program& program, Win32System& system, void* instance);
  ConfigurationDialogWindow(const ConfigurationDialogWindow&) = delete;
  ConfigurationDialogWindow& operator=(const ConfigurationDialogWindow&) = delete;
  ~ConfigurationDialogWindow() override;

  // Creates the dialog (modeless, without owner), loads it and shows it.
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
  void ShowControls();
  void DrawSwatch(const void* drawItem);

  Program& program_;
  Win32System& system_;
  void* instance_;
  void* window_ = nullptr;
  AboutDialogWindow about_;  // the About box while it is open
  void* icon_ = nullptr;
  void* smallIcon_ = nullptr;
  FontHandle font_;                     // the dialog's smaller font, when its captions needed one
  FontHandle aboutFont_;                // likewise for the About box
  std::vector<std::string> shownList_;  // what the list box shows
  bool updating_ = false;               // the binding itself is changing the controls
};

}  // namespace halvick::win32
