#pragma once

// The dialogs' forms as data: every control with its kind, caption, place and size in twips,
// and tab order, so that each binding builds its widgets from the same table.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace halvick {

// Twips per pixel at 96 dots per inch, the scale the dialogs are laid out at.
inline constexpr int kTwipsPerPixel = 15;

enum class ControlKind {
  kOptionButton,  // a radio button; those in one container exclude each other
  kCheckBox,      // a check box, checked and cleared by a click
  kLabel,
  kSwatch,     // a picture box showing a colour, clicked to change it
  kTextBox,    // a one-line edit box
  kListBox,    // unsorted, single selection
  kButton,     // a command button
  kFrame,      // a frame without caption that groups controls
  kContainer,  // a borderless box that groups controls
  kIcon,       // the program's icon, at its own size
};

enum class TextAlign { kLeft, kRight };

// What Enter and Escape do in the form.
enum class ButtonRole {
  kNone,
  kDefault,          // Enter presses it
  kCancel,           // Escape presses it
  kDefaultAndCancel  // both
};

struct ControlSpec {
  std::string_view Name;  // the control's name, "Label1(0)" for a member of a control array
  ControlKind Kind;
  // The caption or the initial text; '&' marks the access key, "&&" stands for one '&'.
  std::string_view Caption;
  std::string_view Container;             // "" for the form itself, else the container's name
  std::int32_t Left, Top, Width, Height;  // twips, inside the container
  std::int32_t TabIndex;                  // -1: not in the tab order
  TextAlign Align = TextAlign::kLeft;
  ButtonRole Role = ButtonRole::kNone;
  // Shown only where the program has an idle watcher of its own (Linux); a binding without
  // one leaves the control out.
  bool IdleWatcherOnly = false;
};

struct FormSpec {
  std::string_view Name;
  std::string_view Caption;                // the caption at design time
  std::int32_t ClientWidth, ClientHeight;  // twips
  std::int32_t Left, Top;                  // the stored position on the screen, twips
  std::span<const ControlSpec> Controls;

  // The control named name, or nullptr.
  const ControlSpec* Find(std::string_view name) const;
  // Every control in tab order: those with a tab index by it, then those without one in the
  // table's order. Bindings create their widgets and chain their focus in this order.
  std::vector<const ControlSpec*> TabOrder() const;
  // The control that has the focus when the form opens: the first in tab order that takes
  // it; nullptr when none does.
  const ControlSpec* FirstFocus() const;
  // The control that a label's access key moves the focus to: the next control in tab order
  // that takes the focus (not a label, frame or container); nullptr when there is none.
  const ControlSpec* FocusTargetOf(const ControlSpec& label) const;
  // The buttons that Enter and Escape press; nullptr when the form has none.
  const ControlSpec* DefaultButton() const;
  const ControlSpec* CancelButton() const;
};

// Whether a control of this kind takes the keyboard focus (labels, frames, containers and
// icons do not).
bool TakesFocus(ControlKind kind);

// Pixels for a length in twips at kTwipsPerPixel, rounded half to even.
std::int32_t TwipsToPixels(std::int32_t twips);
// Pixels for a length in twips at a resolution in dots per inch: TwipsToPixels at 96, else
// twips * dpi / 1440 rounded half up, as the dialog font grows with the resolution.
std::int32_t TwipsToPixels(std::int32_t twips, std::int32_t dpi);

// A control's place in pixels, inside its container.
struct PixelPlace {
  std::int32_t Left, Top, Width, Height;
  bool operator==(const PixelPlace&) const = default;
};

// The forms were laid out for a narrower font than most systems give them at some sizes. A
// caption (of a label or an option button) that needs wanted pixels and does not fit its
// place grows away from the edge its text is aligned to: a right-aligned one to the left, down
// to its container's left edge; any other to the right, moved left if its container, room
// pixels wide, ends first. A caption that fits keeps its place. Every binding places its
// captions so; when one still does not fit, the binding tries a smaller font.
PixelPlace FitCaption(const ControlSpec& control, PixelPlace place, std::int32_t wanted,
                      std::int32_t room);

// The text a number box must show whole, in its font with its frame and margins: five digits,
// the widest of the values the dialog takes (every default, any four digits, 32767).
inline constexpr std::string_view kWidestNumber = "32767";

// The access key of a caption, in upper case: the character after the first single '&';
// '\0' when there is none. Qt and Win32 both read captions with the same '&' convention.
char AccessKey(std::string_view caption);

}  // namespace halvick
