#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace halvick::posix {

// The folder of this user's runtime files: $XDG_RUNTIME_DIR when it names a folder that is the
// user's alone (owned by the user, no access for others); else "halvick-maze-<uid>" in $TMPDIR
// (default /tmp), made with mode 0700 when it is missing, if it is the user's alone. Nothing,
// with the reason in error, when neither will do.
std::optional<std::filesystem::path> UserRuntimeFolder(std::string& error);

// An exclusive lock (flock) on a file of the user's, held while the object lives. The kernel
// drops it when the process ends in whatever way, so a killed process leaves no stale lock.
class UserLock {
 public:
  enum class Outcome {
    kTaken,   // this process holds the lock now
    kBusy,    // another process holds it
    kFailed,  // the file cannot be opened or locked; the reason is in error
  };

  UserLock() = default;
  ~UserLock();
  UserLock(const UserLock&) = delete;
  UserLock& operator=(const UserLock&) = delete;

  // Opens the file, creating it with mode 0600 (never through a symbolic link, and only a
  // regular file of the user's), and takes the lock without waiting. A lock already held by
  // this object is kept.
  Outcome Take(const std::filesystem::path& file, std::string& error);
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace halvick::posix
