/*
 * Checks how the settings record is written to a registry key and read back from it. A test seeds
 * or inspects the key directly through `store`, runs the save or the load through `registry`, and
 * compares raw values, the loaded record and the boxes collected in `messages`. Hooks on
 * `registry` can watch a set or delete call, replace its result or throw from inside it, and its
 * count of open handles shows whether a key was left open. Expected lists mostly pass through
 * InEnumerationOrder, because stores differ in the order they list values. The tests that look at
 * the file and its lock are built only where the store is a file.
 */
#include "settings/persistence.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#endif

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "program_fixture.h"
#include "registry_test_support.h"
#include "base/runtime_error.h"
#include "settings_checks.h"

#ifndef _WIN32
#include "lock_probe.h"
#include "services/regfile/registry_file.h"
#endif

namespace halvick::test {
namespace {

const std::string kKey = "Software\\Halvick\\MazeScreenSaver";
const std::string kTitle = "Halvick Maze Screen Saver";

class Persistence : public ::testing::Test, public ProgramFixture {
 protected:
  // Loads the key into the program's own record. A repeated call replaces the picture list instead
  // of adding to it, and puts absent values back to their defaults.
  void Init() { program.InitSettings(); }
  const Settings& Loaded() { return program.SettingsRecord(); }
  // Creates the values in the order given, which matters to tests about pictures: where the store
  // lists values in creation order, this is the order the load meets them in.
  void StoreAll(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, text] : values) StoreText(store, kHkeyCurrentUser, kKey, name, text);
  }
  // Gives the raw values, type and terminating zero byte included, so tests that want the plain
  // text cut off the last byte.
  std::vector<RawValue> Stored() { return ReadValues(store, kHkeyCurrentUser, kKey); }
  // The file behind the store. Its lock is a separate file beside it, with ".lock" added to the
  // name.
  std::filesystem::path Path() const { return store.File(); }
};

// Everything checked after Init is first moved away from its reset state, by editing the record
// and running the engine through a whole carve. The checks would otherwise also pass if Init reset
// nothing.
TEST_F(Persistence, WithoutAKeyInitGivesTheDefaultsAndResetsTheRunState) {
  // A maze with a picture block, carved, and settings edited in memory.
  Settings& s = program.SettingsRecord();
  s.RandomColors = false;
  s.WallColor = 1;
  // Equal bounds leave one possible hall width, so the margin can be asserted below as an exact
  // number.
  s.MinHallWidth = s.MaxHallWidth = 10;
  s.ImageFiles[0] = "a.bmp";
  s.ImageCount = 1;
  window.Pictures["a.bmp"] = {20, 20};
  Maze& maze = program.Engine();
  maze.SetScreenPixels(400, 300);
  maze.LayoutMaze(window);
  maze.AllocateGrids();
  maze.PrepareGrid(window);
  maze.CarveMaze();
  // These three asserts are preconditions: a picture block was placed, the finished carve left its
  // stack at -1 and the margin is 5. Init must turn them into -1, 0 and 0, so each later check
  // sees a real change.
  ASSERT_GE(maze.Grid().ImageCol(), 0);
  ASSERT_EQ(maze.Grid().StackTop(), -1);
  ASSERT_EQ(maze.Layout().MarginX, 5);

  Init();
  ExpectSameSettings(Loaded(), Settings{});
  EXPECT_EQ(maze.Phase(), 1);
  EXPECT_EQ(maze.Grid().ImageCol(), -1);
  EXPECT_EQ(maze.Grid().ImageRow(), -1);
  EXPECT_EQ(maze.Grid().StackTop(), 0);
  EXPECT_EQ(maze.Grid().CarveX(), 0);
  EXPECT_EQ(maze.Layout().MarginX, 0);
  EXPECT_EQ(maze.Layout().ImageWidth, 0);
  EXPECT_FALSE(maze.Layout().MazeSkipped);
  EXPECT_EQ(random.RandomizeCalls(), 1);

  // Init creates the key even though it stores nothing in it: the key can now be opened, yet lists
  // no values. The handle comes from `store`, so the test has to close it itself.
  RegKey key = 0;
  ASSERT_EQ(store.RegOpenKeyA(kHkeyCurrentUser, kKey.c_str(), &key), kRegSuccess);
  store.RegCloseKey(key);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(registry.OpenHandles, 0);
}

