/*
 * Answers lookups on a form's control table by scanning it, and turns twips into pixel places for
 * the bindings. The lookups return pointers into the table that Controls spans, so these hold as
 * long as that table does. FirstFocus walks the sorted TabOrder, while FocusTargetOf and the
 * button lookups scan in table order.
 */
#include "dialogs/dialog_layout.h"

#include <algorithm>
#include <cctype>

#include "base/rounding.h"

namespace halvick {

const ControlSpec* FormSpec::Find(std::string_view name) const {
  for (const ControlSpec& control : Controls) {
    if (control.Name == name) return &control;
  }
  return nullptr;
}

std::vector<const ControlSpec*> FormSpec::TabOrder() const {
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& control : Controls) order.push_back(&control);
  std::stable_sort(order.begin(), order.end(), [](const ControlSpec* a, const ControlSpec* b) {
    // Without this test the -1 of a control outside the tab order would sort first: indexes 2, -1,
    // 0 must give 0, 2, -1. Equal indexes keep table order because the sort is stable.
    if ((a->TabIndex < 0) != (b->TabIndex < 0)) return b->TabIndex < 0;
    return a->TabIndex < b->TabIndex;
  });
  return order;
}

const ControlSpec* FormSpec::FirstFocus() const {
  for (const ControlSpec* control : TabOrder()) {
    if (control->TabIndex >= 0 && TakesFocus(control->Kind)) return control;
  }
  return nullptr;
}

const ControlSpec* FormSpec::FocusTargetOf(const ControlSpec& label) const {
  const ControlSpec* best = nullptr;
  for (const ControlSpec& control : Controls) {
    if (!TakesFocus(control.Kind) || control.TabIndex <= label.TabIndex) continue;
    if (!best || control.TabIndex < best->TabIndex) best = &control;
  }
  return best;
}

const ControlSpec* FormSpec::DefaultButton() const {
  for (const ControlSpec& control : Controls) {
    if (control.Role == ButtonRole::kDefault || control.Role == ButtonRole::kDefaultAndCancel) {
      return &control;
    }
  }
  return nullptr;
}

const ControlSpec* FormSpec::CancelButton() const {
  for (const ControlSpec& control : Controls) {
    if (control.Role == ButtonRole::kCancel || control.Role == ButtonRole::kDefaultAndCancel) {
      return &control;
    }
  }
  return nullptr;
}

bool TakesFocus(ControlKind kind) {
  return kind != ControlKind::kLabel && kind != ControlKind::kFrame &&
         kind != ControlKind::kContainer && kind != ControlKind::kIcon;
}

std::int32_t TwipsToPixels(std::int32_t twips) {
  return static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(twips) / kTwipsPerPixel));
}

std::int32_t TwipsToPixels(std::int32_t twips, std::int32_t dpi) {
  if (dpi == 96) return TwipsToPixels(twips);
  const std::int64_t scaled = std::int64_t{twips} * dpi;
  // Adding 720, half of 1440, before the truncating division rounds halves away from zero: at 144
  // dpi 5 twips give 1440 / 1440 = 1, and -5 give -1.
  return static_cast<std::int32_t>(scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440));
}

PixelPlace FitCaption(const ControlSpec& control, PixelPlace place, std::int32_t wanted,
                      std::int32_t room) {
  if (wanted <= place.Width) return place;
  if (control.Align == TextAlign::kRight) {
    const std::int32_t right = place.Left + place.Width;
    place.Left = std::max<std::int32_t>(0, right - wanted);
    place.Width = right - place.Left;
  } else {
    // A caption at 50 wanting 60 pixels in a room of 100 moves to 40; one wanting 120 starts at 0
    // and is cut to 100.
    place.Left = std::max<std::int32_t>(0, std::min(place.Left, room - wanted));
    place.Width = std::min(wanted, room - place.Left);
  }
  return place;
}

char AccessKey(std::string_view caption) {
  // Stopping one short of the end means that a final '&' marks nothing and an empty caption yields
  // no key.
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
