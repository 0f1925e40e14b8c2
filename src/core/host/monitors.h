#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "settings/settings.h"

namespace halvick {

// A rectangle on the desktop, in the units the binding places its windows in (logical
// pixels; on Windows, device pixels), from its top-left corner.
struct DesktopRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const DesktopRect&) const = default;
};

// A monitor as the binding reports it.
struct MonitorInfo {
  DesktopRect Place;
  double Scale = 1;      // device pixels per unit of Place
  bool Primary = false;  // the system's primary monitor
};

// One maze of the saver: where its window goes, at which scale, over which monitors
// (indices into the list the plan was made from).
struct MazeArea {
  DesktopRect Place;
  double Scale = 1;
  std::vector<std::size_t> Monitors;
};

// Which mazes the saver shows and which monitors are covered in the background colour.
struct MonitorPlan {
  // The first is the program's own maze: the primary monitor's, or the one across all.
  std::vector<MazeArea> Mazes;
  std::vector<std::size_t> Covered;
};

// The monitor setting over the monitors the system reports. kEvery: a maze on each monitor,
// the primary's first and then the others from left to right (top to bottom where they
// share a left edge), so that the same monitors get the same mazes however the system lists
// them; a monitor that shows just what another shows (a mirror) shares its maze. kPrimary:
// the primary's maze, every other monitor covered. kAcross: one maze over all, where
// canSpan (one window may cover several monitors), the monitors form one rectangle without
// gaps and all have the same scale; otherwise as kEvery. A monitor without area is left out;
// without any monitor there is no maze.
MonitorPlan PlanMonitors(MonitorMode mode, std::span<const MonitorInfo> monitors, bool canSpan);

}  // namespace halvick