// A save clears stale picture entries for the record's 102 slots, Image0 to Image101. Of the four
// seeded here, Image0, Image99 and Image101 go, and Image102 stays because no slot matches it.
TEST_F(Persistence, SavingTheDefaultsWritesEightStringValuesInOrder) {
  StoreAll({{"Image0", "a.bmp"},
            {"Image99", "b.bmp"},
            {"Image101", "stale.bmp"},
            {"Image102", "kept.bmp"}});
  EXPECT_TRUE(SaveSettings(Settings{}, registry, messages));
  // Image102 comes first because it was there before the save. The rest follow in the order they
  // are written, with SolutionDelay between the two hall widths.
  EXPECT_EQ(Stored(), InEnumerationOrder(std::vector<RawValue>{
                          {"Image102", kRegSz, Sz("kept.bmp")},  // beyond every slot
                          {"RandomColors", kRegSz, Sz("True")},
                          {"BackgroundColor", kRegSz, Sz("4194304")},
                          {"WallColor", kRegSz, Sz("6316128")},
                          {"AheadColor", kRegSz, Sz("24576")},
                          {"BacktrackColor", kRegSz, Sz("128")},
                          {"MinHallWidth", kRegSz, Sz("6")},
                          {"SolutionDelay", kRegSz, Sz("150")},
                          {"MaxHallWidth", kRegSz, Sz("30")},
                      }));
  EXPECT_TRUE(messages.Shown.empty());
  EXPECT_EQ(registry.OpenHandles, 0);
}

// Monitors, KeepColorsVisible and IdleMinutes are written only when they differ from the defaults.
// Returning to a default must therefore delete the stored value, or the next load would bring the
// old choice back.
TEST_F(Persistence, TheLaterSettingsAreStoredOnlyAwayFromTheirDefaults) {
  Settings s;
  s.Monitors = MonitorMode::kPrimary;
  s.KeepColorsVisible = false;
  s.IdleMinutes = 3;
  ASSERT_TRUE(SaveSettings(s, registry, messages));
  std::vector<RawValue> later;
  for (const RawValue& v : Stored()) {
    if (v.Name == "Monitors" || v.Name == "KeepColorsVisible" || v.Name == "IdleMinutes") {
      later.push_back(v);
    }
  }
  EXPECT_EQ(later, InEnumerationOrder(std::vector<RawValue>{
                       {"Monitors", kRegSz, Sz("Primary")},
                       {"KeepColorsVisible", kRegSz, Sz("False")},
                       {"IdleMinutes", kRegSz, Sz("3")},
                   }));
  Init();
  ExpectSameSettings(Loaded(), s);

  // Back at the defaults, the values go: absent means the default.
  ASSERT_TRUE(SaveSettings(Settings{}, registry, messages));
  // Eight is the number of values written whatever the settings are; with no pictures and the
  // three later settings deleted, nothing else may remain.
  EXPECT_EQ(Stored().size(), 8u);
  Init();
  ExpectSameSettings(Loaded(), Settings{});
}

// Saving five pictures and then three must remove Image3 and Image4, or the next load would list
// them again.
TEST_F(Persistence, AShorterListLeavesNoStaleEntries) {
  Settings s;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(AddImageFile(s, "/p/" + std::to_string(i) + ".bmp"));
  ASSERT_TRUE(SaveSettings(s, registry, messages));
  // Only the count is lowered. Slots 3 and 4 still hold their paths, so the save has to go by
  // ImageCount and not by which slots are filled.
  s.ImageCount = 3;
  ASSERT_TRUE(SaveSettings(s, registry, messages));

  std::vector<std::string> images;
  for (const RawValue& v : Stored()) {
    if (v.Name.starts_with("Image"))
      images.push_back(v.Name + "=" + v.Data.substr(0, v.Data.size() - 1));
  }
  EXPECT_EQ(images,
            (std::vector<std::string>{"Image0=/p/0.bmp", "Image1=/p/1.bmp", "Image2=/p/2.bmp"}));
}

