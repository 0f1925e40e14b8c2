/*
 * Works out where a form's controls go in pixels and which font size lets their texts fit. FitForm
 * counts down through the sizes, and for each one it widens the text boxes, then moves the labels
 * that name shifted controls, then fits the captions. The order matters because each pass reads
 * the places the pass before it left. The helpers compare an unchanging table of original places
 * with the places being edited, both indexed like form.Controls.
 */
#include "dialogs/form_fit.h"

#include <algorithm>
#include <string_view>

namespace halvick {

namespace {

bool IsCaption(ControlKind kind) {
  return kind == ControlKind::kLabel || kind == ControlKind::kOptionButton ||
         kind == ControlKind::kCheckBox;
}

bool Groups(ControlKind kind) { return kind == ControlKind::kFrame || kind == ControlKind::kContainer; }

// The control must be an element of form.Controls itself: the index comes from its address, so a
// copy would give a meaningless one.
std::size_t IndexOf(const FormSpec& form, const ControlSpec& control) {
  return static_cast<std::size_t>(&control - form.Controls.data());
}

// The width of the control's container: the form's client area, or the container's own.
std::int32_t Room(const FormSpec& form, const ControlSpec& control, std::int32_t dpi) {
  const ControlSpec* container = form.Find(control.Container);
  return TwipsToPixels(container ? container->Width : form.ClientWidth, dpi);
}

// The gap a neighbour keeps at most from a box that grows towards it.
constexpr std::int32_t kWidestGap = 120;

// Edges that only touch share no row: a box at Top 10 with Height 20 does not share one with a box
// at Top 30.
bool SharesRows(const PixelPlace& a, const PixelPlace& b) {
  return a.Top < b.Top + b.Height && b.Top < a.Top + a.Height;
}

// Grows the text box at index to its need; the nearest control to its right on its rows
// gives way. False when the box or its neighbour cannot take the room.
bool GrowBox(const FormSpec& form, std::size_t index, std::int32_t need, std::int32_t room,
             std::int32_t widestGap, const std::vector<PixelPlace>& table,
             std::vector<PixelPlace>& places) {
  PixelPlace& box = places[index];
  if (need <= box.Width) return true;
  // The neighbour and the gap are judged by the table, so boxes that have already grown do not
  // change which control has to give way.
  const std::int32_t oldRight = table[index].Left + table[index].Width;
  const ControlSpec& control = form.Controls[index];
  std::size_t nearest = form.Controls.size();
  for (std::size_t j = 0; j < form.Controls.size(); ++j) {
    const ControlSpec& other = form.Controls[j];
    // Places are relative to the container, so only controls in the same one can be compared.
    if (j == index || Groups(other.Kind) || other.Container != control.Container) continue;
    if (table[j].Left < oldRight || !SharesRows(table[j], table[index])) continue;
    if (nearest == form.Controls.size() || table[j].Left < table[nearest].Left) nearest = j;
  }
  // With Left 40, a need of 150 and a room of 180, the box gets 140 and the fit fails.
  const std::int32_t wanted = std::min(need, room - box.Left);
  box.Width = wanted;
  bool fits = wanted == need;
  if (nearest < form.Controls.size()) {
    PixelPlace& other = places[nearest];
    // If the box ended at 100 and its neighbour spans 104 to 200, the gap is 4; a box grown to 130
    // moves the neighbour's left edge to 134 and cuts its width from 96 to 66.
    const std::int32_t gap = std::min(table[nearest].Left - oldRight, widestGap);
    const std::int32_t left = std::max(other.Left, box.Left + box.Width + gap);
    const std::int32_t right = other.Left + other.Width;
    // Leaves the neighbour at least one pixel wide; its left edge then misses the wanted one,
    // which reports the failure.
    other.Left = std::min(left, right - 1);
    other.Width = right - other.Left;
    fits = fits && other.Left == left;
  }
  return fits;
}

}  // namespace

std::vector<PixelPlace> TablePlaces(const FormSpec& form, std::int32_t dpi) {
  std::vector<PixelPlace> places;
  places.reserve(form.Controls.size());
  for (const ControlSpec& c : form.Controls) {
    places.push_back({TwipsToPixels(c.Left, dpi), TwipsToPixels(c.Top, dpi),
                      TwipsToPixels(c.Width, dpi), TwipsToPixels(c.Height, dpi)});
  }
  return places;
}

FormFit FitForm(const FormSpec& form, std::int32_t dpi, LabelText labels, std::int32_t fontSize,
                std::int32_t smallest, const MeasureText& measure) {
  const std::vector<PixelPlace> table = TablePlaces(form, dpi);
  FormFit fit;
  // The only way out is the return at the end of the body, so one size is tried even when fontSize
  // is already at or below smallest.
  for (std::int32_t size = fontSize;; --size) {
    // Starting again from the table keeps growth made for a larger font out of this size.
    fit = {size, table, true};
    for (const ControlSpec& c : form.Controls) {
      if (c.Kind != ControlKind::kTextBox) continue;
      // The call stands left of && so that every box still grows after an earlier one has failed;
      // the two tests below keep the same order.
      fit.AllFit = GrowBox(form, IndexOf(form, c), measure(c, size, 0), Room(form, c, dpi),
                           TwipsToPixels(kWidestGap, dpi), table, fit.Places) &&
                   fit.AllFit;
    }
    // A label moves with the left edge of the control it names.
    for (const ControlSpec& c : form.Controls) {
      if (c.Kind != ControlKind::kLabel) continue;
      if (const ControlSpec* target = form.FocusTargetOf(c); target && target->Container == c.Container) {
        const std::size_t t = IndexOf(form, *target);
        // Adds the distance the control moved, which is zero if it stayed where the table put it.
        fit.Places[IndexOf(form, c)].Left += fit.Places[t].Left - table[t].Left;
      }
    }
    for (const ControlSpec& c : form.Controls) {
      if (!IsCaption(c.Kind)) continue;
      PixelPlace& place = fit.Places[IndexOf(form, c)];
      if (labels == LabelText::kWrapped && c.Kind == ControlKind::kLabel) {
        fit.AllFit = measure(c, size, place.Width) <= place.Height && fit.AllFit;
        continue;
      }
      const std::int32_t need = measure(c, size, 0);
      place = FitCaption(c, place, need, Room(form, c, dpi));
      fit.AllFit = need <= place.Width && fit.AllFit;
    }
    if (fit.AllFit || size <= smallest) return fit;
  }
}

}  // namespace halvick
