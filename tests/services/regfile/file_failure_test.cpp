// The registry file on disk: modes, writes that change nothing, and files that cannot be used.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "services/regfile/parser.h"
#include "services/regfile/registry_file.h"
#include "regfile_fixture.h"

namespace halvick::test {
namespace {

using regfile::RegistryFile;

constexpr const char* kSaverKey = "Software\\Halvick\\MazeScreenSaver";

const std::string kValidText =
    "REGEDIT4\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Halvick\\MazeScreenSaver]\n"
    "\"RandomColors\"=\"False\"\n"
    "\"WallColor\"=\"6316128\"\n"
    "\n";

struct stat StatOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Sets the file's times an hour into the past: a file that has settled, which a change may set
// aside.
void MakeOld(const std::filesystem::path& path) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  timespec times[2] = {now, now};
  times[0].tv_sec -= 3600;
  times[1].tv_sec -= 3600;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

using FileOnDiskTest = RegFileTest;

TEST_F(FileOnDiskTest, FileLockAndFolderAreTheUsersAlone) {
  RegistryFile registry(file());
  RegKey key = 0;
  // Reading a missing file creates nothing.
  EXPECT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(file().parent_path()));

  ASSERT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegSuccess);
  EXPECT_EQ(StatOf(file()).st_mode & 07777, 0600u);
  EXPECT_EQ(StatOf(file().string() + ".lock").st_mode & 07777, 0600u);
  EXPECT_EQ(StatOf(file().parent_path()).st_mode & 07777, 0700u);
  EXPECT_EQ(FolderEntries(file().parent_path()),
            (std::vector<std::string>{"user.reg", "user.reg.lock"}));
}

TEST_F(FileOnDiskTest, ChangesThatChangeNothingDoNotRewrite) {
  RegistryFile registry(file());
  RegKey key = 0;
  ASSERT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegSuccess);
  ASSERT_EQ(SetValue(registry, key, "WallColor", kRegSz, SzBytes("6316128")), kRegSuccess);
  struct stat before = StatOf(file());

  RegKey again = 0;
  EXPECT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, "software\\halvick", &again), kRegSuccess);
  EXPECT_EQ(SetValue(registry, key, "WallColor", kRegSz, SzBytes("6316128")), kRegSuccess);
  EXPECT_EQ(registry.RegDeleteValueA(key, "Image7"), kRegFileNotFound);

  struct stat after = StatOf(file());
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(FileOnDiskTest, ObjectsSharingTheFileSeeEachOthersChanges) {
  RegistryFile first(file());
  RegistryFile second(file());
  RegKey a = 0;
  RegKey b = 0;
  ASSERT_EQ(first.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &a), kRegSuccess);
  ASSERT_EQ(second.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &b), kRegSuccess);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::uint8_t> data = {static_cast<std::uint8_t>(round), 0, 0, 0};
    RegistryApi& writer = round % 2 == 0 ? static_cast<RegistryApi&>(first) : second;
    RegistryApi& reader = round % 2 == 0 ? static_cast<RegistryApi&>(second) : first;
    ASSERT_EQ(SetValue(writer, round % 2 == 0 ? a : b, "Round", kRegDword, data), kRegSuccess);
    // Every round also adds a value of its own: neither object may drop the other's.
    ASSERT_EQ(SetValue(writer, round % 2 == 0 ? a : b, ("V" + std::to_string(round)).c_str(),
                       kRegDword, data),
              kRegSuccess);
    std::uint32_t type = 0;
    std::vector<std::uint8_t> seen;
    ASSERT_EQ(GetValue(reader, round % 2 == 0 ? b : a, "Round", type, seen), kRegSuccess);
    EXPECT_EQ(seen, data);
  }
  for (int round = 0; round < 20; ++round) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> seen;
    EXPECT_EQ(GetValue(first, a, ("V" + std::to_string(round)).c_str(), type, seen), kRegSuccess)
        << round;
  }
}