// Uses the ends of the ranges: INT32_MIN for a colour, -32768 and 32767 for the hall widths. The
// minimum and maximum texts must convert back without being refused, and negative values must keep
// their sign.
TEST_F(Persistence, SavedSettingsLoadBack) {
  Settings s;
  s.RandomColors = false;
  s.BackgroundColor = -1;
  s.WallColor = 0xFFFFFF;
  s.AheadColor = 0;
  s.BacktrackColor = INT32_MIN;
  s.MinHallWidth = -32768;
  s.MaxHallWidth = 32767;
  s.SolutionDelay = -7;
  // An empty path is an entry like any other, not the end of the list.
  AddImageFile(s, "");
  AddImageFile(s, "C:\\Pictures\\My maze.bmp");
  ASSERT_TRUE(SaveSettings(s, registry, messages));
  Init();
  ExpectSameSettings(Loaded(), s);
  Init();  // a second start in the same run gives the same list, not a doubled one
  ExpectSameSettings(Loaded(), s);
}

// One load: the texts put in the key and the change they should make to a default record. A null
// `expect` means the stored texts must have no effect at all.
struct LoadCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> stored;
  std::function<void(Settings&)> expect;  // applied to the defaults
};

// Each case gets its own registry, platform and program, so a value from one case cannot reach the
// next.
TEST_F(Persistence, LoadReadsNamesExactlyAndConvertsTheTexts) {
  // Two kinds of failure are kept apart. RandomColors becomes false for whatever text is not
  // exactly "True", so "true" and "1" switch it off, while a number, or one of the later settings,
  // that does not convert leaves its default alone.
  const LoadCase cases[] = {
      {"True only in that spelling",
       {{"RandomColors", "False"}},
       [](Settings& s) { s.RandomColors = false; }},
      {"lower-case true", {{"RandomColors", "true"}}, [](Settings& s) { s.RandomColors = false; }},
      {"one", {{"RandomColors", "1"}}, [](Settings& s) { s.RandomColors = false; }},
      {"names compare with their case", {{"wallcolor", "1"}, {"MINHALLWIDTH", "9"}}, nullptr},
      {"Image prefix with anything after it",
       // (created in the order of their names, which is also Wine's enumeration order)
       {{"Image", ""}, {"Image007", "7.bmp"}, {"image1", "no.bmp"}, {"ImageX", "x.bmp"}},
       [](Settings& s) {
         // The name only has to begin with "Image" in that case; what follows is not used as an
         // index. "Image", "Image007" and "ImageX" fill slots 0, 1 and 2 as they are met, and
         // "image1" is passed over.
         s.ImageFiles[0] = "";
         s.ImageFiles[1] = "7.bmp";
         s.ImageFiles[2] = "x.bmp";
         s.ImageCount = 3;
       }},
      {"fractions round half to even",
       {{"MinHallWidth", "6.5"}, {"MaxHallWidth", "7.5"}, {"SolutionDelay", "2.5"}},
       [](Settings& s) {
         // A tie goes to the even neighbour: 6.5 gives 6, 7.5 gives 8 and 2.5 gives 2.
         s.MinHallWidth = 6;
         s.MaxHallWidth = 8;
         s.SolutionDelay = 2;
       }},
      {"bounds inverted stay so",
       {{"MinHallWidth", "20"}, {"MaxHallWidth", "10"}},
       [](Settings& s) {
         // The load neither swaps nor clamps the bounds, so code that uses the record can meet a
         // minimum of 20 with a maximum of 10.
         s.MinHallWidth = 20;
         s.MaxHallWidth = 10;
       }},
      {"any 32-bit colour",
       {{"BackgroundColor", "-1"}, {"WallColor", "2147483647"}, {"AheadColor", " 5 "}},
       [](Settings& s) {
         // The colours take the full signed 32-bit range, and blanks around a number are ignored.
         // One more than the 2147483647 used here, 2147483648, is refused in the next case.
         s.BackgroundColor = -1;
         s.WallColor = INT32_MAX;
         s.AheadColor = 5;
       }},
      {"texts that do not convert keep the defaults",
       {{"WallColor", "grey"},
        {"BackgroundColor", "2147483648"},
        {"MinHallWidth", "40000"},
        {"MaxHallWidth", ""},
        {"SolutionDelay", "1e3"},
        {"BacktrackColor", "&H80"}},
       nullptr},
      {"the delay is held as a 16-bit number", {{"SolutionDelay", "40000"}}, nullptr},
      {"the later settings in their own spellings",
       {{"Monitors", "Across"}, {"KeepColorsVisible", "False"}, {"IdleMinutes", "25"}},
       [](Settings& s) {
         s.Monitors = MonitorMode::kAcross;
         s.KeepColorsVisible = false;
         s.IdleMinutes = 25;
       }},
      {"the primary monitor", {{"Monitors", "Primary"}}, [](Settings& s) {
         s.Monitors = MonitorMode::kPrimary;
       }},
      {"later settings that do not convert keep the defaults",
       {{"Monitors", "primary"}, {"KeepColorsVisible", "0"}, {"IdleMinutes", "ten"}},
       nullptr},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestRegistry fresh;
    for (const auto& [name, text] : c.stored) StoreText(fresh, kHkeyCurrentUser, kKey, name, text);
    TestPlatform platform;
    Program other(platform.With(fresh));
    other.InitSettings();
    Settings want;
    // Calling an empty std::function throws, so the null cases must be skipped here.
    if (c.expect) c.expect(want);
    ExpectSameSettings(other.SettingsRecord(), want);
  }
}

