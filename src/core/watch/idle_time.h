#pragma once

// The idle watcher's idle time: how long the session goes without input before the saver
// starts, as the command line gives it and as the setting stores it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace halvick {

// Bounds of the idle time, in seconds: a second at least, and at most the setting's most,
// 9 hours.
inline constexpr std::int32_t kMinIdleSeconds = 1;
inline constexpr std::int32_t kMaxIdleSeconds = Settings::kMostIdleMinutes * 60;

// "90s", "10m", "2h", or a bare number of minutes ("10"); the unit in either letter case.
// Nothing, with a message in error, when the text is no such time or lies outside the bounds.
std::optional<std::int32_t> ParseIdleTime(std::string_view text, std::string& error);

// The IdleMinutes setting as seconds: less than one minute counts as one, more than the
// bound as the bound.
std::int32_t IdleSecondsFromMinutes(std::int32_t minutes);

// The time as a person reads it: "10 minutes", "1 hour", "90 seconds".
std::string IdleTimeText(std::int32_t seconds);

}  // namespace halvick
