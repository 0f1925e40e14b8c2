/*
 * Tests a registry store kept in a text file through its calls on key handles, and the default
 * path of that file. Where a change has to last, a second RegistryFile on the same path reads it
 * back, so the answer comes from the file and not from the memory of the object that wrote it.
 * This works while the first object is still alive, because a change outside a group is in the
 * file when its call returns. Other tests pin down result codes, size rules and the exact bytes of
 * a save.
 */
#include "services/regfile/registry_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "regfile_fixture.h"

namespace halvick::test {
namespace {

using regfile::RegistryFile;

// Taken relative to a root. Backslashes part the levels, and creating the path makes the missing
// parents too.
constexpr const char* kSaverKey = "Software\\Halvick\\MazeScreenSaver";

// The base class gives each test a fresh folder, so registry_ starts on a file that does not exist
// yet and no test sees the keys of another.
class RegistryFileTest : public RegFileTest {
 protected:
  // Reports a failure but lets the test go on, since a function that returns a value cannot use
  // the ASSERT macros. Tests that need the key check it against 0 or let the next call fail.
  RegKey Create(RegistryApi& registry, const char* path) {
    RegKey key = 0;
    EXPECT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, path, &key), kRegSuccess) << path;
    return key;
  }

  // Names of the values of key in enumeration order.
  std::vector<std::string> ValueNames(RegistryApi& registry, RegKey key) {
    std::vector<std::string> names;
    // The end is known only from kRegNoMoreItems. Another error also has to leave the loop, or it
    // would come back for every index without end.
    for (std::uint32_t i = 0;; ++i) {
      // Room for 255 characters and the NUL. A longer value name, which the store accepts, would
      // end the list with a failed expectation.
      char name[256];
      // Goes in as the room, NUL included, and comes out as the length without it. It is set anew
      // in each round, or a short name would shrink the room for the next one.
      std::uint32_t nameSize = sizeof name;
      RegResult r =
          registry.RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
      if (r == kRegNoMoreItems) break;
      EXPECT_EQ(r, kRegSuccess);
      if (r != kRegSuccess) break;
      names.emplace_back(name, nameSize);
    }
    return names;
  }

  // RegEnumKeyA takes the room by value and reports no length, so the name is read up to its NUL.
  std::vector<std::string> SubkeyNames(RegistryApi& registry, RegKey key) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0;; ++i) {
      char name[256];
      RegResult r = registry.RegEnumKeyA(key, i, name, sizeof name);
      if (r == kRegNoMoreItems) break;
      EXPECT_EQ(r, kRegSuccess);
      if (r != kRegSuccess) break;
      names.emplace_back(name);
    }
    return names;
  }

  // Built after the base class and destroyed before it, so the folder exists for the whole life of
  // the store.
  RegistryFile registry_{file()};
};

