/*
 * Decides which desktop areas get a maze and which monitors are merely covered. Monitors without
 * area are dropped and the rest ordered, the primary first. Then either one maze spans them all,
 * or each in turn starts a maze, joins one at the same place, or is covered. The plan names
 * monitors by their index in the caller's list.
 */
#include "host/monitors.h"

#include <algorithm>
#include <limits>

namespace halvick {

namespace {

// Widened before adding, because a 32-bit sum could overflow for a rectangle near the coordinate
// limit.
std::int64_t Right(const DesktopRect& r) { return std::int64_t{r.Left} + r.Width; }
std::int64_t Bottom(const DesktopRect& r) { return std::int64_t{r.Top} + r.Height; }

// Whether the rectangles cover their bounding box without a gap: every cell of the grid
// their edges make inside the box lies in one of them.
bool FormOneRectangle(const std::vector<DesktopRect>& rects, DesktopRect& box) {
  // Monitors 1920x1080 at (0, 0) and 1920x1200 at (1920, 0) give xs 0, 1920, 3840 and ys 0, 1080,
  // 1200; no rectangle holds the cell below the first, so the result is false.
  std::vector<std::int64_t> xs, ys;
  for (const DesktopRect& r : rects) {
    xs.insert(xs.end(), {r.Left, Right(r)});
    ys.insert(ys.end(), {r.Top, Bottom(r)});
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      const bool covered = std::any_of(rects.begin(), rects.end(), [&](const DesktopRect& r) {
        return r.Left <= xs[i] && xs[i + 1] <= Right(r) && r.Top <= ys[j] && ys[j + 1] <= Bottom(r);
      });
      if (!covered) return false;
    }
  }
  // Needs at least one rectangle; the caller has returned already when no monitor is left.
  const std::int64_t width = xs.back() - xs.front(), height = ys.back() - ys.front();
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
  if (width > kLargest || height > kLargest) return false;
  box = {static_cast<std::int32_t>(xs.front()), static_cast<std::int32_t>(ys.front()),
         static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  return true;
}

}  // namespace

MonitorPlan PlanMonitors(MonitorMode mode, std::span<const MonitorInfo> monitors, bool canSpan) {
  MonitorPlan plan;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].Place.Width > 0 && monitors[i].Place.Height > 0) order.push_back(i);
  }
  if (order.empty()) return plan;
  // The primary first (the first listed when none is), then the rest by place.
  auto primary =
      std::find_if(order.begin(), order.end(), [&](std::size_t i) { return monitors[i].Primary; });
  if (primary == order.end()) primary = order.begin();
  // Brings the primary to the front and keeps the others in order: with 2 as primary, 0 1 2 3
  // becomes 2 0 1 3.
  std::rotate(order.begin(), primary, primary + 1);
  std::stable_sort(order.begin() + 1, order.end(), [&](std::size_t a, std::size_t b) {
    const DesktopRect &ra = monitors[a].Place, &rb = monitors[b].Place;
    return ra.Left != rb.Left ? ra.Left < rb.Left : ra.Top < rb.Top;
  });

  if (mode == MonitorMode::kAcross && canSpan) {
    std::vector<DesktopRect> rects;
    bool oneScale = true;
    for (std::size_t i : order) {
      rects.push_back(monitors[i].Place);
      oneScale = oneScale && monitors[i].Scale == monitors[order.front()].Scale;
    }
    DesktopRect box;
    if (oneScale && FormOneRectangle(rects, box)) {
      plan.Mazes.push_back({box, monitors[order.front()].Scale, order});
      return plan;
    }
  }
  // Also the fallback for kAcross when the monitors leave a gap or differ in scale.
  for (std::size_t i : order) {
    const MonitorInfo& monitor = monitors[i];
    // A mirrored monitor joins the maze already at its place, even under kPrimary, instead of
    // being covered.
    const auto same = std::find_if(plan.Mazes.begin(), plan.Mazes.end(),
                                   [&](const MazeArea& a) { return a.Place == monitor.Place; });
    if (same != plan.Mazes.end()) {
      same->Monitors.push_back(i);
    } else if (mode == MonitorMode::kPrimary && !plan.Mazes.empty()) {
      plan.Covered.push_back(i);
    } else {
      plan.Mazes.push_back({monitor.Place, monitor.Scale, {i}});
    }
  }
  return plan;
}

}  // namespace halvick