// Names run down while paths run up: the first value created is Image100 with 0.bmp and the last
// is Image0 with 100.bmp. A load that sorted by number would start with 100.bmp; in creation order
// that one is the 101st and is dropped.
TEST_F(Persistence, AtMostOneHundredPicturesLoadInEnumerationOrder) {
  for (int i = 0; i < 101; ++i) {
    const std::string path = "/pictures/" + std::to_string(i) + ".bmp";
    StoreText(store, kHkeyCurrentUser, kKey, "Image" + std::to_string(100 - i), path);
  }
  // The first hundred as the store enumerates them: Image100 .. Image1 where it keeps the
  // order of creation.
  Settings want;
  for (const RawValue& v : Stored()) {
    // The expected list is built from the store's own listing, so the comparison holds whichever
    // order the store uses.
    if (want.ImageCount < 100) {
      ASSERT_TRUE(AddImageFile(want, v.Data.substr(0, v.Data.size() - 1)));
    }
  }
  // Fixed paths can be named only where the listing follows creation. These two checks also guard
  // against the expected list itself being built wrongly.
  if (kValuesInCreationOrder) {
    EXPECT_EQ(want.ImageFiles[0], "/pictures/0.bmp");
    EXPECT_EQ(want.ImageFiles[99], "/pictures/99.bmp");
  }
  Init();
  EXPECT_EQ(Loaded().ImageCount, 100);
  ExpectSameSettings(Loaded(), want);
}

// An ordinary value follows each long path. If a value too big for the first buffer ended or upset
// the enumeration, WallColor, MinHallWidth or RandomColors would keep its default and show it.
TEST_F(Persistence, LongPicturePathsDoNotHideTheValuesAfterThem) {
  // The three characters of "/p/" plus 297 make a path of 300, and plus 4997 below one of 5000.
  const std::string path300 = "/p/" + std::string(297, 'a');
  const std::string path5000 = "/p/" + std::string(4997, 'b');
  StoreAll({{"Image0", path300},
            {"WallColor", "1"},
            {"Image1", path5000},
            {"MinHallWidth", "8"},
            {"Image2", "short.bmp"},
            {"RandomColors", "False"}});
  Init();
  Settings want;
  want.WallColor = 1;
  want.MinHallWidth = 8;
  want.RandomColors = false;
  want.ImageFiles[0] = path300;
  want.ImageFiles[1] = path5000;
  want.ImageFiles[2] = "short.bmp";
  want.ImageCount = 3;
  ExpectSameSettings(Loaded(), want);
}

TEST_F(Persistence, TheListHoldsOneHundredPicturesAndSavesNoMore) {
  Settings s;
  for (int i = 0; i < Settings::kMaxImages; ++i) {
    ASSERT_TRUE(AddImageFile(s, std::to_string(i) + ".bmp"));
  }
  // A refused add must change nothing: the count stays at 100 and slot 100 stays empty.
  EXPECT_FALSE(AddImageFile(s, "extra.bmp"));
  EXPECT_EQ(s.ImageCount, 100);
  EXPECT_EQ(s.ImageFiles[100], "");

  // A count beyond the list (the record has two spare slots) still saves 100 entries.
  s.ImageFiles[100] = "spare100.bmp";
  s.ImageFiles[101] = "spare101.bmp";
  // This sets the count to 102, past the limit of 100 that AddImageFile keeps, so the save has to
  // apply the limit itself.
  s.ImageCount = Settings::kImageSlots;
  ASSERT_TRUE(SaveSettings(s, registry, messages));
  const auto stored = Stored();
  // Eight settings and one hundred pictures; the two spare slots must not be written.
  EXPECT_EQ(stored.size(), 8u + 100u);
  auto holds = [&stored](const std::string& name) {
    return std::any_of(stored.begin(), stored.end(),
                       [&name](const RawValue& v) { return v.Name == name; });
  };
  EXPECT_TRUE(holds("Image99"));
  EXPECT_FALSE(holds("Image100"));
  EXPECT_FALSE(holds("Image101"));
  Init();
  EXPECT_EQ(Loaded().ImageCount, 100);
  EXPECT_EQ(Loaded().ImageFiles[99], "99.bmp");
}

