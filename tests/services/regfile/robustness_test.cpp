// Writers killed at random moments, and processes writing and reading at once, never leave a
// broken file or lose a whole change.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "services/regfile/parser.h"
#include "services/regfile/registry_file.h"
#include "regfile_fixture.h"

namespace halvick::test {
namespace {

using regfile::ParseRegistryText;
using regfile::ParseResult;
using regfile::RegistryFile;

// The same key as kKeyPath below, written as the single text that the Reg calls take. The parsed
// file is searched by the list of components instead, so the two constants must change together.
constexpr const char* kKey = "Software\\Halvick\\MazeScreenSaver";
const std::vector<std::string> kKeyPath = {"Software", "Halvick", "MazeScreenSaver"};

// Lays the number out low byte first by shifting, so the result does not depend on the byte order
// of the machine: 258 gives 02 01 00 00.
std::vector<std::uint8_t> Dword(std::uint32_t number) {
  return {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
          static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
}

// Reverses Dword. Data that is not 4 bytes long gives 0xffffffff, the same result as four ff
// bytes.
std::uint32_t AsDword(const std::vector<std::uint8_t>& data) {
  if (data.size() != 4) return 0xffffffffu;
  // Each byte is widened before its shift. A plain uint8_t would be promoted to int, and a top
  // byte of 0x80 or more shifted by 24 would not fit there.
  return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
         std::uint32_t{data[3]} << 24;
}

// A value large enough that a save takes a while: the generation in every 4-byte word.
std::vector<std::uint8_t> Blob(std::uint32_t generation) {
  std::vector<std::uint8_t> blob;
  // 8 * 1024 words of 4 bytes make 32768 bytes. With the generation in each word, a mix of two
  // generations shows up wherever it lies.
  for (int i = 0; i < 8 * 1024; ++i) {
    std::vector<std::uint8_t> word = Dword(generation);
    blob.insert(blob.end(), word.begin(), word.end());
  }
  return blob;
}

// The saving child: generation after generation it writes A = g, then Blob(g), then B = g,
// and writes one byte to ready after its first whole generation. Never returns.
[[noreturn]] void SaveForever(const std::filesystem::path& file, int ready) {
  RegistryFile registry(file);
  RegKey key = 0;
  // The child leaves through _exit, so it neither runs the exit handlers nor flushes the output
  // buffers it inherited from the test process. The different codes tell which step failed.
  if (registry.RegCreateKeyA(kHkeyCurrentUser, kKey, &key) != kRegSuccess) ::_exit(1);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  // Counting resumes from B because B is written last. If a kill left A = 8 and B = 7, generation
  // 8 is written again from its start. Without a B, counting starts at 1.
  std::uint32_t generation =
      GetValue(registry, key, "B", type, data) == kRegSuccess ? AsDword(data) + 1 : 1;
  for (bool first = true;; ++generation, first = false) {
    if (SetValue(registry, key, "A", kRegDword, Dword(generation)) != kRegSuccess ||
        SetValue(registry, key, "Blob", kRegBinary, Blob(generation)) != kRegSuccess ||
        SetValue(registry, key, "B", kRegDword, Dword(generation)) != kRegSuccess) {
      ::_exit(2);
    }
    // The signal follows the three saves of the first generation, so a kill after it finds at
    // least one whole generation from this child.
    if (first) {
      if (::write(ready, "x", 1) != 1) ::_exit(3);
      ::close(ready);
    }
  }
}

using RobustnessTest = RegFileTest;

TEST_F(RobustnessTest, WritersKilledAtRandomMomentsLeaveAWholeSave) {
  constexpr int kRounds = 300;
  // The rounds also have a time limit, so a slow machine runs fewer of them instead of running on
  // for long.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  std::mt19937 random(20240613);
  std::uint32_t lastB = 0;
  int rounds = 0;
  int killsWithTemporary = 0;

  for (; rounds < kRounds && std::chrono::steady_clock::now() < deadline; ++rounds) {
    SCOPED_TRACE(testing::Message() << "round " << rounds);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      SaveForever(file(), ready[1]);
    }
    ::close(ready[1]);
    // The read blocks until the child has saved one generation. The parent has closed its own
    // write end by now, so a child that exits early makes the read return 0 and fail the check
    // instead of hanging.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer failed before its first save";
    ::close(ready[0]);
    // Kill within about two generations' time, however fast this build saves: the moment is
    // random, the checks below hold for every moment.
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - started)
                    .count();
    // The span covers the fork and the first generation. A span of 4000 us gives a delay of 0 to
    // 8000 us; one of 40000 us would give 80000 and is capped at 50000.
    std::uniform_int_distribution<long long> delayUs(0, std::min<long long>(2 * span, 50000));
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Once the child is reaped, nothing writes to the folder any more, so the checks below look at
    // a file that no longer changes. A child that exited with 1, 2 or 3 is caught by the next
    // check.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;

    // A temporary still in the folder shows that the kill came during a save. The count is only
    // reported; no check depends on it.
    for (const std::string& name : FolderEntries(file().parent_path())) {
      if (name.starts_with("user.reg.tmp-")) ++killsWithTemporary;
    }
    // The bytes are parsed directly instead of being opened through a RegistryFile, so the check
    // sees exactly what the killed writer left.
    ParseResult parsed = ParseRegistryText(ReadFileBytes(file()));
    ASSERT_TRUE(parsed.Ok) << "line " << parsed.Line << ": " << parsed.Error;
    const regfile::Key* key = parsed.Parsed.Find(kKeyPath);
    ASSERT_NE(key, nullptr);
    const regfile::Value* a = parsed.Parsed.FindValue(*key, "A");
    const regfile::Value* blob = parsed.Parsed.FindValue(*key, "Blob");
    const regfile::Value* b = parsed.Parsed.FindValue(*key, "B");
    ASSERT_TRUE(a != nullptr && blob != nullptr && b != nullptr);
    std::uint32_t ga = AsDword(a->Data);
    std::uint32_t gb = AsDword(b->Data);
    std::uint32_t gblob =
        AsDword(std::vector<std::uint8_t>(blob->Data.begin(), blob->Data.begin() + 4));
    // Each change is whole: the blob is one generation throughout, and the three values
    // are a prefix of one generation's saves over the previous generation.
    EXPECT_EQ(blob->Data, Blob(gblob));
    // With generation 7 whole and 8 under way, A, Blob and B may read 8 7 7, then 8 8 7, then 8 8
    // 8. A combination such as 7 8 7 would mean that a save was lost or came out of order.
    EXPECT_TRUE((ga == gb && gblob == gb) || (ga == gb + 1 && (gblob == gb || gblob == ga)))
        << "A " << ga << " Blob " << gblob << " B " << gb;
    // Every round completed at least one generation, and none was lost.
    EXPECT_GT(gb, lastB);
    // The next child continues from this B, so its first whole generation alone brings B to at
    // least lastB + 1.
    lastB = gb;
    if (testing::Test::HasFailure()) break;
  }
  // Without this check, a loop that ran no round would pass.
  EXPECT_GT(rounds, 0);

