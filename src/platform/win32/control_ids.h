#pragma once

// The control identifiers of the dialogs the Win32 binding builds at run time from the forms'
// tables: the n-th control of a form's table gets kFirstControlId + n, except the buttons
// that Enter and Escape press (IDOK and IDCANCEL). The Wine tests find controls by them.

namespace halvick::win32 {

inline constexpr int kIdOk = 1;      // IDOK
inline constexpr int kIdCancel = 2;  // IDCANCEL
inline constexpr int kFirstControlId = 1000;

}  // namespace halvick::win32
