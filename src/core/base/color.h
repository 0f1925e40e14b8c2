#pragma once

#include <cstdint>

namespace halvick {

// A colour: red + 256 * green + 65536 * blue, each 0 .. 255 (0x00BBGGRR).
using Color = std::int32_t;

inline constexpr Color RgbColor(int red, int green, int blue) {
  return red + 256 * green + 65536 * blue;
}
inline constexpr int RedOf(Color color) { return color & 0xFF; }
inline constexpr int GreenOf(Color color) { return (color >> 8) & 0xFF; }
inline constexpr int BlueOf(Color color) { return (color >> 16) & 0xFF; }

}  // namespace halvick
