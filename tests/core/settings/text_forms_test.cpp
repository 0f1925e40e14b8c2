/*
 * Tables of texts and expected results for the conversions between settings and their stored text.
 * TextToInt16 and TextToInt32 accept a text only if all of it, apart from blanks around it, is one
 * number, and give nothing otherwise. LeadingNumber instead takes the number at the start and
 * ignores what follows. NumberText and BoolText go the other way.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "settings/settings.h"

namespace halvick {
namespace {

struct IntCase {
  const char* text;
  std::optional<std::int32_t> int16;  // expected TextToInt16 result
  std::optional<std::int32_t> int32;  // expected TextToInt32 result
};

TEST(TextForms, TextToIntegerRoundsHalfToEvenAndChecksRange) {
  // Rounding comes before the range check: "32767.5" becomes 32768 and no longer fits 16 bits,
  // while "-32768.5" becomes -32768 and does. "6.50000000000000000000001" must give 7, although a
  // double would hold it as exactly 6.5 and round it to 6.
  const IntCase cases[] = {
      {"6", 6, 6},
      {"  42\t", 42, 42},
      {"+7", 7, 7},
      {"-5", -5, -5},
      {"6.5", 6, 6},
      {"7.5", 8, 8},
      {"-6.5", -6, -6},
      {"-7.5", -8, -8},
      {"6.51", 7, 7},
      {"6.4999", 6, 6},
      {"6.50000000000000000000001", 7, 7},
      {"0.5", 0, 0},
      {".5", 0, 0},
      {"5.", 5, 5},
      {"32767", 32767, 32767},
      {"32767.5", std::nullopt, 32768},
      {"-32768", -32768, -32768},
      {"-32768.5", -32768, -32768},
      {"40000", std::nullopt, 40000},
      {"2147483647", std::nullopt, 2147483647},
      {"2147483648", std::nullopt, std::nullopt},
      {"-2147483648", std::nullopt, INT32_MIN},
      {"99999999999999999999999999", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt},
      {"1 2", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1,5", std::nullopt, std::nullopt},
      {"--1", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const auto v16 = TextToInt16(c.text);
    const auto v32 = TextToInt32(c.text);
    // Presence is compared first, and the values only when both exist, as reading an empty
    // optional is undefined.
    EXPECT_EQ(v16.has_value(), c.int16.has_value());
    if (v16 && c.int16) {
      EXPECT_EQ(*v16, *c.int16);
    }
    EXPECT_EQ(v32.has_value(), c.int32.has_value());
    if (v32 && c.int32) {
      EXPECT_EQ(*v32, *c.int32);
    }
  }
}

TEST(TextForms, NumbersAndBooleansToText) {
  EXPECT_EQ(NumberText(std::int64_t{4194304}), "4194304");
  EXPECT_EQ(NumberText(std::int64_t{-12}), "-12");
  EXPECT_EQ(NumberText(std::int16_t{-32768}), "-32768");
  EXPECT_EQ(NumberText(std::int32_t{2147483647}), "2147483647");
  // Whole floats print without a decimal point, so they look the same as integers.
  EXPECT_EQ(NumberText(150.0f), "150");
  EXPECT_EQ(NumberText(-32768.0f), "-32768");
  EXPECT_EQ(NumberText(0.0f), "0");
  EXPECT_EQ(NumberText(2.5f), "2.5");
  EXPECT_EQ(BoolText(true), "True");
  EXPECT_EQ(BoolText(false), "False");
}

TEST(TextForms, LeadingNumberReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    std::optional<double> number;
  };
  // Exponents are not read, so "1e9" gives 1, and a sign must stand directly before its number, so
  // " - 5" gives nothing.
  const Case cases[] = {
      {"1234", 1234},
      {"  1234 and more", 1234},
      {"\t-7x", -7},
      {"+3", 3},
      {"2.5", 2.5},
      {".5", 0.5},
      {"5.", 5},
      {"12abc", 12},
      {"1e9", 1},
      {"99999999999", 99999999999.0},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {" - 5", std::nullopt},
      {"x12", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(LeadingNumber(c.text), c.number);
  }
  // More digits than a double holds: a huge number keeps its sign, a tiny one is 0.
  EXPECT_EQ(LeadingNumber("-" + std::string(400, '9')), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber("0." + std::string(400, '0') + "1"), 0.0);
}

}  // namespace
}  // namespace halvick
