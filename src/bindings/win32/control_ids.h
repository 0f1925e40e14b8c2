#pragma once

// The control identifiers of the dialogs the Win32 binding builds at run time from the forms'
// tables: the n-th control of a form's table gets kFirstControlId + n, except the buttons
// that Enter and Escape press (IDOK and IDCANCEL). The binding and its Wine tests both take
// a control's identifier from here, by the control's name in the form.

#include <string_view>

#include "dialogs/dialog_layout.h"

namespace halvick::win32 {

inline constexpr int kIdOk = 1;      // IDOK
inline constexpr int kIdCancel = 2;  // IDCANCEL
inline constexpr int kFirstControlId = 1000;

// The identifier of a control of the form.
inline int ControlId(const FormSpec& form, const ControlSpec& control) {
  if (control.Role == ButtonRole::kDefault || control.Role == ButtonRole::kDefaultAndCancel) {
    return kIdOk;
  }
  if (control.Role == ButtonRole::kCancel) return kIdCancel;
  return kFirstControlId + static_cast<int>(&control - form.Controls.data());
}

// The identifier of the form's control named name; 0 (no control) when the form has none.
inline int ControlId(const FormSpec& form, std::string_view name) {
  const ControlSpec* control = form.Find(name);
  return control ? ControlId(form, *control) : 0;
}

}  // namespace halvick::win32