// RandomColors is the first value written, so refusing all writes gives exactly one box, about
// that value. The save does not go on to collect a box for each of the others.
TEST_F(Persistence, ARefusedSaveStopsAndShowsWhy) {
  store.RefuseWrites(kKey);
  EXPECT_FALSE(SaveSettings(Settings{}, store, messages));
  EXPECT_EQ(messages.Shown,
            (std::vector<MessageBox>{
                {"Failed to set registry value Key: '-2147483647',Section: "
                 "'Software\\Halvick\\MazeScreenSaver',Key: 'RandomColors' to value: 'True'",
                 kTitle}}));
}

// Values written before the failure stay: RandomColors, BackgroundColor and the changed WallColor
// are stored, and nothing from AheadColor on. Image4 is still there too, as the save stopped
// before clearing stale entries.
TEST_F(Persistence, ASaveStopsAtTheFirstFailureAndKeepsWhatWasWritten) {
  StoreAll({{"Image4", "stale.bmp"}});
  // A hook that returns a result makes the call end with it instead of writing; std::nullopt lets
  // the call go through as usual.
  registry.OnSet = [](const char* name) -> std::optional<RegResult> {
    if (std::string(name) == "AheadColor") return kRegWriteFault;
    return std::nullopt;
  };
  Settings s;
  s.WallColor = 77;
  EXPECT_FALSE(SaveSettings(s, registry, messages));
  EXPECT_EQ(Stored(),
            InEnumerationOrder(std::vector<RawValue>{{"Image4", kRegSz, Sz("stale.bmp")},
                                                     {"RandomColors", kRegSz, Sz("True")},
                                                     {"BackgroundColor", kRegSz, Sz("4194304")},
                                                     {"WallColor", kRegSz, Sz("77")}}));
  EXPECT_EQ(messages.Shown,
            (std::vector<MessageBox>{
                {"Failed to set registry value Key: '-2147483647',Section: "
                 "'Software\\Halvick\\MazeScreenSaver',Key: 'AheadColor' to value: '24576'",
                 kTitle}}));
  EXPECT_EQ(registry.OpenHandles, 0);
}

// An exception inside the write is reported twice: first a box for the fault itself, then the
// usual box for the value that was not set. SaveSettings still returns false instead of letting
// the exception out, and closes its key.
TEST_F(Persistence, AFaultInTheWriteShowsTheFaultBoxThenTheFailure) {
  registry.OnSet = [](const char*) -> std::optional<RegResult> { throw std::bad_alloc(); };
  EXPECT_FALSE(SaveSettings(Settings{}, registry, messages));
  EXPECT_EQ(messages.Shown,
            (std::vector<MessageBox>{
                {"ERROR # 7 : Out of memory\rPlease exit and try again.", kTitle},
                {"Failed to set registry value Key: '-2147483647',Section: "
                 "'Software\\Halvick\\MazeScreenSaver',Key: 'RandomColors' to value: 'True'",
                 kTitle}}));
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(registry.OpenHandles, 0);
}

// With one picture in the list, Image2 is stale and has to go. If it stayed, the next load would
// show a picture the user had removed, so a refused delete counts as a failed save.
TEST_F(Persistence, AStaleEntryThatCannotBeDeletedFailsTheSave) {
  StoreAll({{"Image2", "stale.bmp"}});
  registry.OnDelete = [](const char* name) -> std::optional<RegResult> {
    if (std::string(name) == "Image2") return kRegAccessDenied;
    return std::nullopt;
  };
  Settings s;
  AddImageFile(s, "a.bmp");
  EXPECT_FALSE(SaveSettings(s, registry, messages));
  EXPECT_EQ(messages.Shown,
            (std::vector<MessageBox>{{"Failed to delete registry value Key: '-2147483647',Section: "
                                      "'Software\\Halvick\\MazeScreenSaver',Key: 'Image2'",
                                      kTitle}}));
}

