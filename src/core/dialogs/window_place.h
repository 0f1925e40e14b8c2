#pragma once

// Where the dialogs open on a desktop of one or more monitors: on the monitor the user is
// looking at, whole, inside its work area (without the task bar or panels).

#include <cstdint>
#include <optional>
#include <span>

namespace halvick {

// A rectangle on the desktop in pixels, from its top-left corner; the desktop's origin is the
// primary monitor's top-left, so monitors left of or above it have negative coordinates.
struct ScreenRect {
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct ScreenPoint {
  std::int32_t X = 0, Y = 0;
};

// The work area of the monitor that holds the point, else of the monitor nearest to it;
// nullptr when there are none.
const ScreenRect* MonitorAt(std::span<const ScreenRect> workAreas, ScreenPoint point);

// The place of a window of the size centred over a rectangle (a window, or a monitor's work
// area), kept where it lies inside the work area of the monitor that holds the rectangle's
// centre and otherwise moved just inside it; a window larger than the work area has its
// top-left corner there, so that its caption stays in reach. Without work areas, centred.
ScreenRect PlaceOver(std::span<const ScreenRect> workAreas, ScreenRect over, std::int32_t width,
                     std::int32_t height);

// The settings dialog: centred on its owner's monitor (the one with the pointer when it has
// no owner), whole inside that monitor's work area.
ScreenRect PlaceConfiguration(std::span<const ScreenRect> workAreas,
                              std::optional<ScreenRect> owner, ScreenPoint pointer,
                              std::int32_t width, std::int32_t height);

// The About box: centred over the settings dialog, whole inside its monitor's work area.
ScreenRect PlaceAbout(std::span<const ScreenRect> workAreas, ScreenRect configuration,
                      std::int32_t width, std::int32_t height);

}  // namespace halvick