TEST_F(RegistryFileTest, EveryTypeRoundTripsThroughTheFile) {
  struct Case {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
  };
  std::vector<std::uint8_t> longBinary(1000);
  for (std::size_t i = 0; i < longBinary.size(); ++i) {
    // Keeps the low byte of the product. As 7 is odd, any 256 bytes in a row hold every byte value
    // once.
    longBinary[i] = static_cast<std::uint8_t>(i * 7);
  }
  // Many rows do not fit the plain forms of the file. A quoted text always comes back with one
  // closing NUL, so NoNul and NoData would each grow by a byte, and dword digits always give four
  // bytes, so ShortDword would grow from two to four. Each row has to come back with its exact
  // type and bytes. The row without a name is the default value.
  const std::vector<Case> cases = {
      {"Text", kRegSz, SzBytes("C:\\Pictures\\a \"quoted\" name.bmp")},
      {"Empty", kRegSz, SzBytes("")},
      {"", kRegSz, SzBytes("the default value")},
      {"NoNul", kRegSz, Bytes("abc")},
      {"Lines", kRegSz, SzBytes("one\r\ntwo\nthree")},
      {"InnerNul", kRegSz, {'a', 0, 'b', 0}},
      {"NoData", kRegSz, {}},
      {"Expand", kRegExpandSz, SzBytes("%HOME%\\x")},
      {"Multi", kRegMultiSz, {'a', 0, 'b', 0, 0}},
      {"Dword", kRegDword, {0x0a, 0, 0, 0x80}},
      {"ShortDword", kRegDword, {1, 2}},
      {"Binary", kRegBinary, longBinary},
      {"EmptyBinary", kRegBinary, {}},
      {"None", kRegNone, {0xff}},
      {"Odd type", 0x12345678u, {1, 2, 3}},
      {"High bytes \xe9\xff", kRegSz, SzBytes("\xe4\xf6\xfc \x01\x7f")},
  };
  RegKey key = Create(registry_, kSaverKey);
  for (const Case& c : cases) {
    ASSERT_EQ(SetValue(registry_, key, c.name, c.type, c.data), kRegSuccess) << c.name;
  }
  ASSERT_EQ(registry_.RegCloseKey(key), kRegSuccess);

  RegistryFile reloaded(file());
  ASSERT_EQ(reloaded.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegSuccess);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case has type 99, so a call that succeeds without setting the type is caught.
    std::uint32_t type = 99;
    std::vector<std::uint8_t> data;
    ASSERT_EQ(GetValue(reloaded, key, c.name, type, data), kRegSuccess);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
  }
  std::vector<std::string> expectedOrder;
  for (const Case& c : cases) expectedOrder.push_back(c.name);
  EXPECT_EQ(ValueNames(reloaded, key), expectedOrder);
}

TEST_F(RegistryFileTest, NamesIgnoreLetterCaseAndKeepTheirCase) {
  RegKey key = Create(registry_, "Software\\Halvick");
  ASSERT_EQ(SetValue(registry_, key, "WallColor", kRegSz, SzBytes("1")), kRegSuccess);
  ASSERT_EQ(SetValue(registry_, key, "Other", kRegSz, SzBytes("2")), kRegSuccess);
  // Written again under another case: same value, same place, first spelling kept.
  ASSERT_EQ(SetValue(registry_, key, "WALLCOLOR", kRegDword, {5, 0, 0, 0}), kRegSuccess);

  RegistryFile reloaded(file());
  RegKey again = 0;
  // Opened in a different case than it was created in, and from the file, where only the first
  // spelling is kept.
  ASSERT_EQ(reloaded.RegOpenKeyA(kHkeyCurrentUser, "SOFTWARE\\halvick", &again), kRegSuccess);
  EXPECT_EQ(ValueNames(reloaded, again), (std::vector<std::string>{"WallColor", "Other"}));
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  ASSERT_EQ(GetValue(reloaded, again, "wallcolor", type, data), kRegSuccess);
  // Type and data are those of the last write, while name and place stay those of the first.
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{5, 0, 0, 0}));

  // A key created again under another case keeps its first spelling.
  RegKey created = Create(reloaded, "software\\HALVICK\\Sub");
  EXPECT_NE(created, 0u);
  // Still one key: the path in other letters led to the existing Software and Halvick and added
  // only Sub.
  EXPECT_EQ(SubkeyNames(reloaded, kHkeyCurrentUser), (std::vector<std::string>{"Software"}));
  RegKey software = 0;
  ASSERT_EQ(reloaded.RegOpenKeyA(kHkeyCurrentUser, "software", &software), kRegSuccess);
  EXPECT_EQ(SubkeyNames(reloaded, software), (std::vector<std::string>{"Halvick"}));
}

