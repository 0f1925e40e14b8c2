// Lock waits that end, and groups of changes written in one rewrite, against the real file
// and real processes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lock_probe.h"
#include "services/regfile/registry_file.h"
#include "regfile_fixture.h"

namespace halvick::test {
namespace {

using regfile::RegistryFile;

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

std::string TextOf(RegistryApi& registry, const char* name, RegResult& result) {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  result = GetValue(registry, kHkeyCurrentUser, name, type, data);
  return std::string(data.begin(), data.end());
}

ino_t InodeOfPath(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

using LockingTest = RegFileTest;

// A writer stopped while it holds the lock (here: in the middle of a group, as a suspended
// process would be) holds up nobody for good: a reader goes on with what it read before, a
// fresh reader with the defaults, a change fails, each with one message; once the writer
// goes on, everything reads its changes.
TEST_F(LockingTest, AStoppedWriterHoldsUpNoReaderOrWriterForGood) {
  RegistryFile before(file());
  ASSERT_EQ(SetValue(before, kHkeyCurrentUser, "A", kRegSz, SzBytes("1")), kRegSuccess);
  RegistryFile reader(file());
  RegResult result = kRegSuccess;
  ASSERT_EQ(TextOf(reader, "A", result), std::string("1\0", 2));
  // The reader's copy is now out of date, so its next read needs the lock.
  ASSERT_EQ(SetValue(before, kHkeyCurrentUser, "A", kRegSz, SzBytes("2")), kRegSuccess);

  pid_t writer = ::fork();
  if (writer == 0) {
    // A process group of its own, whose parent is the test in another group of the same
    // session: the group is never orphaned, so the kernel never hangs up the stopped writer
    // (it would when ctest runs in a job whose shell has gone).
    ::setpgid(0, 0);
    RegistryFile registry(file());
    registry.BeginChanges();
    if (SetValue(registry, kHkeyCurrentUser, "B", kRegSz, SzBytes("3")) != kRegSuccess) {
      ::_exit(1);
    }
    ::raise(SIGSTOP);  // stopped with the exclusive lock held
    ::_exit(registry.EndChanges() == kRegSuccess ? 0 : 2);
  }
  ASSERT_GT(writer, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, WUNTRACED), writer);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;

  testing::internal::CaptureStderr();
  EXPECT_EQ(TextOf(reader, "A", result), std::string("1\0", 2));
  EXPECT_EQ(result, kRegSuccess);
  EXPECT_EQ(TextOf(reader, "A", result), std::string("1\0", 2));  // and again, no new message
  std::string readerMessage = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(readerMessage), 1) << readerMessage;
  EXPECT_NE(readerMessage.find("locked by another program"), std::string::npos) << readerMessage;
  EXPECT_NE(readerMessage.find("settings read before are used"), std::string::npos)
      << readerMessage;

  testing::internal::CaptureStderr();
  RegistryFile fresh(file());
  RegKey key = 0;
  EXPECT_EQ(fresh.RegOpenKeyA(kHkeyCurrentUser, "Software", &key), kRegFileNotFound);
  EXPECT_EQ(TextOf(fresh, "A", result), "");
  EXPECT_EQ(result, kRegFileNotFound);
  EXPECT_EQ(SetValue(fresh, kHkeyCurrentUser, "C", kRegSz, SzBytes("4")), kRegWriteFault);
  EXPECT_EQ(SetValue(fresh, kHkeyCurrentUser, "C", kRegSz, SzBytes("4")), kRegWriteFault);
  std::string freshMessages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(freshMessages), 2) << freshMessages;
  EXPECT_NE(freshMessages.find("the default settings are used"), std::string::npos)
      << freshMessages;
  EXPECT_NE(freshMessages.find("this change is not saved"), std::string::npos) << freshMessages;

