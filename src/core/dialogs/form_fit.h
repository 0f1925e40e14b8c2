#pragma once

// How a binding's dialog shows every text whole in the fonts the system gives it: the
// controls' places at the dialog's resolution, captions grown by FitCaption, number boxes
// grown to their widest number, and the form's font made smaller, a pixel at a time, while
// something still does not fit. The binding only measures texts.

#include <cstdint>
#include <functional>
#include <vector>

#include "dialogs/dialog_layout.h"

namespace halvick {

// The pixels a control's text needs in the form's font at fontSize pixels, as the binding
// measures it with its own widgets: for a caption on one line (label, option button, check
// box) the width the control needs for it, the button's mark included; for a label that
// wraps, the height its text takes at wrapWidth pixels; for a text box the width of
// kWidestNumber with the box's frame and margins. wrapWidth is 0 unless the text wraps.
using MeasureText =
    std::function<std::int32_t(const ControlSpec& control, std::int32_t fontSize,
                               std::int32_t wrapWidth)>;

struct FormFit {
  std::int32_t FontSize = 0;       // the size the form's font takes (pixels)
  std::vector<PixelPlace> Places;  // each control of the form by its index, inside its container
  bool AllFit = false;             // false: even the smallest size left something cut
};

// How a form's labels show their texts.
enum class LabelText {
  kOneLine,  // each on one line (the Configuration dialog)
  kWrapped,  // wrapped at the label's width (the About box)
};

// The places of a form's controls at dpi (TwipsToPixels), inside their containers.
std::vector<PixelPlace> TablePlaces(const FormSpec& form, std::int32_t dpi);

// Fits every text of the form, trying the font sizes from fontSize down to smallest:
// - a text box narrower than its need grows to the right; the nearest control to its right on
//   its rows gives way where the box comes nearer than the gap it had (up to 120 twips): its
//   left edge moves right (its right edge stays), and the label that names it moves with it;
// - then each caption on one line takes its place by FitCaption, and a wrapped label needs
//   its text's height within its own.
// Returns the first size at which everything fits, or the smallest with AllFit false.
FormFit FitForm(const FormSpec& form, std::int32_t dpi, LabelText labels, std::int32_t fontSize,
                std::int32_t smallest, const MeasureText& measure);

}  // namespace halvick
