#pragma once

namespace halvick {

// Rounds to the nearest whole number, halves to the even neighbour, whatever the
// floating-point environment says.
double RoundHalfEven(double value);

}  // namespace halvick
