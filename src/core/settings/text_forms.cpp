/*
 * Converts setting values to text and back, independent of the locale. The integer readers share
 * one path: the text is parsed and rounded into 64 bits, then range-checked and narrowed to the
 * target type. A text that fails gives an empty optional, so the caller decides what to keep.
 * Monitor modes go both ways through one table, which keeps the written and the accepted spellings
 * the same.
 */
#include <charconv>
#include <cmath>
#include <utility>
#include <limits>
#include <optional>

#include "settings/settings.h"

namespace halvick {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the text as a decimal number and rounds it half to even. Magnitudes beyond
// kCap are reported as kCap + 1, which is outside every target type.
std::optional<std::int64_t> ReadRounded(std::string_view text) {
  // Digits stop accumulating once the value passes 2^40, so the multiplication by 10 cannot
  // overflow 64 bits however long the text is.
  constexpr std::int64_t kCap = std::int64_t{1} << 40;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);

  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }

  std::int64_t whole = 0;
  std::size_t i = 0;
  // Counts digits on both sides of the stop, so "5." and ".5" are numbers but "." and "-" are not.
  std::size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
    if (whole <= kCap) whole = whole * 10 + (text[i] - '0');
  }
  int first = 0;             // first digit of the fraction
  bool restNonZero = false;  // any non-zero digit after the first one
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (std::size_t k = 0; i < text.size() && IsDigit(text[i]); ++i, ++k, ++digits) {
      if (k == 0) {
        first = text[i] - '0';
      } else if (text[i] != '0') {
        restNonZero = true;
      }
    }
  }
  if (digits == 0 || i != text.size()) return std::nullopt;

  if (whole <= kCap) {
    // A tie goes up only from an odd number: "2.5" gives 2, "3.5" gives 4, and "2.51" gives 3
    // because restNonZero breaks the tie. The sign is applied afterwards, so "-2.5" gives -2.
    if (first > 5 || (first == 5 && (restNonZero || whole % 2 != 0))) ++whole;
  } else {
    whole = kCap + 1;
  }
  return negative ? -whole : whole;
}

template <typename T>
std::optional<T> TextToInteger(std::string_view text) {
  const auto value = ReadRounded(text);
  // The range is checked after rounding and before narrowing: for 16 bits "32767.4" gives 32767,
  // while "32767.5" rounds to 32768 and gives nothing.
  if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) {
    return std::nullopt;
  }
  return static_cast<T>(*value);
}

}  // namespace

std::optional<double> LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return std::nullopt;
  const bool negative = text[start] == '-';
  double value = 0;
  // from_chars rejects a leading plus, so it is skipped. The end is the scanned i, which keeps
  // exponents out: "1e5" reads as 1.
  const auto result = std::from_chars(text.data() + start + (text[start] == '+' ? 1 : 0),
                                      text.data() + i, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too many digits for a double: a huge number, or a tiny fraction.
    const std::string_view number = text.substr(start, i - start);
    // A non-zero digit before the stop means overflow, otherwise underflow. Without a stop, find
    // gives npos, which is larger than any position.
    const bool huge = number.find_first_of("123456789") < number.find('.');
    const double magnitude = huge ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
  }
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

std::string NumberText(std::int64_t value) { return std::to_string(value); }

std::string NumberText(float value) {
  // The bound lies below 2^63, so the cast to 64 bits is defined; infinities and NaN go to
  // to_chars.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e18f) {
    return NumberText(static_cast<std::int64_t>(value));
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

namespace {

constexpr std::pair<MonitorMode, std::string_view> kMonitorModeTexts[] = {
    {MonitorMode::kEvery, "Every"},
    {MonitorMode::kPrimary, "Primary"},
    {MonitorMode::kAcross, "Across"},
};

}  // namespace

std::string MonitorModeText(MonitorMode mode) {
  for (const auto& [value, text] : kMonitorModeTexts) {
    if (value == mode) return std::string(text);
  }
  // A mode outside the table reads as its first entry, so the order of the table matters.
  return std::string(kMonitorModeTexts[0].second);
}

std::optional<MonitorMode> TextToMonitorMode(std::string_view text) {
  for (const auto& [value, name] : kMonitorModeTexts) {
    if (name == text) return value;
  }
  return std::nullopt;
}

std::optional<std::int16_t> TextToInt16(std::string_view text) {
  return TextToInteger<std::int16_t>(text);
}

std::optional<std::int32_t> TextToInt32(std::string_view text) {
  return TextToInteger<std::int32_t>(text);
}

}  // namespace halvick
