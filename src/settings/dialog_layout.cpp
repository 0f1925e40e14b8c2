/*
 * Answers questions about a form's description: which control has a name, which one a label's
 * access key leads to, which letter that key is, and how many pixels a length in twips takes.
 */
#include "settings/dialog_layout.h"

#include <cctype>

#include "base/rounding.h"

namespace halvick {

const ControlSpec* FormSpec::Find(std::string_view name) const {
  for (const ControlSpec& control : Controls) {
    if (control.Name == name) return &control;
  }
  return nullptr;
}

const ControlSpec* FormSpec::FocusTargetOf(const ControlSpec& label) const {
  const ControlSpec* best = nullptr;
  for (const ControlSpec& control : Controls) {
    const bool takesFocus = control.Kind != ControlKind::kLabel &&
                            control.Kind != ControlKind::kFrame &&
                            control.Kind != ControlKind::kContainer &&
                            control.Kind != ControlKind::kIcon;
    if (!takesFocus || control.TabIndex <= label.TabIndex) continue;
    // With equal tab indexes the control listed first wins, as only a smaller index replaces it.
    if (!best || control.TabIndex < best->TabIndex) best = &control;
  }
  return best;
}

std::int32_t TwipsToPixels(std::int32_t twips) {
  // Exact halves go to the even pixel: 2.5 gives 2, 3.5 gives 4.
  return static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(twips) / kTwipsPerPixel));
}

char AccessKey(std::string_view caption) {
  // A '&' at the very end marks nothing, and "A&&B &c" gives 'C'.
  for (std::string_view::size_type i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;  // "&&" is a plain '&'
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return '\0';
}

}  // namespace halvick
