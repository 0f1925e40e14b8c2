#pragma once

#include <cstdint>

namespace halvick {

// A side of a cell and a move: 0 north, 1 east, 2 south, 3 west; -1 none.
using Direction = std::int16_t;

// Flags of the cell word. Each group is indexed by direction as a right shift of its
// north bit: the mask of side d is base >> d.
inline constexpr std::int32_t ExitCell = 0x0001;
inline constexpr std::int32_t OutNorth = 0x0080;
inline constexpr std::int32_t OutEast = 0x0040;
inline constexpr std::int32_t OutSouth = 0x0020;
inline constexpr std::int32_t OutWest = 0x0010;
inline constexpr std::int32_t InNorth = 0x0800;
inline constexpr std::int32_t InEast = 0x0400;
inline constexpr std::int32_t InSouth = 0x0200;
inline constexpr std::int32_t InWest = 0x0100;
inline constexpr std::int32_t WallNorth = 0x8000;
inline constexpr std::int32_t WallEast = 0x4000;
inline constexpr std::int32_t WallSouth = 0x2000;
inline constexpr std::int32_t WallWest = 0x1000;
inline constexpr std::int32_t InFlags = 0x0F00;  // any In flag: the cell is visited

inline constexpr std::int32_t OutFlag(int d) { return OutNorth >> d; }
inline constexpr std::int32_t InFlag(int d) { return InNorth >> d; }
inline constexpr std::int32_t WallFlag(int d) { return WallNorth >> d; }
inline constexpr int Opposite(int d) { return (d + 2) & 3; }

// Column and row steps of the four moves, indexed by direction.
inline constexpr int kStepX[4] = {0, 1, 0, -1};
inline constexpr int kStepY[4] = {-1, 0, 1, 0};

// Trail markers recorded by the solver walk: base + direction.
inline constexpr std::int32_t BacktrackMarker = 1024;
inline constexpr std::int32_t AheadMarker = 2048;

}  // namespace halvick
