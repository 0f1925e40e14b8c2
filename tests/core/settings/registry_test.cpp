/*
 * Exercises cRegistry, which works on whatever address was last set through ClassKey, SectionKey
 * and ValueKey. Seeding and checking use `store` directly, while the object mostly goes through
 * `registry`, whose hooks can fail a call and whose handle count shows keys left open. The
 * outcomes differ by operation: a failed write raises error 26001, a failed delete returns false,
 * and reading or listing what is not there gives the default or an empty result.
 */
#include "settings/registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "registry_test_support.h"
#include "base/runtime_error.h"

namespace halvick::test {
namespace {

const std::string kKey = "Software\\Halvick\\MazeScreenSaver";
// HKEY_CURRENT_USER is 0x80000001, which as a signed 32-bit number is -2147483647. That is why the
// error texts show a negative key.
constexpr auto kCurrentUser = static_cast<std::int32_t>(kHkeyCurrentUser);

class RegistryClass : public RegistryTest {
 protected:
  // Builds a new object for each call. The empty default name suits calls that concern the whole
  // key; tests that handle several values change ValueKey on the object they got.
  cRegistry Addressed(const std::string& section = kKey, const std::string& name = "") {
    cRegistry reg(registry, messages);
    reg.ClassKey(kCurrentUser);
    reg.SectionKey(section);
    reg.ValueKey(name);
    return reg;
  }
};

TEST_F(RegistryClass, CreateKeyMakesEveryLevelAndKeepsAnExistingKeysValues) {
  cRegistry reg = Addressed();
  EXPECT_FALSE(reg.KeyExists());
  EXPECT_TRUE(reg.CreateKey());
  EXPECT_TRUE(reg.KeyExists());
  EXPECT_TRUE(Addressed("Software\\Halvick").KeyExists());

  StoreText(store, kHkeyCurrentUser, kKey, "WallColor", "5");
  // Creating a key that exists succeeds and must not empty it.
  EXPECT_TRUE(reg.CreateKey());
  EXPECT_EQ(ReadValues(store, kHkeyCurrentUser, kKey),
            (std::vector<RawValue>{{"WallColor", kRegSz, std::string("5\0", 2)}}));
  EXPECT_EQ(registry.OpenHandles, 0);
}

// No key exists at first, so the first value set has to create it.
TEST_F(RegistryClass, ValueSetStoresStringValuesAndCreatesTheKey) {
  cRegistry reg = Addressed(kKey, "WallColor");
  reg.value("6316128");
  reg.ValueKey("Empty");
  // An empty text is stored as a single zero byte, not as a value without data, and does not
  // delete the value.
  reg.value("");
  reg.ValueKey("WallColor");
  reg.value("128");  // written again: keeps its place
  EXPECT_EQ(ReadValues(store, kHkeyCurrentUser, kKey),
            InEnumerationOrder(std::vector<RawValue>{{"WallColor", kRegSz, std::string("128\0", 4)},
                                                     {"Empty", kRegSz, std::string(1, '\0')}}));
  EXPECT_TRUE(messages.Shown.empty());
  EXPECT_EQ(registry.OpenHandles, 0);
}

TEST_F(RegistryClass, ValueGetMatchesTheNameExactlyAndFallsBackToDefault) {
  StoreText(store, kHkeyCurrentUser, kKey, "Short", "abc");
  StoreText(store, kHkeyCurrentUser, kKey, std::string(300, 'n'), std::string(5000, 'd'));
  // Stored without a terminating zero, to show that reading drops the last byte unconditionally:
  // "xyz" comes back as "xy".
  Store(store, kHkeyCurrentUser, kKey, "Bytes", kRegBinary, "xyz");
  struct Case {
    std::string section, name, expected;
  };
  const Case cases[] = {
      {kKey, "Short", "abc"},
      {kKey, "short", "(default)"},  // letter case counts here
      {kKey, std::string(300, 'n'), std::string(5000, 'd')},
      {kKey, "Bytes", "xy"},  // the data less its last byte, whatever the type
      {kKey, "Missing", "(default)"},
      {"Software\\Missing", "Short", "(default)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + " / " + c.name.substr(0, 20));
    cRegistry reg = Addressed(c.section, c.name);
    // Returned when the name or the whole key is absent, so a caller cannot tell the two apart.
    reg.Default("(default)");
    EXPECT_EQ(reg.value(), c.expected);
  }
  EXPECT_EQ(registry.OpenHandles, 0);
}

TEST_F(RegistryClass, RefusedWriteRaises26001WithTheAddressAndText) {
  store.RefuseWrites(kKey);
  // Built on `store` itself, the object told to refuse writes, instead of on `registry`.
  cRegistry reg(store, messages);
  reg.ClassKey(kCurrentUser);
  reg.SectionKey(kKey);
  reg.ValueKey("WallColor");
  try {
    reg.value("6316128");
    FAIL() << "the write was not refused";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number, 26001);
    EXPECT_EQ(error.Source, "HalvickMaze.cRegistry");
    EXPECT_EQ(error.Description,
              "Failed to set registry value Key: '-2147483647',Section: "
              "'Software\\Halvick\\MazeScreenSaver',Key: 'WallColor' to value: '6316128'");
  }
  EXPECT_TRUE(messages.Shown.empty());  // a refusal is no fault: no box
}

TEST_F(RegistryClass, FaultInsideTheWriteShowsTheErrorBoxThenRaises26001) {
  struct Case {
    std::function<void()> fault;
    std::string box;
  };
  // Each exception type maps to its own number and text: bad_alloc to 7, out_of_range to 9, and a
  // RuntimeError keeps its own. A negative number puts its sign where the others have a space,
  // "#-5" against "# 7".
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, "ERROR # 7 : Out of memory\rPlease exit and try again."},
      {[] { throw RuntimeError(-5, "x", "Negative"); },
       "ERROR #-5 : Negative\rPlease exit and try again."},
      {[] { throw std::out_of_range("i"); },
       "ERROR # 9 : Subscript out of range\rPlease exit and try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // The recorder is shared by all cases, so boxes from the previous one must go before the exact
    // comparison.
    messages.Shown.clear();
    registry.OnSet = [&](const char*) -> std::optional<RegResult> {
      c.fault();
      return std::nullopt;
    };
    cRegistry reg = Addressed(kKey, "WallColor");
    try {
      reg.value("1");
      // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test at once.
      ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.Number, 26001);
    }
    EXPECT_EQ(messages.Shown, (std::vector<MessageBox>{{c.box, "Halvick Maze Screen Saver"}}));
    EXPECT_EQ(registry.OpenHandles, 0);  // the key is closed on the way out
  }
}

