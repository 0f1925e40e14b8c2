/*
 * Finds a private folder for runtime files and holds an flock for as long as a descriptor stays
 * open. Both parts check type and owner before they accept a folder or file, and put the reason
 * for a failure in error. The folder is looked for anew on each call, while a UserLock keeps just
 * its descriptor, with -1 for no lock.
 */
#include "services/posix/user_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace halvick::posix {

namespace {

std::string Reason(const std::filesystem::path& path, const char* what) {
  return path.string() + ": " + what;
}

// A folder owned by this user that no one else may enter or read.
bool UsersAlone(const struct stat& info) {
  // Mode 0700 passes; 0750 leaves 050 under the mask and is refused.
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::optional<std::filesystem::path> UserRuntimeFolder(std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    struct stat info {};
    if (stat(runtime, &info) == 0 && UsersAlone(info)) return std::filesystem::path(runtime);
  }
  const char* temporary = std::getenv("TMPDIR");
  const std::filesystem::path base = temporary && temporary[0] == '/' ? temporary : "/tmp";
  const std::filesystem::path folder = base / ("halvick-maze-" + std::to_string(geteuid()));
  // A folder that already exists is no error here, since the checks below decide whether it will
  // do.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Reason(folder, std::strerror(errno));
    return std::nullopt;
  }
  // Another user may have made it first: a link or a folder of theirs will not do.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    error = Reason(folder, std::strerror(errno));
    return std::nullopt;
  }
  if (!UsersAlone(info)) {
    error = Reason(folder, "not a folder of this user's alone");
    return std::nullopt;
  }
  return folder;
}

UserLock::~UserLock() {
  if (fd_ >= 0) close(fd_);
}

UserLock::Outcome UserLock::Take(const std::filesystem::path& file, std::string& error) {
  if (fd_ >= 0) return Outcome::kTaken;
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = Reason(file, std::strerror(errno));
    return Outcome::kFailed;
  }
  struct stat info {};
  // Asked of the open descriptor, so the answer is about the very file that gets locked, whatever
  // the name leads to by now.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    close(fd);
    error = Reason(file, "not a file of this user's");
    return Outcome::kFailed;
  }
  if ((info.st_mode & 077) != 0) fchmod(fd, 0600);
  int result = 0;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Kept first because close may overwrite errno. A busy lock leaves error untouched.
    const int cause = errno;
    close(fd);
    if (cause == EWOULDBLOCK) return Outcome::kBusy;
    error = Reason(file, std::strerror(cause));
    return Outcome::kFailed;
  }
  // The descriptor must stay open, since closing it gives up the lock.
  fd_ = fd;
  return Outcome::kTaken;
}

}  // namespace halvick::posix
