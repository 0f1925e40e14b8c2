/*
 * Lets a file's contents be swapped as a whole: ReplaceWithTemporary fills a fresh file, flushes
 * it and renames it over the target, so opening that name finds the old text or the new text. The
 * open, read and write loops retry only after EINTR. Other failures reach the caller through
 * errno, which must therefore be read before a later call can change it.
 */
#include "services/regfile/posix_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace halvick::regfile {

void Fd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool ReadAll(int fd, std::string& out, std::size_t expected, std::size_t limit) {
  out.clear();
  // The extra byte lets a caller tell a text of exactly limit bytes from a longer one. With limit
  // 10 and a 25-byte file, the first read asks for 11 bytes and the loop ends with out.size() at
  // 11.
  out.reserve(std::min(expected, limit) + 1);
  char buffer[16384];
  while (out.size() <= limit) {
    ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit + 1 - out.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

void SyncFolder(const std::filesystem::path& folder) {
  Fd dir(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

bool MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const std::filesystem::path& part : folder) {
    prefix /= part;
    // EEXIST also comes back when a plain file has the name, so the stat after the loop checks
    // what the whole path leads to.
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

std::filesystem::path LinkTarget(const std::filesystem::path& file,
                                 const std::filesystem::path& folder) {
  char link[4096];
  ssize_t length = ::readlink(file.c_str(), link, sizeof link);
  // A length that fills the buffer may mean a target cut short, so it is treated like no link.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link) return file;
  std::filesystem::path target(std::string(link, static_cast<std::size_t>(length)));
  return target.is_absolute() ? target : folder / target;
}

int ReplaceWithTemporary(const std::filesystem::path& target, const std::string& temporary,
                         std::string_view text) {
  // O_EXCL makes this fail on an existing name, and the return below then leaves that file alone.
  Fd out(OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return -1;
  // The flush must come before the rename, or a crash could leave the target's name on incomplete
  // data.
  if (!WriteAll(out.get(), text) || ::fsync(out.get()) != 0 ||
      ::rename(temporary.c_str(), target.c_str()) != 0) {
    // Kept because unlink and close may overwrite errno.
    int error = errno;
    ::unlink(temporary.c_str());
    out.Reset();
    errno = error;
    return -1;
  }
  SyncFolder(FolderOf(target));
  return out.Release();
}

void RemoveEntriesStartingWith(const std::filesystem::path& folder, std::string_view prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = ::readdir(dir)) {
    if (std::string_view(entry->d_name).starts_with(prefix)) {
      ::unlink((folder / entry->d_name).c_str());
    }
  }
  ::closedir(dir);
}

RegResult ResultOfErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
      return kRegAccessDenied;
    case ENOMEM:
      return kRegNotEnoughMemory;
    default:
      return kRegWriteFault;
  }
}

}  // namespace halvick::regfile
