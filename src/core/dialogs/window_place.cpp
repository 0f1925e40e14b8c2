/*
 * Centres a window over a rectangle and then pulls it into the work area of the monitor nearest to
 * that rectangle's centre. PlaceConfiguration and PlaceAbout differ only in the rectangle they
 * hand to PlaceOver, which asks MonitorAt for the area and corrects each axis separately. No state
 * is kept between calls.
 */
#include "dialogs/window_place.h"

#include <algorithm>

namespace halvick {

namespace {

ScreenPoint Centre(const ScreenRect& rect) {
  return {rect.Left + rect.Width / 2, rect.Top + rect.Height / 2};
}

// How far the point lies outside the rectangle, squared; 0 inside.
std::int64_t Distance(const ScreenRect& rect, ScreenPoint point) {
  // The end is exclusive: for a span from 0 to 1920, the value 1920 is 1 away, so a monitor that
  // starts at 1920 wins with 0.
  const auto away = [](std::int64_t v, std::int64_t low, std::int64_t end) {
    return v < low ? low - v : v >= end ? v - end + 1 : 0;
  };
  const std::int64_t dx = away(point.X, rect.Left, std::int64_t{rect.Left} + rect.Width);
  const std::int64_t dy = away(point.Y, rect.Top, std::int64_t{rect.Top} + rect.Height);
  return dx * dx + dy * dy;
}

// The start of a span of the length inside the area's span: kept, else moved just inside,
// else at the area's start.
std::int32_t Inside(std::int32_t start, std::int32_t length, std::int32_t areaStart,
                    std::int32_t areaLength) {
  // In an area from 0 to 1000, a length of 300 gives 700, so a start of 900 becomes 700. A length
  // of 1200 gives -200, and the outer max then picks the area's start.
  const std::int64_t last = std::int64_t{areaStart} + areaLength - length;
  return static_cast<std::int32_t>(std::max<std::int64_t>(areaStart, std::min<std::int64_t>(start, last)));
}

}  // namespace

const ScreenRect* MonitorAt(std::span<const ScreenRect> workAreas, ScreenPoint point) {
  const ScreenRect* best = nullptr;
  std::int64_t bestDistance = 0;
  for (const ScreenRect& area : workAreas) {
    const std::int64_t distance = Distance(area, point);
    // The strict comparison keeps the earlier area on a tie.
    if (!best || distance < bestDistance) {
      // The result points into the caller's span and is valid only as long as those elements are.
      best = &area;
      bestDistance = distance;
    }
  }
  return best;
}

ScreenRect PlaceOver(std::span<const ScreenRect> workAreas, ScreenRect over, std::int32_t width,
                     std::int32_t height) {
  ScreenRect place{over.Left + (over.Width - width) / 2, over.Top + (over.Height - height) / 2,
                   width, height};
  if (const ScreenRect* area = MonitorAt(workAreas, Centre(over))) {
    place.Left = Inside(place.Left, width, area->Left, area->Width);
    place.Top = Inside(place.Top, height, area->Top, area->Height);
  }
  return place;
}

ScreenRect PlaceConfiguration(std::span<const ScreenRect> workAreas,
                              std::optional<ScreenRect> owner, ScreenPoint pointer,
                              std::int32_t width, std::int32_t height) {
  // The owner only selects the monitor; the window is then centred on the work area. Without one,
  // it is centred on the owner, or on the pointer through a rectangle of zero size.
  const ScreenRect* area = MonitorAt(workAreas, owner ? Centre(*owner) : pointer);
  return PlaceOver(workAreas, area ? *area : owner.value_or(ScreenRect{pointer.X, pointer.Y}),
                   width, height);
}

ScreenRect PlaceAbout(std::span<const ScreenRect> workAreas, ScreenRect configuration,
                      std::int32_t width, std::int32_t height) {
  return PlaceOver(workAreas, configuration, width, height);
}

}  // namespace halvick
