#pragma once

// A look at the registry file's lock from outside, as another program would take it (POSIX:
// the store locks "<file>.lock" with flock).

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace halvick::test {

// Whether another open of the registry file's lock file could take the exclusive lock now.
inline bool LockIsFree(const std::filesystem::path& file) {
  int fd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace halvick::test