TEST_F(RegistryFileTest, ValuesEnumerateInCreationOrderAndDeleteRemovesThem) {
  RegKey key = Create(registry_, kSaverKey);
  // Neither sorted nor in one case, so an enumeration by name would give another order than the
  // one expected below.
  for (const char* name : {"Zeta", "alpha", "Image0", "Mid"}) {
    ASSERT_EQ(SetValue(registry_, key, name, kRegSz, SzBytes(name)), kRegSuccess);
  }
  ASSERT_EQ(SetValue(registry_, key, "alpha", kRegSz, SzBytes("rewritten")), kRegSuccess);
  EXPECT_EQ(ValueNames(registry_, key),
            (std::vector<std::string>{"Zeta", "alpha", "Image0", "Mid"}));

  EXPECT_EQ(registry_.RegDeleteValueA(key, "IMAGE0"), kRegSuccess);
  EXPECT_EQ(registry_.RegDeleteValueA(key, "Image0"), kRegFileNotFound);
  // A null name means the default value, which was never set here.
  EXPECT_EQ(registry_.RegDeleteValueA(key, nullptr), kRegFileNotFound);
  // A deleted value loses its place. Set again, Image0 comes after Mid, unlike alpha, which was
  // only rewritten.
  ASSERT_EQ(SetValue(registry_, key, "Image0", kRegSz, SzBytes("back")), kRegSuccess);

  RegistryFile reloaded(file());
  RegKey again = 0;
  ASSERT_EQ(reloaded.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &again), kRegSuccess);
  EXPECT_EQ(ValueNames(reloaded, again),
            (std::vector<std::string>{"Zeta", "alpha", "Mid", "Image0"}));
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  ASSERT_EQ(GetValue(reloaded, again, "Alpha", type, data), kRegSuccess);
  EXPECT_EQ(data, SzBytes("rewritten"));
}

TEST_F(RegistryFileTest, KeysAndEmptyKeysSurviveAReloadInCreationOrder) {
  RegKey key = Create(registry_, "B\\Inner\\Deep");
  ASSERT_EQ(registry_.RegCloseKey(key), kRegSuccess);
  key = Create(registry_, "A");
  ASSERT_EQ(registry_.RegCloseKey(key), kRegSuccess);
  // Made after A, so the keys below B do not stand together in the order of creation. The reload
  // must still list Another as the second child of B, and B before A.
  key = Create(registry_, "B\\Another");
  ASSERT_EQ(registry_.RegCloseKey(key), kRegSuccess);

  RegistryFile reloaded(file());
  EXPECT_EQ(SubkeyNames(reloaded, kHkeyCurrentUser), (std::vector<std::string>{"B", "A"}));
  RegKey b = 0;
  ASSERT_EQ(reloaded.RegOpenKeyA(kHkeyCurrentUser, "B", &b), kRegSuccess);
  EXPECT_EQ(SubkeyNames(reloaded, b), (std::vector<std::string>{"Inner", "Another"}));
  RegKey deep = 0;
  // The path is relative to the open key b, not to the root, and letter case is ignored at each
  // level.
  EXPECT_EQ(reloaded.RegOpenKeyA(b, "inner\\deep", &deep), kRegSuccess);
  EXPECT_EQ(ValueNames(reloaded, deep), std::vector<std::string>{});
  EXPECT_EQ(reloaded.RegOpenKeyA(b, "Missing", &deep), kRegFileNotFound);
  // A failed open clears the handle it was given, here the valid one from the open before.
  EXPECT_EQ(deep, 0u);

  // Enumeration continues from its last answer; asked in any order, it answers the same.
  struct Ask {
    RegKey parent;
    std::uint32_t index;
    const char* name;  // null: kRegNoMoreItems
  };
  // The questions go back and forth between two parents, step backwards, and go on after an answer
  // past the end. A remembered position must not leak from one parent to the other or survive a
  // step back.
  const Ask asks[] = {{b, 1, "Another"},
                      {b, 0, "Inner"},
                      {kHkeyCurrentUser, 1, "A"},
                      {b, 1, "Another"},
                      {b, 2, nullptr},
                      {kHkeyCurrentUser, 0, "B"},
                      {kHkeyCurrentUser, 2, nullptr},
                      {b, 0, "Inner"}};
  for (const Ask& ask : asks) {
    SCOPED_TRACE(std::to_string(ask.parent) + " #" + std::to_string(ask.index));
    char name[16] = {};
    RegResult result = reloaded.RegEnumKeyA(ask.parent, ask.index, name, sizeof name);
    if (ask.name == nullptr) {
      EXPECT_EQ(result, kRegNoMoreItems);
    } else {
      EXPECT_EQ(result, kRegSuccess);
      EXPECT_STREQ(name, ask.name);
    }
  }
}