// Files that do not parse read as empty and are left alone by reads; the first change sets
// them aside whole and the store starts empty.
TEST_F(FileOnDiskTest, UnparseableFilesAreKeptAsideByAChange) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string fault;  // what the messages say was wrong
  };
  const std::vector<Case> cases = {
      {"garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0 not a registry file",
                   30),
       "could not be read (line "},
      {"cut in the middle of a line", kValidText.substr(0, kValidText.find("6316128") + 3),
       "could not be read (line "},
      {"over 16 MiB", kValidText + ";" + std::string(regfile::kMaxFileBytes, 'c') + "\n",
       "could not be read (it is too large: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    std::filesystem::path path = temp.Path() / "halvick-maze" / "user.reg";
    WriteFileBytes(path, c.bytes);
    MakeOld(path);

    RegistryFile registry(path);
    testing::internal::CaptureStderr();
    RegKey key = 0;
    EXPECT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegFileNotFound);
    EXPECT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegFileNotFound);
    std::string readMessage = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FolderEntries(path.parent_path()),
              (std::vector<std::string>{"user.reg", "user.reg.lock"}));
    testing::internal::CaptureStderr();
    RegKey created = 0;
    EXPECT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &created), kRegSuccess);
    EXPECT_EQ(SetValue(registry, created, "WallColor", kRegSz, SzBytes("1")), kRegSuccess);
    std::string message = testing::internal::GetCapturedStderr();

    // The reads report the file once and leave it; the change reports where it went.
    EXPECT_EQ(CountLines(readMessage), 1) << readMessage;
    EXPECT_NE(readMessage.find(path.string()), std::string::npos) << readMessage;
    EXPECT_NE(readMessage.find(c.fault), std::string::npos) << readMessage;
    EXPECT_NE(readMessage.find("default settings are used"), std::string::npos) << readMessage;

    std::vector<std::string> entries = FolderEntries(path.parent_path());
    ASSERT_EQ(entries.size(), 3u) << testing::PrintToString(entries);
    EXPECT_EQ(entries[0], "user.reg");
    EXPECT_TRUE(entries[1].starts_with("user.reg.corrupt-")) << entries[1];
    EXPECT_EQ(entries[1].size(), std::string("user.reg.corrupt-20240101-120000").size());
    EXPECT_EQ(entries[2], "user.reg.lock");
    EXPECT_EQ(ReadFileBytes(path.parent_path() / entries[1]), c.bytes);

    EXPECT_EQ(CountLines(message), 1) << message;
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_NE(message.find("kept as \"" + (path.parent_path() / entries[1]).string() + "\""),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("default settings are used"), std::string::npos) << message;

    // The fresh file holds only what was written since, and reads without a message.
    EXPECT_EQ(ReadFileBytes(path),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software\\Halvick\\MazeScreenSaver]\n\"WallColor\"=\"1\"\n\n");
    testing::internal::CaptureStderr();
    RegistryFile later(path);
    EXPECT_EQ(later.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegSuccess);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(FileOnDiskTest, EachUnparseableFileGetsANameOfItsOwn) {
  std::vector<std::string> contents = {"first garbage\n", "second garbage\n", "third\n"};
  RegistryFile registry(file());
  for (const std::string& bytes : contents) {
    SCOPED_TRACE(bytes);
    WriteFileBytes(file(), bytes);
    MakeOld(file());
    testing::internal::CaptureStderr();
    RegKey key = 0;
    // The first change moves the file aside; the next finds the fresh file.
    EXPECT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegSuccess);
    EXPECT_EQ(SetValue(registry, key, "V", kRegSz, SzBytes(bytes)), kRegSuccess);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(message), 1) << message;
    EXPECT_NE(message.find("kept as"), std::string::npos) << message;
  }
  std::vector<std::string> kept;
  for (const std::string& name : FolderEntries(file().parent_path())) {
    if (name.starts_with("user.reg.corrupt-")) {
      kept.push_back(ReadFileBytes(file().parent_path() / name));
    }
  }
  std::sort(kept.begin(), kept.end());
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(kept, contents);
}