  // The next change clears the temporaries the killed writers left.
  RegistryFile registry(file());
  RegKey key = 0;
  ASSERT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kKey, &key), kRegSuccess);
  ASSERT_EQ(SetValue(registry, key, "After", kRegSz, SzBytes("x")), kRegSuccess);
  for (const std::string& name : FolderEntries(file().parent_path())) {
    EXPECT_FALSE(name.starts_with("user.reg.tmp-")) << name;
  }
  RecordProperty("rounds", rounds);
  RecordProperty("killsWithTemporary", killsWithTemporary);
  std::printf("%d writers killed, %d of them in the middle of writing a temporary file\n", rounds,
              killsWithTemporary);
}

TEST_F(RobustnessTest, ConcurrentWritersAndAReaderLoseNothing) {
  constexpr int kWriters = 2;
  constexpr int kRounds = 150;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  // Nobody writes to this pipe: the read ends at end of file, which comes once each copy of the
  // write end is closed. So each child closes its inherited copy first, and the parent's later
  // close releases them together.
  auto waitForStart = [&] {
    ::close(start[1]);
    char byte;
    while (::read(start[0], &byte, 1) > 0) {
    }
  };

  std::vector<pid_t> writers;
  for (int id = 0; id < kWriters; ++id) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      waitForStart();
      // The registry is opened after the fork, so the processes share the file but no RegistryFile
      // object.
      RegistryFile registry(file());
      RegKey key = 0;
      if (registry.RegCreateKeyA(kHkeyCurrentUser, kKey, &key) != kRegSuccess) ::_exit(1);
      for (int i = 0; i < kRounds; ++i) {
        // The numbered names differ between the writers, so a missing one reveals a lost change,
        // while both writers keep overwriting Shared.
        std::string name = "P" + std::to_string(id) + "-" + std::to_string(i);
        std::string shared = std::to_string(id) + "-" + std::to_string(i);
        if (SetValue(registry, key, name.c_str(), kRegDword, Dword(std::uint32_t(i))) !=
                kRegSuccess ||
            SetValue(registry, key, "Shared", kRegSz, SzBytes(shared)) != kRegSuccess) {
          ::_exit(2);
        }
      }
      ::_exit(0);
    }
    writers.push_back(child);
  }

  // The reader: the number of values only grows, until the parent writes Done.
  pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    waitForStart();
    RegistryFile registry(file());
    std::uint32_t seen = 0;
    while (true) {
      RegKey key = 0;
      // The reader may start before a writer has created the key, so it tries again. Once it has
      // seen values, a key that cannot be opened is a failure.
      if (registry.RegOpenKeyA(kHkeyCurrentUser, kKey, &key) != kRegSuccess) {
        if (seen > 0) ::_exit(4);
        continue;
      }
      std::uint32_t count = 0;
      bool done = false;
      while (true) {
        char name[64];
        // The size is both input and output of the call, so it is set again for each value.
        std::uint32_t nameSize = sizeof name;
        RegResult r =
            registry.RegEnumValueA(key, count, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (r == kRegNoMoreItems) break;
        if (r != kRegSuccess) ::_exit(5);
        done = done || std::string(name) == "Done";
        ++count;
      }
      registry.RegCloseKey(key);
      // Values are added and overwritten but not deleted here, so a count lower than in the
      // previous pass means that a reader saw a change undone.
      if (count < seen) ::_exit(6);
      seen = count;
      if (done) ::_exit(0);
    }
  }

  ::close(start[0]);
  ::close(start[1]);
  // Done may be written only after both writers have ended; otherwise the reader could stop while
  // changes are still coming.
  for (pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  }
  RegistryFile registry(file());
  RegKey key = 0;
  ASSERT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kKey, &key), kRegSuccess);
  ASSERT_EQ(SetValue(registry, key, "Done", kRegSz, SzBytes("")), kRegSuccess);
  // A reader that never sees Done is a failure, not a hang.
  int status = 0;
  pid_t waited = 0;
  // 2000 polls, 10 ms apart, give the reader about 20 seconds.
  for (int i = 0; i < 2000 && waited == 0; ++i) {
    waited = ::waitpid(reader, &status, WNOHANG);
    if (waited == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (waited == 0) {
    ::kill(reader, SIGKILL);
    ::waitpid(reader, &status, 0);
    ADD_FAILURE() << "the reader never saw the last change";
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader status " << status;
  }

  ParseResult parsed = ParseRegistryText(ReadFileBytes(file()));
  ASSERT_TRUE(parsed.Ok) << "line " << parsed.Line << ": " << parsed.Error;
  const regfile::Key* saved = parsed.Parsed.Find(kKeyPath);
  ASSERT_NE(saved, nullptr);
  // 2 * 150 numbered values, plus Shared and Done, make 302.
  EXPECT_EQ(parsed.Parsed.Values(*saved).size(), std::size_t{kWriters * kRounds + 2});
  for (int id = 0; id < kWriters; ++id) {
    for (int i = 0; i < kRounds; ++i) {
      std::string name = "P" + std::to_string(id) + "-" + std::to_string(i);
      const regfile::Value* value = parsed.Parsed.FindValue(*saved, name);
      ASSERT_NE(value, nullptr) << name;
      EXPECT_EQ(value->Data, Dword(std::uint32_t(i))) << name;
    }
  }
  const regfile::Value* shared = parsed.Parsed.FindValue(*saved, "Shared");
  ASSERT_NE(shared, nullptr);
  std::string last(shared->Data.begin(), shared->Data.end());
  // Each writer sets Shared in rising order, so whichever wrote last left its final text, 0-149 or
  // 1-149. The stored data includes the closing zero byte, so the expected text does too.
  const std::string ending = "-" + std::to_string(kRounds - 1) + std::string(1, '\0');
  EXPECT_TRUE(last == "0" + ending || last == "1" + ending) << last;
}

}  // namespace
}  // namespace halvick::test