TEST_F(RegistryFileTest, QuerySizesFollowTheSystemRules) {
  RegKey key = Create(registry_, kSaverKey);
  ASSERT_EQ(SetValue(registry_, key, "Text", kRegSz, SzBytes("hello")), kRegSuccess);

  // Sizes only.
  std::uint32_t type = 0;
  // Without a buffer a size of 0 is no error: the call succeeds and reports the need, 6 for the
  // five letters and the NUL.
  std::uint32_t size = 0;
  EXPECT_EQ(registry_.RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), kRegSuccess);
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, 6u);
  // Too small: the need is reported, the buffer left alone.
  std::uint8_t buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // One byte short of the need.
  size = 5;
  EXPECT_EQ(registry_.RegQueryValueExA(key, "Text", nullptr, &type, buffer, &size), kRegMoreData);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(buffer[0], 'x');
  // Large enough: the size becomes the data's.
  size = sizeof buffer;
  EXPECT_EQ(registry_.RegQueryValueExA(key, "Text", nullptr, nullptr, buffer, &size), kRegSuccess);
  EXPECT_EQ(size, 6u);
  // Six bytes, so the closing NUL is compared too.
  EXPECT_EQ(std::memcmp(buffer, "hello", 6), 0);
  // Missing values and bad arguments.
  EXPECT_EQ(registry_.RegQueryValueExA(key, "Nope", nullptr, &type, nullptr, &size),
            kRegFileNotFound);
  // The default value is missing like any other value until it is set.
  EXPECT_EQ(registry_.RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size),
            kRegFileNotFound);
  std::uint32_t reserved = 0;
  // The reserved pointer must be null, even when it points to 0.
  EXPECT_EQ(registry_.RegQueryValueExA(key, "Text", &reserved, &type, nullptr, &size),
            kRegInvalidParameter);
  // A buffer without a size is refused, as nothing says how much may be written to it.
  EXPECT_EQ(registry_.RegQueryValueExA(key, "Text", nullptr, &type, buffer, nullptr),
            kRegInvalidParameter);
}

