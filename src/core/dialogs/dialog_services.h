#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/color.h"

namespace halvick {

// A dialog window as its logic in the core uses it. The binding implements one for each
// dialog it shows, around its own widget or window handle.
class DialogWindow {
 public:
  virtual ~DialogWindow() = default;

  // SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE): keeps the window
  // above all windows that are not topmost, without moving or resizing it.
  virtual void SetTopmost() = 0;

  // Closes (unloads) the window. A modal dialog returns to its caller.
  virtual void CloseWindow() = 0;
};

// Flags of the common colour dialog.
inline constexpr std::uint32_t kCcRgbInit = 0x1;  // start from the colour given

// Flags of the common file-open dialog.
inline constexpr std::uint32_t kOfnHideReadOnly = 0x4;
inline constexpr std::uint32_t kOfnFileMustExist = 0x1000;
inline constexpr std::uint32_t kOfnLongNames = 0x200000;

// What the file-open dialog is asked for.
struct OpenFileRequest {
  // Pairs of a label and a pattern, separated by '|': "BMP Files (*.bmp)|*.bmp".
  std::string Filter;
  std::int32_t FilterIndex = 1;  // 1-based: which pair is selected at first
  std::uint32_t Flags = 0;       // kOfn... flags
};

// The configuration dialog's window, with the system dialogs it opens as its owner.
class ConfigurationWindow : public DialogWindow {
 public:
  // Shows the About box modally over this window; returns once it has been closed.
  virtual void ShowAboutBox() = 0;

  // ChooseColorA: the common colour dialog, starting from initial when flags holds
  // kCcRgbInit. The chosen colour, or nothing when the user cancelled or the dialog failed.
  virtual std::optional<Color> ChooseColorA(Color initial, std::uint32_t flags) = 0;

  // GetOpenFileNameA: the common file-open dialog with the filter, filter index and flags
  // of the request, and the title, folder and file name the dialog has by itself. The full
  // path chosen, or nothing when the user cancelled or the dialog failed.
  virtual std::optional<std::string> GetOpenFileNameA(const OpenFileRequest& request) = 0;
};

}  // namespace halvick