// Another program saving the file in place (truncate, then write) is seen half way: neither a
// read nor a change may move or replace the file until it has settled.
TEST_F(FileOnDiskTest, AFileBeingWrittenIsNeitherMovedNorReplaced) {
  struct Case {
    const char* what;
    std::string bytes;
    RegResult open;  // of the saver's key
    int messages;    // the read's (when it does not parse) and the refused change's
  };
  const std::vector<Case> cases = {
      {"cut in the middle of a line", kValidText.substr(0, kValidText.find("6316128") + 3),
       kRegFileNotFound, 2},
      {"cut after a complete line", kValidText.substr(0, kValidText.find("\"WallColor") - 1),
       kRegSuccess, 1},
      {"just truncated", "", kRegFileNotFound, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    std::filesystem::path path = temp.Path() / "halvick-maze" / "user.reg";
    WriteFileBytes(path, c.bytes);

    RegistryFile registry(path);
    testing::internal::CaptureStderr();
    RegKey key = 0;
    EXPECT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), c.open);
    EXPECT_EQ(SetValue(registry, kHkeyCurrentUser, "V", kRegSz, SzBytes("x")), kRegWriteFault);
    EXPECT_EQ(SetValue(registry, kHkeyCurrentUser, "V", kRegSz, SzBytes("x")), kRegWriteFault);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(message), c.messages) << message;
    EXPECT_NE(message.find("moments ago"), std::string::npos) << message;
    EXPECT_EQ(ReadFileBytes(path), c.bytes);
    EXPECT_EQ(FolderEntries(path.parent_path()),
              (std::vector<std::string>{"user.reg", "user.reg.lock"}));

    // The other program finishes into the same file; it reads, and changes go through.
    {
      std::FILE* out = std::fopen(path.c_str(), "ab");
      ASSERT_NE(out, nullptr);
      std::string rest = kValidText.substr(c.bytes.size());
      std::fwrite(rest.data(), 1, rest.size(), out);
      std::fclose(out);
    }
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    ASSERT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegSuccess);
    EXPECT_EQ(GetValue(registry, key, "WallColor", type, data), kRegSuccess);
    EXPECT_EQ(data, SzBytes("6316128"));
    EXPECT_EQ(SetValue(registry, key, "V", kRegSz, SzBytes("x")), kRegSuccess);
    EXPECT_EQ(GetValue(registry, key, "RandomColors", type, data), kRegSuccess);
  }
}

TEST_F(FileOnDiskTest, AnEmptyFileIsAnEmptyStoreWithoutAMessage) {
  WriteFileBytes(file(), "");
  RegistryFile registry(file());
  testing::internal::CaptureStderr();
  RegKey key = 0;
  EXPECT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegFileNotFound);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(FileOnDiskTest, AFolderInPlaceOfTheFileIsReportedAndLeftAlone) {
  std::filesystem::create_directories(file());
  WriteFileBytes(file() / "inside", "x");
  RegistryFile registry(file());
  testing::internal::CaptureStderr();
  RegKey key = 0;
  EXPECT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegFileNotFound);
  EXPECT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegAccessDenied);
  EXPECT_EQ(SetValue(registry, kHkeyCurrentUser, "V", kRegSz, SzBytes("x")), kRegAccessDenied);
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(message), 1) << message;
  EXPECT_NE(message.find(file().string()), std::string::npos) << message;
  EXPECT_NE(message.find("folder"), std::string::npos) << message;
  EXPECT_NE(message.find("default settings are used"), std::string::npos) << message;
  EXPECT_TRUE(std::filesystem::is_directory(file()));
  EXPECT_EQ(FolderEntries(file()), std::vector<std::string>{"inside"});
  for (const std::string& name : FolderEntries(file().parent_path())) {
    EXPECT_TRUE(name == "user.reg" || name == "user.reg.lock") << name;
  }
}

// Runs body in a child process without the power to ignore file modes: as root the child
// takes user and group 65534, otherwise it stays the (already unprivileged) user. stderr of
// the child goes to errFile. Returns the child's exit status, or -1 when it cannot drop root.
int RunUnprivileged(const std::filesystem::path& errFile, const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err < 0 || ::dup2(err, 2) < 0) ::_exit(100);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(101);
    }
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status) == 101 ? -1 : WEXITSTATUS(status);
}

// Gives the folder to the user the unprivileged child runs as.
void GiveToChild(const std::filesystem::path& path) {
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
  }
}