TEST_F(RegistryFileTest, EnumerationSizesFollowTheSystemRules) {
  RegKey key = Create(registry_, kSaverKey);
  ASSERT_EQ(SetValue(registry_, key, "Name", kRegSz, SzBytes("0123456789")), kRegSuccess);

  // The sizes go in as room and are compared after the call. For the name, room counts the NUL but
  // the answer does not: Name needs 5 and reports 4. For the data both count it: ten digits and
  // the NUL make 11.
  struct Case {
    std::uint32_t nameSize;
    std::uint32_t dataSize;
    RegResult result;
    std::uint32_t nameSizeOut;
    std::uint32_t dataSizeOut;
  };
  const Case cases[] = {
      {5, 11, kRegSuccess, 4, 11},   // both fit exactly
      {4, 11, kRegMoreData, 4, 11},  // name without room for its NUL: nothing changes
      {5, 10, kRegMoreData, 4, 11},  // data short by one: the need is reported
      {255, 255, kRegSuccess, 4, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "nameSize " << c.nameSize << " dataSize " << c.dataSize);
    char name[256] = {};
    std::uint8_t data[256] = {};
    std::uint32_t nameSize = c.nameSize;
    std::uint32_t dataSize = c.dataSize;
    std::uint32_t type = 0;
    EXPECT_EQ(registry_.RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, data, &dataSize),
              c.result);
    EXPECT_EQ(nameSize, c.nameSizeOut);
    EXPECT_EQ(dataSize, c.dataSizeOut);
    // After kRegMoreData only the sizes are checked, not what the buffers hold.
    if (c.result == kRegSuccess) {
      EXPECT_STREQ(name, "Name");
      EXPECT_EQ(type, kRegSz);
      EXPECT_STREQ(reinterpret_cast<char*>(data), "0123456789");
    }
  }
  // Data size without a buffer; then past the end.
  char name[16];
  std::uint32_t nameSize = sizeof name;
  std::uint32_t dataSize = 0;
  // As with a query, a data size without a buffer succeeds and reports the need.
  EXPECT_EQ(registry_.RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, &dataSize),
            kRegSuccess);
  EXPECT_EQ(dataSize, 11u);
  nameSize = sizeof name;
  // The key has a single value, so index 1 is already past the end.
  EXPECT_EQ(registry_.RegEnumValueA(key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            kRegNoMoreItems);

  // Subkey names: NUL included in the size.
  RegKey sub = Create(registry_, "Software\\Halvick\\MazeScreenSaver\\Abcd");
  EXPECT_NE(sub, 0u);
  char keyName[8];
  // Abcd needs five bytes with its NUL, so four are too few and five are just enough.
  EXPECT_EQ(registry_.RegEnumKeyA(key, 0, keyName, 4), kRegMoreData);
  EXPECT_EQ(registry_.RegEnumKeyA(key, 0, keyName, 5), kRegSuccess);
  EXPECT_STREQ(keyName, "Abcd");
  EXPECT_EQ(registry_.RegEnumKeyA(key, 1, keyName, sizeof keyName), kRegNoMoreItems);
}

