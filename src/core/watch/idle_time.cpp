/*
 * Turns idle times from typed text or stored minutes into seconds, and seconds back into words.
 * Typed text outside the bounds is refused with a message, while a stored number of minutes is
 * clamped into range.
 */
#include "watch/idle_time.h"

#include <algorithm>
#include <cctype>

namespace halvick {

namespace {

std::string Counted(std::int32_t count, const char* unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

std::optional<std::int32_t> ParseIdleTime(std::string_view text, std::string& error) {
  const std::string shown(text);
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  const std::string_view unit = text.substr(digits);
  // Zero stands for an unknown unit, so "10x" and "10ms" fail the check below.
  std::int64_t scale = 0;
  if (unit.empty() || unit == "m" || unit == "M") {
    scale = 60;
  } else if (unit == "s" || unit == "S") {
    scale = 1;
  } else if (unit == "h" || unit == "H") {
    scale = 60 * 60;
  }
  if (digits == 0 || scale == 0) {
    error = "not an idle time: \"" + shown + "\" (a number of minutes, or 90s, 10m, 2h)";
    return std::nullopt;
  }
  // Leading zeros aside, more than six digits is beyond the bound in any unit.
  const std::string_view number = text.substr(0, digits);
  // For "000" the search finds nothing and min gives the full length, so the value stays 0 and the
  // lower bound refuses it.
  const std::size_t first = std::min(number.find_first_not_of('0'), number.size());
  std::int64_t value = 0;
  if (number.size() - first > 6) {
    value = kMaxIdleSeconds + 1;
  } else {
    for (const char c : number.substr(first)) value = value * 10 + (c - '0');
    // Six digits of hours reach 3,599,996,400 seconds, too many for 32 bits, so the narrowing
    // waits until the range check has passed.
    value *= scale;
  }
  if (value < kMinIdleSeconds || value > kMaxIdleSeconds) {
    error = "the idle time must be 1 second to 9 hours, not " + shown;
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t IdleSecondsFromMinutes(std::int32_t minutes) {
  return std::clamp<std::int32_t>(minutes, Settings::kLeastIdleMinutes,
                                  Settings::kMostIdleMinutes) *
         60;
}

std::string IdleTimeText(std::int32_t seconds) {
  // The largest unit that divides evenly wins: 7200 gives "2 hours", 5400 "90 minutes" and 90 "90
  // seconds".
  if (seconds % 3600 == 0) return Counted(seconds / 3600, "hour");
  if (seconds % 60 == 0) return Counted(seconds / 60, "minute");
  return Counted(seconds, "second");
}

}  // namespace halvick