TEST_F(FileOnDiskTest, AFileThatCannotBeReadIsReportedAndNeverReplaced) {
  std::filesystem::path dir = file().parent_path();
  WriteFileBytes(file(), kValidText);
  ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
  GiveToChild(dir);  // the child may write the folder ...
  ASSERT_EQ(::chmod(file().c_str(), ::geteuid() == 0 ? 0600 : 0000), 0);  // ... not read the file

  std::filesystem::path errFile = folder() / "stderr.txt";
  int status = RunUnprivileged(errFile, [&] {
    RegistryFile registry(file());
    RegKey key = 0;
    if (registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key) != kRegFileNotFound) return 1;
    if (registry.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &key) != kRegAccessDenied) return 2;
    if (SetValue(registry, kHkeyCurrentUser, "V", kRegSz, SzBytes("x")) != kRegAccessDenied) {
      return 3;
    }
    return 0;
  });
  if (status == -1) GTEST_SKIP() << "cannot drop root to an unprivileged user";
  EXPECT_EQ(status, 0);
  ASSERT_EQ(::chmod(file().c_str(), 0600), 0);
  EXPECT_EQ(ReadFileBytes(file()), kValidText);
  std::string message = ReadFileBytes(errFile);
  EXPECT_EQ(CountLines(message), 1) << message;
  EXPECT_NE(message.find(file().string()), std::string::npos) << message;
  EXPECT_NE(message.find("cannot be read"), std::string::npos) << message;
  for (const std::string& name : FolderEntries(dir)) {
    EXPECT_TRUE(name == "user.reg" || name == "user.reg.lock") << name;
  }
}

// Lets the unprivileged child read the registry file, but neither change it nor its folder.
void LetChildReadOnly(const std::filesystem::path& top, const std::filesystem::path& dir,
                      const std::filesystem::path& file) {
  ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
}

TEST_F(FileOnDiskTest, AFolderThatCannotBeWrittenReadsButRefusesChanges) {
  std::filesystem::path dir = file().parent_path();
  WriteFileBytes(file(), kValidText);
  ASSERT_NO_FATAL_FAILURE(LetChildReadOnly(folder(), dir, file()));

  std::filesystem::path errFile = folder() / "stderr.txt";
  int status = RunUnprivileged(errFile, [&] {
    RegistryFile registry(file());
    RegKey key = 0;
    if (registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key) != kRegSuccess) return 1;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    if (GetValue(registry, key, "WallColor", type, data) != kRegSuccess ||
        data != SzBytes("6316128")) {
      return 2;
    }
    if (SetValue(registry, key, "WallColor", kRegSz, SzBytes("1")) != kRegAccessDenied) return 3;
    // Writing what is already there changes nothing and needs no write.
    if (SetValue(registry, key, "WallColor", kRegSz, SzBytes("6316128")) != kRegSuccess) return 4;
    return 0;
  });
  if (status == -1) GTEST_SKIP() << "cannot drop root to an unprivileged user";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(file()), kValidText);
  EXPECT_EQ(ReadFileBytes(errFile), "");
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"user.reg"});
}

TEST_F(FileOnDiskTest, AnUnparseableFileThatCannotBeMovedIsLeftAsItIs) {
  std::filesystem::path dir = file().parent_path();
  const std::string garbage = "not a registry file\n";
  WriteFileBytes(file(), garbage);
  MakeOld(file());
  ASSERT_NO_FATAL_FAILURE(LetChildReadOnly(folder(), dir, file()));

  std::filesystem::path errFile = folder() / "stderr.txt";
  int status = RunUnprivileged(errFile, [&] {
    RegistryFile registry(file());
    RegKey key = 0;
    if (registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key) != kRegFileNotFound) return 1;
    if (registry.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &key) != kRegAccessDenied) return 2;
    if (registry.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &key) != kRegAccessDenied) return 3;
    if (registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key) != kRegFileNotFound) return 4;
    return 0;
  });
  if (status == -1) GTEST_SKIP() << "cannot drop root to an unprivileged user";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(file()), garbage);
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"user.reg"});
  // One message from the read, one from the first change; none repeated.
  std::string message = ReadFileBytes(errFile);
  EXPECT_EQ(CountLines(message), 2) << message;
  EXPECT_NE(message.find("cannot be set aside"), std::string::npos) << message;
}