TEST_F(RegistryFileTest, HandlesAreSmallDistinctAndClosable) {
  RegKey a = Create(registry_, "A");
  RegKey b = 0;
  ASSERT_EQ(registry_.RegOpenKeyA(kHkeyCurrentUser, "A", &b), kRegSuccess);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  // Opened keys are numbered below the first root, and 0 is never given out. So a handle cannot be
  // mistaken for a root, and 0 can stand for no key.
  EXPECT_LT(a, kHkeyClassesRoot);
  EXPECT_LT(b, kHkeyClassesRoot);

  // Null or empty sub-key: a root opens as itself, a key as a new handle to the same key.
  RegKey same = 0;
  EXPECT_EQ(registry_.RegOpenKeyA(kHkeyCurrentUser, nullptr, &same), kRegSuccess);
  EXPECT_EQ(same, kHkeyCurrentUser);
  EXPECT_EQ(registry_.RegOpenKeyA(a, "", &same), kRegSuccess);
  EXPECT_NE(same, a);
  ASSERT_EQ(SetValue(registry_, same, "V", kRegSz, SzBytes("x")), kRegSuccess);
  // Set through one handle and seen through the other: both lead to the same key, not to copies of
  // it.
  EXPECT_EQ(ValueNames(registry_, a), std::vector<std::string>{"V"});
  EXPECT_EQ(registry_.RegCloseKey(same), kRegSuccess);

  // A root can be closed without having been opened, also one that holds no keys. An opened key
  // closes once, and its handle is invalid from then on.
  EXPECT_EQ(registry_.RegCloseKey(kHkeyCurrentUser), kRegSuccess);
  EXPECT_EQ(registry_.RegCloseKey(kHkeyLocalMachine), kRegSuccess);
  EXPECT_EQ(registry_.RegCloseKey(a), kRegSuccess);
  EXPECT_EQ(registry_.RegCloseKey(a), kRegInvalidHandle);
  EXPECT_EQ(ValueNames(registry_, b), std::vector<std::string>{"V"});  // b still open

  // Handles that are neither a root nor open.
  for (RegKey bad : {RegKey{0}, a, RegKey{12345}, RegKey{0x80000007u}, RegKey{0xffffffffu}}) {
    // The handle a is in the list because it was closed above, and no key has been opened since.
    SCOPED_TRACE(bad);
    RegKey out = 0;
    std::uint32_t size = 0;
    char name[8];
    std::uint32_t nameSize = sizeof name;
    // Every call must answer kRegInvalidHandle before it looks at names or data, the changing
    // calls as well as the reading ones.
    EXPECT_EQ(registry_.RegOpenKeyA(bad, "A", &out), kRegInvalidHandle);
    EXPECT_EQ(registry_.RegCreateKeyA(bad, "A", &out), kRegInvalidHandle);
    EXPECT_EQ(registry_.RegQueryValueExA(bad, "V", nullptr, nullptr, nullptr, &size),
              kRegInvalidHandle);
    EXPECT_EQ(SetValue(registry_, bad, "V", kRegSz, SzBytes("x")), kRegInvalidHandle);
    EXPECT_EQ(registry_.RegEnumValueA(bad, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              kRegInvalidHandle);
    EXPECT_EQ(registry_.RegEnumKeyA(bad, 0, name, sizeof name), kRegInvalidHandle);
    EXPECT_EQ(registry_.RegDeleteValueA(bad, "V"), kRegInvalidHandle);
    EXPECT_EQ(registry_.RegCloseKey(bad), kRegInvalidHandle);
  }
}

TEST_F(RegistryFileTest, OtherRootsAreEmptyAndRefuseChanges) {
  // The roots are consecutive numbers, so the loop passes through all of them. The current user is
  // left out because it is the one root that holds data.
  for (RegKey root = kHkeyClassesRoot; root <= kHkeyDynData; ++root) {
    if (root == kHkeyCurrentUser) continue;
    SCOPED_TRACE(root);
    RegKey out = 1;
    EXPECT_EQ(registry_.RegOpenKeyA(root, "Software", &out), kRegFileNotFound);
    // Creating is denied, while opening the same path just above only finds nothing: these roots
    // read as empty instead of failing.
    EXPECT_EQ(registry_.RegCreateKeyA(root, "Software", &out), kRegAccessDenied);
    EXPECT_EQ(registry_.RegOpenKeyA(root, nullptr, &out), kRegSuccess);
    EXPECT_EQ(out, root);
    EXPECT_EQ(SetValue(registry_, root, "V", kRegSz, SzBytes("x")), kRegAccessDenied);
    std::uint32_t size = 0;
    EXPECT_EQ(registry_.RegQueryValueExA(root, "V", nullptr, nullptr, nullptr, &size),
              kRegFileNotFound);
    char name[8];
    std::uint32_t nameSize = sizeof name;
    EXPECT_EQ(registry_.RegEnumValueA(root, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              kRegNoMoreItems);
    EXPECT_EQ(registry_.RegEnumKeyA(root, 0, name, sizeof name), kRegNoMoreItems);
    // There is no value to delete, so the answer is that it was not found, not that access is
    // denied.
    EXPECT_EQ(registry_.RegDeleteValueA(root, "V"), kRegFileNotFound);
  }
  // Neither the reads nor the refused changes may leave a trace on disk, not even the folder of
  // the file.
  EXPECT_FALSE(std::filesystem::exists(file().parent_path()));
}

TEST_F(RegistryFileTest, SubKeyPathsAreCheckedLikeTheSystemDoes) {
  RegKey key = Create(registry_, "A\\B");
  ASSERT_EQ(registry_.RegCloseKey(key), kRegSuccess);
  struct Case {
    const char* path;
    RegResult result;
  };
  // One character over the limit for a level. The name of 255 below is the longest that is
  // accepted.
  const std::string longLevel(256, 'x');
  std::string deepest = "D";
  // Starts at 1 because the first D is already there, which makes 512 levels, the most a path may
  // have.
  for (int i = 1; i < 512; ++i) deepest += "\\D";
  const std::string tooDeep = deepest + "\\D";
  const std::string longestLevel(255, 'x');
  // A bad path gets its own error from both calls. An open does not answer kRegFileNotFound for
  // it, so the form is judged before the key is looked for. A\B exists already, which is why
  // opening it succeeds.
  const Case cases[] = {
      {"A\\B", kRegSuccess},          {"A\\B\\", kRegSuccess},  // one trailing backslash is ignored
      {"\\A", kRegBadPathname},       {"A\\\\B", kRegBadPathname},
      {"A\\B\\\\", kRegBadPathname},  {"\\", kRegBadPathname},
      {"A\nB", kRegInvalidParameter}, {longLevel.c_str(), kRegInvalidParameter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RegKey out = 0;
    EXPECT_EQ(registry_.RegOpenKeyA(kHkeyCurrentUser, c.path, &out), c.result);
    EXPECT_EQ(registry_.RegCreateKeyA(kHkeyCurrentUser, c.path, &out), c.result);
  }
  RegKey out = 0;
  EXPECT_EQ(registry_.RegCreateKeyA(kHkeyCurrentUser, deepest.c_str(), &out), kRegSuccess);
  // A new object has to parse the file to find this key, so the deepest path that can be created
  // can also be loaded again.
  EXPECT_EQ(RegistryFile(file()).RegOpenKeyA(kHkeyCurrentUser, deepest.c_str(), &out), kRegSuccess);
  // Leaves out on the key with the longest name; the value checks below use that handle.
  EXPECT_EQ(registry_.RegCreateKeyA(kHkeyCurrentUser, longestLevel.c_str(), &out), kRegSuccess);
  // The key exists, but there is nowhere to put its handle.
  EXPECT_EQ(registry_.RegOpenKeyA(kHkeyCurrentUser, "A", nullptr), kRegInvalidParameter);
  // Value names the file cannot hold.
  EXPECT_EQ(SetValue(registry_, out, "a\rb", kRegSz, SzBytes("x")), kRegInvalidParameter);
  // 16383 characters are the longest value name, so one more is refused and the next call with
  // exactly that many succeeds.
  EXPECT_EQ(SetValue(registry_, out, std::string(16384, 'n').c_str(), kRegSz, SzBytes("x")),
            kRegInvalidParameter);
  EXPECT_EQ(SetValue(registry_, out, std::string(16383, 'n').c_str(), kRegSz, SzBytes("x")),
            kRegSuccess);
  // The reserved argument must be 0. In the next call null data is refused because its size claims
  // three bytes.
  EXPECT_EQ(registry_.RegSetValueExA(out, "V", 1, kRegSz, nullptr, 0), kRegInvalidParameter);
  EXPECT_EQ(registry_.RegSetValueExA(out, "V", 0, kRegSz, nullptr, 3), kRegInvalidParameter);
}

TEST_F(RegistryFileTest, ASimpleSaveReadsLikeARegistryExport) {
  RegKey key = Create(registry_, kSaverKey);
  ASSERT_EQ(SetValue(registry_, key, "RandomColors", kRegSz, SzBytes("True")), kRegSuccess);
  ASSERT_EQ(SetValue(registry_, key, "Image0", kRegSz, SzBytes("C:\\My \"Pictures\"\\a.bmp")),
            kRegSuccess);
  // The null name sets the default value, which the file shows as the @ line.
  ASSERT_EQ(SetValue(registry_, key, nullptr, kRegSz, SzBytes("")), kRegSuccess);
  ASSERT_EQ(SetValue(registry_, key, "Count", kRegDword, {10, 0, 0, 0}), kRegSuccess);
  ASSERT_EQ(SetValue(registry_, key, "Blob", kRegBinary, {0, 1, 0xab}), kRegSuccess);
  ASSERT_EQ(SetValue(registry_, key, "Path", kRegExpandSz, SzBytes("%A%")), kRegSuccess);
  // Control Panel itself holds no value and its child comes next, so only the section of the child
  // is written.
  RegKey desktop = Create(registry_, "Control Panel\\Desktop");
  EXPECT_NE(desktop, 0u);

  // Compared byte for byte, with plain LF line ends. Backslashes and quotes inside a text are
  // escaped, and the dword bytes 0a 00 00 00 are written as the number 0000000a. Quoted text
  // stands for kRegSz alone, so the expandable text %A% is written as hex(2) with its bytes 25 41
  // 25 and the NUL. Values stand in the order they were set.
  EXPECT_EQ(ReadFileBytes(file()),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Halvick\\MazeScreenSaver]\n"
            "\"RandomColors\"=\"True\"\n"
            "\"Image0\"=\"C:\\\\My \\\"Pictures\\\"\\\\a.bmp\"\n"
            "@=\"\"\n"
            "\"Count\"=dword:0000000a\n"
            "\"Blob\"=hex:00,01,ab\n"
            "\"Path\"=hex(2):25,41,25,00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
            "\n");
}

// The store of a run in another program's window: the same rules as the file, kept in memory.
TEST_F(RegistryFileTest, AStoreInMemoryFollowsTheSameRules) {
  // The tag selects the constructor that takes no path.
  RegistryFile memory{RegistryFile::InMemory{}};
  RegKey missing = 0;
  EXPECT_EQ(memory.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &missing), kRegFileNotFound);
  RegKey key = Create(memory, kSaverKey);
  // Groups work here as well, so code that wraps its changes in one need not know which kind of
  // store it has.
  ASSERT_EQ(memory.BeginChanges(), kRegSuccess);
  for (const char* name : {"Zeta", "alpha", "Image0"}) {
    ASSERT_EQ(SetValue(memory, key, name, kRegSz, SzBytes(name)), kRegSuccess);
  }
  ASSERT_EQ(memory.EndChanges(), kRegSuccess);
  EXPECT_EQ(memory.RegDeleteValueA(key, "ZETA"), kRegSuccess);
  EXPECT_EQ(ValueNames(memory, key), (std::vector<std::string>{"alpha", "Image0"}));
  RegKey again = 0;
  ASSERT_EQ(memory.RegOpenKeyA(kHkeyCurrentUser, "software\\halvick", &again), kRegSuccess);
  EXPECT_EQ(SubkeyNames(memory, again), (std::vector<std::string>{"MazeScreenSaver"}));
  // The other roots refuse changes in memory too.
  EXPECT_EQ(memory.RegCreateKeyA(kHkeyLocalMachine, "Software", &again), kRegAccessDenied);
}

TEST(DefaultRegistryPath, FollowsTheConfigFolderOfTheUser) {
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    const char* expected;
  };
  // Only an absolute XDG_CONFIG_HOME counts. A relative or empty one is treated like an unset one,
  // and the path falls back to .config in the home folder.
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/halvick-maze/user.reg"},
      {"relative/cfg", "/home/u", "/home/u/.config/halvick-maze/user.reg"},
      {"", "/home/u", "/home/u/.config/halvick-maze/user.reg"},
      {nullptr, "/home/u", "/home/u/.config/halvick-maze/user.reg"},
  };
  // Copied into strings because the pointers from getenv may no longer hold the old text once
  // setenv has run.
  std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  // Kept apart from the text, since unset and empty both give an empty string but are restored
  // differently.
  bool hadXdg = std::getenv("XDG_CONFIG_HOME") != nullptr;
  std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg == nullptr ? "(unset)" : c.xdg);
    if (c.xdg == nullptr) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
    }
    ::setenv("HOME", c.home, 1);
    // An EXPECT, so that a failed case still reaches the lines that restore the environment.
    EXPECT_EQ(regfile::DefaultRegistryPath(), std::filesystem::path(c.expected));
  }
  // The environment belongs to the whole process, and tests that run later in it would otherwise
  // see the paths of the last case.
  if (hadXdg) {
    ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace halvick::test
