/*
 * Checks how SystemQueries turns registry values into text and keeps the platform number. Each
 * test fills the store, asks through queries, then compares the text and the fixture's counters.
 * Those counters show what text alone can't: whether the registry was reached and whether every
 * handle was closed again.
 */
#include "host/system_queries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "registry_test_support.h"

namespace halvick::test {
namespace {

const std::string kDesktop = "Control Panel\\Desktop";
// Roots are passed as signed 32-bit numbers, so 0x80000001 arrives as -2147483647.
constexpr auto kCurrentUser = static_cast<std::int32_t>(kHkeyCurrentUser);

// Lays the number out low byte first, as a registry dword is stored: 1000 (0x3E8) becomes E8 03 00
// 00.
std::string Dword(std::uint32_t n) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
  return bytes;
}

class ReadRegistryText : public RegistryTest {
 protected:
  SystemQueries queries{registry, version};
};

TEST_F(ReadRegistryText, ReadsDwordsAsDecimalAndOtherTypesAsTheirBytesLessTheLast) {
  struct Case {
    const char* what;
    std::uint32_t type;
    std::string bytes;
    std::string expected;
  };
  // Dwords are padded to at least three digits. Other types lose their last byte whatever it is,
  // so three binary bytes give two. 255 bytes still fit, while 256 give empty text. Literals
  // ending in \0 carry an explicit length, as the terminator would otherwise be cut off.
  const Case cases[] = {
      {"dword 0", kRegDword, Dword(0), "000"},
      {"dword 1", kRegDword, Dword(1), "001"},
      {"dword 42", kRegDword, Dword(42), "042"},
      {"dword 1000", kRegDword, Dword(1000), "1000"},
      {"dword 0xFFFFFFFF, unsigned", kRegDword, Dword(0xFFFFFFFFu), "4294967295"},
      {"string", kRegSz, std::string("1\0", 2), "1"},
      {"empty string", kRegSz, std::string(1, '\0'), ""},
      {"254 characters, 255 bytes", kRegSz, std::string(254, 's') + '\0', std::string(254, 's')},
      {"255 characters, too long", kRegSz, std::string(255, 's') + '\0', ""},
      {"binary", kRegBinary, "\x01\x02\x03", "\x01\x02"},
      {"expandable, not expanded", kRegExpandSz, std::string("%HOME%\\x\0", 9), "%HOME%\\x"},
      {"no bytes", kRegBinary, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(store, kHkeyCurrentUser, kDesktop, "ScreenSaveUsePassword", c.type, c.bytes);
    EXPECT_EQ(queries.ReadRegistryText(kCurrentUser, kDesktop, "ScreenSaveUsePassword"),
              c.expected);
    // Must hold for the too-long value as well, where no text comes back.
    EXPECT_EQ(registry.OpenHandles, 0);
  }
}

TEST_F(ReadRegistryText, MissingKeyOrValueGivesEmptyText) {
  StoreText(store, kHkeyCurrentUser, kDesktop, "Other", "1");
  EXPECT_EQ(queries.ReadRegistryText(kCurrentUser, kDesktop, "ScreenSaveUsePassword"), "");
  EXPECT_EQ(queries.ReadRegistryText(kCurrentUser, "Control Panel\\Missing", "Other"), "");
  EXPECT_EQ(registry.OpenHandles, 0);
}

TEST_F(ReadRegistryText, OnlyTheSevenPredefinedRootsReachTheRegistry) {
  StoreText(store, kHkeyCurrentUser, kDesktop, "ScreenSaveUsePassword", "1");
  // An open key's handle is no root either.
  RegKey open = 0;
  ASSERT_EQ(store.RegOpenKeyA(kHkeyCurrentUser, kDesktop.c_str(), &open), kRegSuccess);

  const std::int64_t refused[] = {0, 1, 0x7FFFFFFF, -1, 0x80000007, 0xC0000000, open};
  for (const std::int64_t root : refused) {
    SCOPED_TRACE(root);
    // Empty text would also come from a missing key, so only a count of zero proves the root was
    // refused beforehand.
    registry.Calls = 0;
    EXPECT_EQ(queries.ReadRegistryText(static_cast<std::int32_t>(root), kDesktop,
                                       "ScreenSaveUsePassword"),
              "");
    EXPECT_EQ(registry.Calls, 0);
  }
  for (RegKey root = kHkeyClassesRoot; root <= kHkeyDynData; ++root) {
    SCOPED_TRACE(root);
    registry.Calls = 0;
    const std::string text = queries.ReadRegistryText(static_cast<std::int32_t>(root), kDesktop,
                                                      "ScreenSaveUsePassword");
    EXPECT_GT(registry.Calls, 0);
    EXPECT_EQ(text, root == kHkeyCurrentUser ? "1" : "");  // only the user's hive holds it
  }
  store.RegCloseKey(open);
}

// The failing query runs first, so the 0 is the value held before any query succeeded.
TEST_F(ReadRegistryText, AFailedVersionQueryLeavesThePlatformAsItWas) {
  version.Fail = true;
  queries.QueryPlatform();
  EXPECT_EQ(queries.PlatformId(), 0);
  version.Fail = false;
  version.Platform = 1;
  queries.QueryPlatform();
  EXPECT_EQ(queries.PlatformId(), 1);
}

}  // namespace
}  // namespace halvick::test
