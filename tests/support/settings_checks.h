#pragma once

// Checks over the settings record.

#include <gtest/gtest.h>

#include "settings/settings.h"

namespace halvick::test {

// Every field of got equals want's, each compared on its own for a clear failure.
inline void ExpectSameSettings(const Settings& got, const Settings& want) {
  EXPECT_EQ(got.RandomColors, want.RandomColors);
  EXPECT_EQ(got.BackgroundColor, want.BackgroundColor);
  EXPECT_EQ(got.WallColor, want.WallColor);
  EXPECT_EQ(got.AheadColor, want.AheadColor);
  EXPECT_EQ(got.BacktrackColor, want.BacktrackColor);
  EXPECT_EQ(got.MinHallWidth, want.MinHallWidth);
  EXPECT_EQ(got.MaxHallWidth, want.MaxHallWidth);
  EXPECT_EQ(got.SolutionDelay, want.SolutionDelay);
  EXPECT_EQ(got.ImageCount, want.ImageCount);
  EXPECT_EQ(got.ImageFiles, want.ImageFiles);
  EXPECT_EQ(got.Monitors, want.Monitors);
  EXPECT_EQ(got.KeepColorsVisible, want.KeepColorsVisible);
  EXPECT_EQ(got.IdleMinutes, want.IdleMinutes);
}

}  // namespace halvick::test