// The registry file's own guarantees for a save: one rewrite under its lock, a lock another
// program holds. Windows' registry has neither file nor lock to look at.
#ifndef _WIN32
// The whole save is one rewrite at its end: while its calls run, the file holds what it held
// before.
TEST_F(Persistence, ASaveIsWrittenInOneRewriteAtItsEnd) {
  // Image0 will be overwritten and Image7 deleted, so the save makes both kinds of call and both
  // hooks get to look at the file.
  StoreAll({{"Image0", "old.bmp"}, {"Image7", "stale.bmp"}});
  const std::string before = ReadFileBytes(Path());
  int callsSeeingAChange = 0;
  // Runs inside each set and delete and compares the file's bytes with those from before the save.
  // A write that reached the file early would be seen by the next call.
  auto check = [&](const char*) -> std::optional<RegResult> {
    if (ReadFileBytes(Path()) != before) ++callsSeeingAChange;
    return std::nullopt;
  };
  registry.OnSet = check;
  registry.OnDelete = check;
  Settings s;
  AddImageFile(s, "new.bmp");
  ASSERT_TRUE(SaveSettings(s, registry, messages));
  EXPECT_EQ(callsSeeingAChange, 0);
  EXPECT_EQ(registry.OpenGroups, 0);
  EXPECT_TRUE(LockIsFree(Path()));
  // A value written again keeps its place, so Image0 is still first, now with the new path.
  EXPECT_EQ(Stored().front(), (RawValue{"Image0", kRegSz, Sz("new.bmp")}));
  // The eight settings and one picture; Image7 is gone.
  EXPECT_EQ(Stored().size(), 9u);
}

// When the end of the save cannot store it (here the lock file was replaced while the save
// held it, so another writer may be at work), the save fails with a message and the file
// keeps what it held.
TEST_F(Persistence, ASaveWhoseEndCannotBeStoredFailsAndLeavesTheFile) {
  StoreAll({{"WallColor", "1"}});
  const std::string before = ReadFileBytes(Path());
  // flock holds the open file, not its path. After the unlink and the new file, the save's lock is
  // on a file that nobody else can open by name, so it no longer keeps other writers out.
  registry.OnSet = [&](const char* name) -> std::optional<RegResult> {
    if (std::string(name) == "MaxHallWidth") {
      const std::string lock = Path().string() + ".lock";
      ::unlink(lock.c_str());
      std::ofstream{lock};
    }
    return std::nullopt;
  };
  EXPECT_FALSE(SaveSettings(Settings{}, registry, messages));
  // The box names no value, because each single set succeeded and only the storing at the end
  // failed.
  EXPECT_EQ(messages.Shown,
            (std::vector<MessageBox>{{"Failed to save registry values Key: '-2147483647',Section: "
                                      "'Software\\Halvick\\MazeScreenSaver'",
                                      kTitle}}));
  EXPECT_EQ(ReadFileBytes(Path()), before);
  EXPECT_EQ(registry.OpenHandles, 0);
}

// The box about a failed save waits for the user with the lock already let go, and what was
// written before the failure is stored.
TEST_F(Persistence, TheBoxOfAFailedSaveWaitsWithoutTheLock) {
  // Tries the lock at the moment the box is shown and then records the box as usual. Checking
  // after SaveSettings returns would prove nothing, since the lock could have been let go only
  // once the box was closed.
  struct LockWatchingMessages : RecordingMessages {
    std::filesystem::path File;
    bool LockFreeWhenShown = false;
    void ShowMessage(const std::string& text, const std::string& caption) override {
      LockFreeWhenShown = LockIsFree(File);
      RecordingMessages::ShowMessage(text, caption);
    }
  } watching;
  watching.File = Path();
  registry.OnSet = [](const char* name) -> std::optional<RegResult> {
    if (std::string(name) == "WallColor") return kRegWriteFault;
    return std::nullopt;
  };
  EXPECT_FALSE(SaveSettings(Settings{}, registry, watching));
  EXPECT_EQ(watching.Shown.size(), 1u);
  EXPECT_TRUE(watching.LockFreeWhenShown);
  // WallColor is the third write, so the two before it are stored. No reordering is needed, as
  // this test runs only with the file, which lists values as they were created.
  EXPECT_EQ(Stored(), (std::vector<RawValue>{{"RandomColors", kRegSz, Sz("True")},
                                             {"BackgroundColor", kRegSz, Sz("4194304")}}));
}

