// The idle time as the command line and the setting give it.

#include "watch/idle_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace halvick::test {
namespace {

// The bounds are 1 and 32400 seconds, so 540 bare minutes is the last value taken and 541 the
// first refused. Signs, fractions, spaces and longer unit names are refused as malformed, and a
// number too long for 64 bits must get the range message instead of wrapping into range.
TEST(IdleTime, ParsesUnitsAndBareMinutesAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> seconds;  // nothing: refused
    const char* error;                    // part of the message when refused
  } const cases[] = {
      {"90s", 90, ""},
      {"10m", 600, ""},
      {"10", 600, ""},
      {"2h", 7200, ""},
      {"1S", 1, ""},
      {"5M", 300, ""},
      {"9h", 32400, ""},
      {"540", 32400, ""},
      {"0007s", 7, ""},
      {"0", {}, "1 second to 9 hours, not 0"},
      {"0s", {}, "not 0s"},
      {"541", {}, "not 541"},
      {"32401s", {}, "not 32401s"},
      {"99999999999999999999m", {}, "1 second to 9 hours"},
      {"", {}, "not an idle time"},
      {"m", {}, "not an idle time: \"m\""},
      {"5x", {}, "not an idle time"},
      {"-5", {}, "not an idle time"},
      {"1.5m", {}, "not an idle time"},
      {" 5", {}, "not an idle time"},
      {"5 m", {}, "not an idle time"},
      {"10min", {}, "90s, 10m, 2h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::string error;
    EXPECT_EQ(ParseIdleTime(c.text, error), c.seconds);
    // An accepted row has an empty text here, which find locates in any string, so the check below
    // is what proves that no message was left.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    if (c.seconds) {
      EXPECT_EQ(error, "");
    }
  }
}

// Unlike the command line, the setting is clamped and not refused, and its floor is a whole
// minute: 0 and -3 give 60, and 32767 gives 32400.
TEST(IdleTime, TheSettingsMinutesAreHeldWithinTheBounds) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {-3, 60}, {0, 60}, {1, 60}, {10, 600}, {540, 32400}, {541, 32400}, {32767, 32400}};
  for (const auto& [minutes, seconds] : cases) {
    EXPECT_EQ(IdleSecondsFromMinutes(minutes), seconds) << minutes << " minutes";
  }
}

// A unit is used only when it divides evenly: 5400 seconds is one and a half hours and so reads as
// 90 minutes. A count of one takes the singular.
TEST(IdleTime, ReadsInTheLargestWholeUnit) {
  const std::pair<std::int32_t, const char*> cases[] = {{600, "10 minutes"}, {60, "1 minute"},
                                                        {90, "90 seconds"},  {1, "1 second"},
                                                        {7200, "2 hours"},   {5400, "90 minutes"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(IdleTimeText(seconds), text) << seconds;
}

}  // namespace
}  // namespace halvick::test
