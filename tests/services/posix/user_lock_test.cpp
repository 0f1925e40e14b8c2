// The per-user lock that keeps a second saver from starting, on real files and processes.
#include "services/posix/user_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "temp_folder.h"

namespace halvick::posix {
namespace {

namespace fs = std::filesystem;
using Outcome = UserLock::Outcome;

// Sets an environment variable for the test's length (unset with nullopt).
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // The value is copied into old_ before the variable changes, since setenv or unsetenv may
    // invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // An empty old_ means the variable was not set before, so it is removed again rather than left
  // as an empty string.
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Looks at the entry itself, not at what a link points to; the mask keeps the permission bits
// along with set-id and sticky.
fs::perms Mode(const fs::path& path) {
  return fs::symlink_status(path).permissions() & fs::perms::mask;
}

fs::path Folder(const fs::path& path, fs::perms mode) {
  fs::create_directories(path);
  // The umask cuts the mode of a newly made folder (0777 under umask 022 becomes 0755), so the
  // mode is set explicitly.
  fs::permissions(path, mode);
  return path;
}

class UserLockTest : public ::testing::Test {
 protected:
  test::TempFolder folder;
  // Built from folder, which must therefore stay declared above it.
  fs::path file = folder.Path() / "halvick-maze.lock";
  std::string error;
};

TEST_F(UserLockTest, OneHolderAtATimeAndTheFileIsTheUsersAlone) {
  // Held in an optional so that the test can destroy the holder midway and see the lock pass on.
  std::optional<UserLock> first(std::in_place);
  EXPECT_EQ(first->Take(file, error), Outcome::kTaken);
  EXPECT_EQ(first->Take(file, error), Outcome::kTaken);  // kept, not taken twice
  EXPECT_EQ(Mode(file), fs::perms::owner_read | fs::perms::owner_write);
  // Both objects live in one process, so the lock has to conflict between objects, not just
  // between processes.
  UserLock second;
  EXPECT_EQ(second.Take(file, error), Outcome::kBusy);
  EXPECT_FALSE(second.Held());
  first.reset();
  EXPECT_EQ(second.Take(file, error), Outcome::kTaken);
}

TEST_F(UserLockTest, AKilledHolderLeavesNoStaleLock) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UserLock lock;
    std::string childError;
    const char taken = lock.Take(file, childError) == Outcome::kTaken ? 1 : 0;
    // The byte tells the parent that Take has finished, so the parent's own attempt cannot run too
    // early.
    [[maybe_unused]] const auto written = write(ready[1], &taken, 1);
    pause();
    _exit(0);
  }
  // With the parent's write end closed, read returns 0 instead of blocking if the child dies
  // before writing.
  close(ready[1]);
  char taken = 0;
  ASSERT_EQ(read(ready[0], &taken, 1), 1);
  close(ready[0]);
  ASSERT_EQ(taken, 1);
  UserLock lock;
  EXPECT_EQ(lock.Take(file, error), Outcome::kBusy);
  kill(child, SIGKILL);
  // kill only sends the signal; once the child is reaped, its descriptors are closed and the lock
  // is gone.
  waitpid(child, nullptr, 0);
  // The file outlives its holder, so its existence alone must not count as a held lock.
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(lock.Take(file, error), Outcome::kTaken);
}

TEST_F(UserLockTest, AnOpenFileIsNarrowedAndALinkOrAFolderIsRefused) {
  { std::ofstream(file.string()) << ""; }
  // Mode 0744 here must come out of Take as 0600.
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  UserLock lock;
  EXPECT_EQ(lock.Take(file, error), Outcome::kTaken);
  EXPECT_EQ(Mode(file), fs::perms::owner_read | fs::perms::owner_write);

  // The link's target is locked by the object above, yet the answer must be kFailed, not kBusy.
  const fs::path link = folder.Path() / "link.lock";
  fs::create_symlink(file, link);
  const fs::path inFolder = Folder(folder.Path() / "folder.lock", fs::perms::owner_all);
  for (const fs::path& path : {link, inFolder}) {
    SCOPED_TRACE(path.filename().string());
    UserLock refused;
    // Cleared so that a message from the previous path cannot satisfy the check below.
    error.clear();
    EXPECT_EQ(refused.Take(path, error), Outcome::kFailed);
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
}

TEST_F(UserLockTest, TheRuntimeFolderIsXdgRuntimeDirElseAFolderOfTheUsersOwnInTmpdir) {
  const fs::path runtime = Folder(folder.Path() / "runtime", fs::perms::owner_all);
  // Mode 0775: owned by the user, but writable by the group.
  const fs::path open =
      Folder(folder.Path() / "open", fs::perms::owner_all | fs::perms::group_all |
                                         fs::perms::others_read | fs::perms::others_exec);
  const fs::path temporary = Folder(folder.Path() / "tmp", fs::perms::all);
  const fs::path fallback = temporary / ("halvick-maze-" + std::to_string(geteuid()));
  ScopedVariable tmpdir("TMPDIR", temporary.string());
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    fs::path expected;
  };
  // The unset case runs first and finds no fallback folder yet; the later ones must accept the
  // folder it left behind.
  const Case cases[] = {
      {"the user's own", runtime.string(), runtime},
      {"unset", std::nullopt, fallback},
      {"empty", "", fallback},
      {"relative", "runtime", fallback},
      {"open to others", open.string(), fallback},
      {"missing", (folder.Path() / "none").string(), fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedVariable xdg("XDG_RUNTIME_DIR", c.xdg);
    const auto found = UserRuntimeFolder(error);
    ASSERT_TRUE(found) << error;
    EXPECT_EQ(*found, c.expected);
  }
  // The fallback is private even though the folder around it has mode 0777.
  EXPECT_EQ(Mode(fallback), fs::perms::owner_all);
}

TEST_F(UserLockTest, AFallbackFolderThatOthersCouldReachIsRefused) {
  const fs::path temporary = Folder(folder.Path() / "tmp", fs::perms::all);
  const fs::path fallback = temporary / ("halvick-maze-" + std::to_string(geteuid()));
  ScopedVariable tmpdir("TMPDIR", temporary.string());
  ScopedVariable xdg("XDG_RUNTIME_DIR", std::nullopt);
  // Made beforehand with the wrong mode, and a link to a folder that would do.
  Folder(fallback, fs::perms::owner_all | fs::perms::others_exec);
  EXPECT_FALSE(UserRuntimeFolder(error));
  EXPECT_NE(error.find(fallback.string()), std::string::npos) << error;
  // The name has to be free before the link can take it.
  fs::remove(fallback);
  fs::create_directory_symlink(Folder(folder.Path() / "mine", fs::perms::owner_all), fallback);
  EXPECT_FALSE(UserRuntimeFolder(error));
}

}  // namespace
}  // namespace halvick::posix
