#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "halvick_version.h"
#include "dialogs/dialog_services.h"
#include "dialogs/dialog_layout.h"

namespace halvick {

// The About box's form: size, place and every control with its fixed text.
extern const FormSpec kAboutForm;

// The program's version, the project's own (CMakeLists.txt).
inline constexpr std::int32_t kVersionMajor = HALVICK_VERSION_MAJOR;
inline constexpr std::int32_t kVersionMinor = HALVICK_VERSION_MINOR;
inline constexpr std::int32_t kVersionRevision = HALVICK_VERSION_PATCH;

// The logic of the About box: the texts it shows, set when it loads, and its one button.
class AboutBox {
 public:
  // Fills the caption and the labels and keeps the box above other windows.
  void Form_Load(DialogWindow& window);
  // Closes the box (also Enter and Escape).
  void cmdOK_Click();
  // A click on the control named control of kAboutForm: runs its handler and returns true;
  // false, with nothing run, for a control without one or a name the form does not hold.
  bool Click(std::string_view control);

  const std::string& Caption() const { return caption_; }
  // The text a control shows: the fixed text of the form, or what Form_Load set.
  std::string_view Text(std::string_view control) const;

 private:
  DialogWindow* window_ = nullptr;
  std::string caption_;
  std::string title_;
  std::string version_;
};

}  // namespace halvick