// Whether process pid holds the file of inode open, per /proc/<pid>/fd (polled for up to ten
// seconds, since the process gets there on its own schedule). A writer keeps the lock file
// open while it waits for the lock.
bool HoldsOpen(pid_t pid, ino_t inode) {
  std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int poll = 0; poll < 1000; ++poll) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      struct stat st {};
      if (::stat(entry.path().c_str(), &st) == 0 && st.st_ino == inode) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

ino_t InodeOf(int fd) {
  struct stat st {};
  EXPECT_EQ(::fstat(fd, &st), 0);
  return st.st_ino;
}

// A writer that waited on a lock file that was then removed and made anew must not go ahead
// on the old one while someone holds the new one: it waits on the new one and, when that stays
// taken for the whole wait, gives up with kRegWriteFault instead of writing.
TEST_F(FileOnDiskTest, AWriterRetakesALockFileReplacedWhileItWaited) {
  if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc to see open files";
  std::filesystem::path lock = file().string() + ".lock";
  {
    RegistryFile setup(file());
    ASSERT_EQ(SetValue(setup, kHkeyCurrentUser, "First", kRegSz, SzBytes("1")), kRegSuccess);
  }
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  pid_t child = ::fork();
  if (child == 0) {
    RegistryFile registry(file());
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    char byte = 0;
    // Read first, so that the change below goes straight to the exclusive lock.
    if (GetValue(registry, kHkeyCurrentUser, "First", type, data) != kRegSuccess) ::_exit(1);
    if (::write(fromChild[1], "r", 1) != 1 || ::read(toChild[0], &byte, 1) != 1) ::_exit(2);
    RegResult result = SetValue(registry, kHkeyCurrentUser, "Second", kRegSz, SzBytes("2"));
    ::_exit(result == kRegWriteFault ? 0 : 3);
  }
  ASSERT_GT(child, 0);
  char byte = 0;
  ASSERT_EQ(::read(fromChild[0], &byte, 1), 1);
  int oldLock = ::open(lock.c_str(), O_RDWR);
  ASSERT_GE(oldLock, 0);
  ASSERT_EQ(::flock(oldLock, LOCK_EX), 0);
  ASSERT_EQ(::write(toChild[1], "w", 1), 1);
  EXPECT_TRUE(HoldsOpen(child, InodeOf(oldLock)));

  // The lock file is removed and made anew, and this process holds the new one until the
  // writer has given up.
  ASSERT_EQ(::unlink(lock.c_str()), 0);
  int newLock = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(newLock, 0);
  ASSERT_EQ(::flock(newLock, LOCK_EX), 0);
  ::close(oldLock);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFileBytes(file()).find("Second"), std::string::npos);

  // Once the new lock is free, the change goes through.
  ::close(newLock);
  RegistryFile later(file());
  EXPECT_EQ(SetValue(later, kHkeyCurrentUser, "Second", kRegSz, SzBytes("2")), kRegSuccess);
  EXPECT_NE(ReadFileBytes(file()).find("\"Second\"=\"2\""), std::string::npos);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
}

// A change whose text would pass the size limit, which the next read would refuse, is not
// written: the file and what reads see stay as they were.
TEST_F(FileOnDiskTest, AChangeThatWouldPassTheSizeLimitIsNotWritten) {
  RegistryFile registry(file());
  ASSERT_EQ(SetValue(registry, kHkeyCurrentUser, "Small", kRegSz, SzBytes("s")), kRegSuccess);
  const std::string before = ReadFileBytes(file());
  // Three characters of text for every byte of binary data.
  std::vector<std::uint8_t> big(regfile::kMaxFileBytes / 3 + 1, 0xab);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SetValue(registry, kHkeyCurrentUser, "Big", kRegBinary, big), kRegWriteFault);
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("MiB; this change is not saved"), std::string::npos) << message;
  EXPECT_EQ(ReadFileBytes(file()), before);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  EXPECT_EQ(GetValue(registry, kHkeyCurrentUser, "Big", type, data), kRegFileNotFound);
  EXPECT_EQ(GetValue(registry, kHkeyCurrentUser, "Small", type, data), kRegSuccess);
}