// A lock that another program holds and does not let go (a stopped writer) costs one bounded
// wait: the load goes on with the defaults and the save fails with the usual box.
TEST_F(Persistence, ALockHeldByAnotherProgramGivesDefaultsAndAFailedSave) {
  StoreAll({{"WallColor", "1"}});
  // Opened apart from the fixture's own objects, to act as the program that has to wait for the
  // lock.
  regfile::RegistryFile other(Path());
  // There is no O_CREAT, so the lock file must already exist; the seeding above has to come first.
  // A flock taken through a separate open conflicts even within one process, which lets the test
  // play the other program.
  int held = ::open((Path().string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  testing::internal::CaptureStderr();
  Settings loaded;
  LoadSettings(loaded, other, messages);
  ExpectSameSettings(loaded, Settings{});
  EXPECT_FALSE(SaveSettings(Settings{}, other, messages));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("locked by another program"), std::string::npos) << said;
  // Only the save shows a box. The load that could not get the lock stays silent towards the user
  // and reports on stderr.
  EXPECT_EQ(messages.Shown,
            (std::vector<MessageBox>{
                {"Failed to set registry value Key: '-2147483647',Section: "
                 "'Software\\Halvick\\MazeScreenSaver',Key: 'RandomColors' to value: 'True'",
                 kTitle}}));
  ::close(held);
  // Closing the descriptor released the lock. The same object must now read the stored 1, so the
  // earlier failure may not stick to it.
  LoadSettings(loaded, other, messages);
  EXPECT_EQ(loaded.WallColor, 1);
}
#endif

// The registry keeps the spelling a value was created with and the place of a value written
// again, while the load takes exact names and pictures in enumeration order: a save must still
// load back as it was saved.
TEST_F(Persistence, ASaveLoadsBackWhateverSpellingAndOrderTheKeyHeld) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> stored;
    std::vector<std::string> firstNamesAfter;  // the enumeration's start after the save
  };
  // A value left in place keeps its spelling and position, so some must be deleted and created
  // anew. With Image0 and Image2 stored, writing Image1 at the end would list it after Image2 and
  // swap the two on load; so Image2 is renewed as well, and only Image0 stays in front of
  // RandomColors.
  const Case cases[] = {
      {"settings in another case",
       {{"wallcolor", "1"}, {"RANDOMCOLORS", "False"}, {"solutiondelay", "9"}},
       {"RandomColors", "BackgroundColor", "WallColor"}},
      {"a picture in another case",
       {{"Image0", "x"}, {"image1", "y"}, {"Image2", "z"}},
       {"Image0", "RandomColors"}},
      {"pictures out of order", {{"Image1", "y"}, {"Image0", "x"}}, {"Image0", "RandomColors"}},
      {"a picture missing between two",
       {{"Image0", "x"}, {"Image2", "z"}},
       {"Image0", "RandomColors"}},
      {"in order, with settings between: every value keeps its place",
       {{"Image0", "x"}, {"WallColor", "3"}, {"Image1", "y"}, {"Image2", "z"}},
       {"Image0", "WallColor", "Image1", "Image2", "RandomColors"}},
  };
  Settings saved;
  saved.WallColor = 5;
  saved.RandomColors = false;
  saved.SolutionDelay = 12;
  for (const char* path : {"a.bmp", "b.bmp", "c.bmp"}) AddImageFile(saved, path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRegistry fresh;
    for (const auto& [name, text] : c.stored) StoreText(fresh, kHkeyCurrentUser, kKey, name, text);
    ASSERT_TRUE(SaveSettings(saved, fresh, messages));
    Settings loaded;
    LoadSettings(loaded, fresh, messages);
    ExpectSameSettings(loaded, saved);
    const std::vector<RawValue> values = ReadValues(fresh, kHkeyCurrentUser, kKey);
    // Eight settings and three pictures. A higher count would mean that a value in an old spelling
    // was left beside its replacement.
    EXPECT_EQ(values.size(), 11u);
    // Where values keep the order of their creation, renewed ones go to the end.
    for (std::size_t i = 0;
         kValuesInCreationOrder && i < c.firstNamesAfter.size() && i < values.size(); ++i) {
      EXPECT_EQ(values[i].Name, c.firstNamesAfter[i]) << i;
    }
  }
  EXPECT_TRUE(messages.Shown.empty());
}

}  // namespace
}  // namespace halvick::test