TEST_F(RegistryClass, EnumerateValuesReportsEveryValueWhateverItsLength) {
  // Too long for the first 255-byte buffers: names of 255 and 300 characters, data of 255,
  // 300 and 5000 bytes. Each one is followed by an ordinary value.
  const std::vector<RegistryValueEntry> stored = InEnumerationOrder<RegistryValueEntry>({
      {std::string(254, 'a'), std::string(254, 'x') + '\0'},
      {"After254", std::string("1\0", 2)},
      {std::string(255, 'b'), std::string("2\0", 2)},
      {std::string(300, 'c'), std::string(300, 'y') + '\0'},
      {"Path255", std::string(255, 'z') + '\0'},
      {"Path5000", std::string(5000, 'w') + '\0'},
      {"Last", std::string("3\0", 2)},
  });
  for (const auto& v : stored) Store(store, kHkeyCurrentUser, kKey, v.Name, kRegSz, v.Data);

  // The list and the count start with wrong contents, which must be replaced, not added to.
  std::vector<RegistryValueEntry> skeys = {{"stale", "stale"}};
  std::int16_t count = -1;
  Addressed().EnumerateValues(skeys, count);
  EXPECT_EQ(count, static_cast<std::int16_t>(stored.size()));
  ASSERT_EQ(skeys.size(), stored.size());
  for (std::size_t k = 0; k < stored.size(); ++k) {
    SCOPED_TRACE(stored[k].Name.substr(0, 20) + " length " + std::to_string(stored[k].Name.size()));
    EXPECT_EQ(skeys[k].Name, stored[k].Name);
    // Enumeration keeps the terminating zero in the data, unlike value(), which cuts the last
    // byte.
    EXPECT_EQ(skeys[k].Data, stored[k].Data);
  }
  EXPECT_EQ(registry.OpenHandles, 0);
}

// A missing key is no error: the old contents of the list are cleared and the count becomes 0.
TEST_F(RegistryClass, EnumerateOnAMissingKeyGivesNothing) {
  std::vector<RegistryValueEntry> skeys = {{"stale", "stale"}};
  std::int16_t count = 7;
  Addressed().EnumerateValues(skeys, count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(skeys.empty());

  std::vector<std::string> sections = {"stale"};
  Addressed().EnumerateSections(sections, count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(sections.empty());
}

TEST_F(RegistryClass, EnumerateSectionsListsTheSubkeysInOrder) {
  // Created below the open parent: Windows' ANSI calls take a path of at most 260 characters.
  const std::vector<std::string> names = {"First", std::string(254, 'k'), "Third"};
  RegKey parent = 0;
  ASSERT_EQ(store.RegCreateKeyA(kHkeyCurrentUser, "Software\\Halvick", &parent), kRegSuccess);
  for (const auto& name : names) {
    RegKey key = 0;
    ASSERT_EQ(store.RegCreateKeyA(parent, name.c_str(), &key), kRegSuccess) << name.size();
    store.RegCloseKey(key);
  }
  store.RegCloseKey(parent);
  std::vector<std::string> sections;
  std::int16_t count = 0;
  Addressed("Software\\Halvick").EnumerateSections(sections, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sections, names);
  EXPECT_EQ(registry.OpenHandles, 0);
}

TEST_F(RegistryClass, DeleteValueRemovesOnlyThatValue) {
  StoreText(store, kHkeyCurrentUser, kKey, "Image0", "a");
  StoreText(store, kHkeyCurrentUser, kKey, "Image1", "b");
  cRegistry reg = Addressed(kKey, "Image0");
  // Deletion succeeds when the value is gone afterwards, so a missing value or a missing key also
  // gives true. Only a refusal, as set up further down, gives false.
  EXPECT_TRUE(reg.DeleteValue());
  reg.ValueKey("Image7");  // not there: nothing changes
  EXPECT_TRUE(reg.DeleteValue());
  EXPECT_EQ(ReadValues(store, kHkeyCurrentUser, kKey),
            (std::vector<RawValue>{{"Image1", kRegSz, std::string("b\0", 2)}}));
  EXPECT_TRUE(Addressed("Software\\Missing", "Image1").DeleteValue());

  registry.OnDelete = [](const char*) -> std::optional<RegResult> { return kRegAccessDenied; };
  reg.ValueKey("Image1");
  EXPECT_FALSE(reg.DeleteValue());
  EXPECT_EQ(registry.OpenHandles, 0);
}

}  // namespace
}  // namespace halvick::test