// Without any home folder there is no file: defaults, no changes, one message.
TEST_F(FileOnDiskTest, NoHomeFolderMeansNoFile) {
  testing::internal::CaptureStderr();
  {
    RegistryFile registry{std::filesystem::path()};
    RegKey key = 0;
    EXPECT_EQ(registry.RegOpenKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegFileNotFound);
    EXPECT_EQ(registry.RegCreateKeyA(kHkeyCurrentUser, kSaverKey, &key), kRegAccessDenied);
    EXPECT_EQ(SetValue(registry, kHkeyCurrentUser, "V", kRegSz, SzBytes("x")), kRegAccessDenied);
  }
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(message), 1) << message;
  EXPECT_NE(message.find("no home folder"), std::string::npos) << message;

  // A user without a password entry, with no or a relative HOME and no XDG_CONFIG_HOME.
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && ::getpwuid(54321) == nullptr) {
      if (::setgid(54321) != 0 || ::setuid(54321) != 0) ::_exit(10);
    }
    if (::getpwuid(::getuid()) != nullptr) ::_exit(11);  // cannot shed the home folder here
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    if (!regfile::DefaultRegistryPath().empty()) ::_exit(1);
    ::setenv("HOME", "relative/home", 1);
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    if (!regfile::DefaultRegistryPath().empty()) ::_exit(2);
    ::setenv("HOME", "/home/u", 1);
    if (regfile::DefaultRegistryPath() != "/home/u/.config/halvick-maze/user.reg") ::_exit(3);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11) {
    GTEST_SKIP() << "cannot run as a user without a password entry";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A symbolic link at the file's place stays a link: its target is read, written and, when it
// does not parse, set aside.
TEST_F(FileOnDiskTest, ASymbolicLinkToTheFileSurvivesChanges) {
  std::filesystem::path dir = file().parent_path();
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(folder() / "elsewhere");
  struct Case {
    const char* what;
    std::filesystem::path link;    // what the link says
    std::filesystem::path target;  // where that is
  };
  const std::vector<Case> cases = {
      {"relative", "data.reg", dir / "data.reg"},
      {"absolute", folder() / "elsewhere" / "data.reg", folder() / "elsewhere" / "data.reg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file());
    std::filesystem::create_symlink(c.link, file());
    WriteFileBytes(c.target, "garbage\n");
    MakeOld(c.target);
    // A leftover temporary of a writer that died, beside the target.
    WriteFileBytes(c.target.string() + ".tmp-1-1", "x");

    RegistryFile registry(file());
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetValue(registry, kHkeyCurrentUser, "V", kRegSz, SzBytes("1")), kRegSuccess);
    EXPECT_EQ(SetValue(registry, kHkeyCurrentUser, "W", kRegSz, SzBytes("2")), kRegSuccess);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("kept as \"" + c.target.string() + ".corrupt-"), std::string::npos)
        << message;

    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(std::filesystem::read_symlink(file()), c.link);
    EXPECT_EQ(ReadFileBytes(c.target),
              "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"V\"=\"1\"\n\"W\"=\"2\"\n\n");
    std::vector<std::string> beside = FolderEntries(c.target.parent_path());
    EXPECT_EQ(std::count_if(beside.begin(), beside.end(),
                            [](const std::string& name) {
                              return name.find(".tmp-") != std::string::npos ||
                                     name.find("corrupt") != std::string::npos;
                            }),
              1)
        << testing::PrintToString(beside);
    RegistryFile later(file());
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    EXPECT_EQ(GetValue(later, kHkeyCurrentUser, "W", type, data), kRegSuccess);
  }
}

TEST_F(FileOnDiskTest, ABareFileNameLivesInTheWorkingFolder) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder());
  {
    RegistryFile registry("plain.reg");
    EXPECT_EQ(SetValue(registry, kHkeyCurrentUser, "V", kRegSz, SzBytes("x")), kRegSuccess);
  }
  std::filesystem::current_path(before);
  EXPECT_EQ(ReadFileBytes(folder() / "plain.reg"),
            "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"V\"=\"x\"\n\n");
}

}  // namespace
}  // namespace halvick::test
