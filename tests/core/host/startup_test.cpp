// Main: the switch table, the single-instance check and the password-change request.

#include "host/startup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/saver_window.h"
#include "host_binding.h"

namespace halvick::test {
namespace {

const std::string kTitle = "Halvick Maze Screen Saver n";

TEST(MainTest, ReadsTheSwitchFromTheFirstTwoCharacters) {
  struct Case {
    const char* args;
    StartMode mode;
  };
  const Case cases[] = {
      {"/s", StartMode::kSaver},
      {"/S 5", StartMode::kSaver},
      {"/S", StartMode::kSaver},
      {"/c:123", StartMode::kConfigure},
      {"/C", StartMode::kConfigure},
      {"", StartMode::kConfigure},
      {" /s", StartMode::kNone},  // a blank before the switch matches nothing
      {"-s", StartMode::kNone},
      {"/p 5", StartMode::kPreview},
      {"/P", StartMode::kPreview},
      {"/a 1234", StartMode::kChangePassword},
      {"/a", StartMode::kChangePassword},
      {"/x", StartMode::kNone},
      {"/", StartMode::kNone},
      {"s", StartMode::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.args + "\"");
    HostBinding host;
    EXPECT_EQ(Main(c.args, host, host), c.mode);
    // Only "/S" looks for another saver; only "/A" asks for a password change.
    const bool saver = c.mode == StartMode::kSaver;
    EXPECT_EQ(host.Lookups, saver ? std::vector<std::string>{kTitle} : std::vector<std::string>{});
    EXPECT_EQ(host.Claims, saver ? 1 : 0);
    EXPECT_EQ(host.PasswordChanges.size(), c.mode == StartMode::kChangePassword ? 1u : 0u);
    EXPECT_EQ(host.CursorCalls, 0);
  }
}

TEST(MainTest, ASecondSaverEndsAtOnceWhileTheFirstOneIsOpen) {
  HostBinding host;
  host.Windows = {"Halvick Maze Screen Saver"};  // another title: no match
  EXPECT_EQ(Main("/s", host, host), StartMode::kSaver);
  host.Windows.insert(kTitle);
  EXPECT_EQ(Main("/s", host, host), StartMode::kAlreadyRunning);
  EXPECT_FALSE(IsFirstInstance(host, kTitle));
  EXPECT_TRUE(IsFirstInstance(host, "another title"));
  EXPECT_EQ(kSaverWindowTitle, kTitle);
}

TEST(MainTest, ASecondSaverEndsAtOnceWhenTheFirstHoldsTheClaimThoughNoTitleShows) {
  // Where other programs' titles cannot be seen (Wayland), the claim alone tells.
  HostBinding host;
  EXPECT_EQ(Main("/S", host, host), StartMode::kSaver);
  EXPECT_TRUE(host.SaverClaimed);
  EXPECT_EQ(Main("/S", host, host), StartMode::kAlreadyRunning);
  EXPECT_EQ(host.Claims, 2);
  // A window with the title ends it before it claims anything.
  HostBinding titled;
  titled.Windows.insert(kTitle);
  EXPECT_EQ(Main("/S", titled, titled), StartMode::kAlreadyRunning);
  EXPECT_EQ(titled.Claims, 0);
  EXPECT_FALSE(titled.SaverClaimed);
}

TEST(MainTest, PasswordChangeIsOwnedByTheWindowNumberAfterTheSwitch) {
  struct Case {
    const char* args;
    std::uint32_t owner;
  };
  const Case cases[] = {
      {"/a 1234", 1234},
      {"/A1234", 1234},
      {"/a", 0},
      {"/a ", 0},
      {"/a x12", 0},
      {"/a   77 trailing", 77},
      {"/a 12abc", 12},
      {"/a 1234.5", 1234},  // rounded half to even
      {"/a 1235.5", 1236},
      {"/a 4294967295", 4294967295u},
      {"/a -1", 0xFFFFFFFFu},  // a handle printed as a signed number
      {"/a 4294967296", 0},    // does not fit in 32 bits: no owner
      {"/a 99999999999", 0},
      {"/a -2147483649", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    HostBinding host;
    EXPECT_EQ(Main(c.args, host, host), StartMode::kChangePassword);
    EXPECT_EQ(host.PasswordChanges,
              (std::vector<HostBinding::PasswordChange>{{"SCRSAVE", c.owner}}));
  }
}

TEST(SeedOptionTest, TakesTheSeedAfterTheSwitchAndLeavesTheSwitchAlone) {
  struct Case {
    const char* args;
    std::optional<std::uint64_t> seed;
  };
  const Case cases[] = {
      {"/S --seed 7", 7},
      {"/s  --seed   12345 ", 12345},
      {"/S --seed=42", 42},
      {"/S\t--seed\t9", 9},
      {"/S --other 3 --seed 18446744073709551615", 18446744073709551615u},
      {"/S", std::nullopt},
      {"/S --seed", std::nullopt},
      {"/S --seed x7", std::nullopt},
      {"/S --seed 7x", std::nullopt},
      {"/S --seed -1", std::nullopt},
      {"/S --seed 18446744073709551616", std::nullopt},  // beyond 64 bits
      {"/S --seeds 7", std::nullopt},
      {"/S --seed= 7", std::nullopt},
      {"--seed 7", std::nullopt},  // its first two characters are the switch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(SeedOption(c.args), c.seed);
  }
  // The switch is read as ever.
  HostBinding host;
  EXPECT_EQ(Main("/S --seed 7", host, host), StartMode::kSaver);
}

TEST(MonitorsOptionTest, TakesTheModeAfterTheSwitchBesideTheSeed) {
  struct Case {
    const char* args;
    std::optional<MonitorMode> mode;
  };
  const Case cases[] = {
      {"/S --monitors every", MonitorMode::kEvery},
      {"/S --monitors primary", MonitorMode::kPrimary},
      {"/s --seed 7 --monitors=Across", MonitorMode::kAcross},
      {"/S --monitors PRIMARY --seed 7", MonitorMode::kPrimary},
      {"/S", std::nullopt},
      {"/S --monitors", std::nullopt},
      {"/S --monitors all", std::nullopt},
      {"/S --monitors primaryx", std::nullopt},
      {"/S --monitors prim", std::nullopt},
      {"--monitors primary", std::nullopt},  // its first two characters are the switch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(MonitorsOption(c.args), c.mode);
  }
  EXPECT_EQ(SeedOption("/S --monitors primary --seed 7"), 7u);
}

}  // namespace
}  // namespace halvick::test