  ASSERT_EQ(::kill(writer, SIGCONT), 0);
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  testing::internal::CaptureStderr();
  EXPECT_EQ(TextOf(reader, "A", result), std::string("2\0", 2));
  EXPECT_EQ(TextOf(reader, "B", result), std::string("3\0", 2));
  EXPECT_EQ(TextOf(fresh, "B", result), std::string("3\0", 2));
  EXPECT_EQ(SetValue(fresh, kHkeyCurrentUser, "C", kRegSz, SzBytes("4")), kRegSuccess);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Inside a group every call answers as it would alone and reads see the group's changes,
// while the file stays as it was until the end writes it once; the lock is held only from the
// first change that changes something to the end.
TEST_F(LockingTest, AGroupAppliesItsChangesInMemoryAndWritesThemOnce) {
  RegistryFile registry(file());
  ASSERT_EQ(SetValue(registry, kHkeyCurrentUser, "Old", kRegSz, SzBytes("o")), kRegSuccess);
  const std::string before = ReadFileBytes(file());
  const ino_t inode = InodeOfPath(file());

  registry.BeginChanges();
  registry.BeginChanges();  // nested: only the outer end writes
  EXPECT_EQ(SetValue(registry, kHkeyCurrentUser, "Old", kRegSz, SzBytes("o")), kRegSuccess);
  EXPECT_TRUE(LockIsFree(file()));  // nothing changed yet: nothing locked
  RegKey key = 0;
  ASSERT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, "Software\\Group", &key), kRegSuccess);
  EXPECT_FALSE(LockIsFree(file()));
  for (int i = 0; i < 20; ++i) {
    std::string name = "V" + std::to_string(i);
    EXPECT_EQ(SetValue(registry, key, name.c_str(), kRegSz, SzBytes(name)), kRegSuccess);
  }
  EXPECT_EQ(registry.RegDeleteValueA(key, "V3"), kRegSuccess);
  EXPECT_EQ(registry.RegDeleteValueA(key, "V3"), kRegFileNotFound);
  EXPECT_EQ(registry.RegDeleteValueA(kHkeyCurrentUser, "Old"), kRegSuccess);
  EXPECT_EQ(SetValue(registry, 4242, "X", kRegSz, SzBytes("x")), kRegInvalidHandle);
  RegResult result = kRegSuccess;
  EXPECT_EQ(TextOf(registry, "Old", result), "");
  EXPECT_EQ(result, kRegFileNotFound);
  char name[16];
  EXPECT_EQ(registry.RegEnumKeyA(kHkeyCurrentUser, 0, name, sizeof name), kRegSuccess);
  EXPECT_EQ(ReadFileBytes(file()), before);

  EXPECT_EQ(registry.EndChanges(), kRegSuccess);
  EXPECT_EQ(ReadFileBytes(file()), before);
  EXPECT_EQ(InodeOfPath(file()), inode);
  EXPECT_FALSE(LockIsFree(file()));
  EXPECT_EQ(registry.EndChanges(), kRegSuccess);
  EXPECT_TRUE(LockIsFree(file()));
  EXPECT_NE(InodeOfPath(file()), inode);
  EXPECT_EQ(FolderEntries(file().parent_path()),
            (std::vector<std::string>{"user.reg", "user.reg.lock"}));

  std::string expected = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Group]\n";
  for (int i = 0; i < 20; ++i) {
    if (i != 3) expected += "\"V" + std::to_string(i) + "\"=\"V" + std::to_string(i) + "\"\n";
  }
  expected += "\n";
  EXPECT_EQ(ReadFileBytes(file()), expected);
  registry.RegCloseKey(key);

  // A group whose changes change nothing locks and writes nothing.
  const ino_t written = InodeOfPath(file());
  registry.BeginChanges();
  ASSERT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, "Software\\Group", &key), kRegSuccess);
  EXPECT_EQ(SetValue(registry, key, "V0", kRegSz, SzBytes("V0")), kRegSuccess);
  EXPECT_EQ(registry.RegDeleteValueA(key, "V3"), kRegFileNotFound);
  EXPECT_TRUE(LockIsFree(file()));
  EXPECT_EQ(registry.EndChanges(), kRegSuccess);
  EXPECT_EQ(InodeOfPath(file()), written);
  registry.RegCloseKey(key);
}

// A group whose lock file was replaced while it held it does not write: its end fails, the
// file stays as it was, and the object reads the file again.
TEST_F(LockingTest, AGroupThatLostItsLockWritesNothing) {
  RegistryFile registry(file());
  ASSERT_EQ(SetValue(registry, kHkeyCurrentUser, "Kept", kRegSz, SzBytes("k")), kRegSuccess);
  const std::string before = ReadFileBytes(file());
  registry.BeginChanges();
  ASSERT_EQ(SetValue(registry, kHkeyCurrentUser, "Lost", kRegSz, SzBytes("l")), kRegSuccess);
  const std::string lock = file().string() + ".lock";
  ASSERT_EQ(::unlink(lock.c_str()), 0);
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(registry.EndChanges(), kRegWriteFault);
  EXPECT_EQ(ReadFileBytes(file()), before);
  RegResult result = kRegSuccess;
  TextOf(registry, "Lost", result);
  EXPECT_EQ(result, kRegFileNotFound);
  EXPECT_EQ(TextOf(registry, "Kept", result), std::string("k\0", 2));
}

}  // namespace
}  // namespace halvick::test
