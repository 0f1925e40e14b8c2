#pragma once

// The POSIX file helpers under the registry file's store: descriptors closed by scope, reads
// and writes that survive interruptions, folders made private, a file replaced by a flushed
// temporary, and file errors as registry results. They decide nothing about locks or about
// which file to keep (hive_file.h does).

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "settings/registry_api.h"

namespace halvick::regfile {

// Closes a descriptor (releasing any flock on it) when it leaves scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1);

 private:
  int fd_;
};

// open(2), tried again when a signal interrupts it; -1 with errno set on failure.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

// Reads to the end, or to one byte past limit; expected is the size to make room for. False
// (errno set) on a read error.
bool ReadAll(int fd, std::string& out, std::size_t expected, std::size_t limit);

// Writes all of text; false (errno set) on a write error.
bool WriteAll(int fd, std::string_view text);

// The folder a file lies in ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& file);

// Flushes a folder's entries (a rename or unlink in it) to the disk, as far as it can.
void SyncFolder(const std::filesystem::path& folder);

// Creates every missing folder of the path with mode 0700; false (errno set) on failure or
// when the path is not a folder.
bool MakeFolders(const std::filesystem::path& folder);

// Where the bytes of a file live: the target of a symbolic link at file (one level, relative
// to folder when the link is relative), else file itself.
std::filesystem::path LinkTarget(const std::filesystem::path& file,
                                 const std::filesystem::path& folder);

// Replaces target with text: writes the new temporary file (mode 0600, which must not exist),
// flushes it, renames it over target and flushes the folder. The descriptor of the new file,
// still open; -1 with errno set on failure, with the temporary removed.
int ReplaceWithTemporary(const std::filesystem::path& target, const std::string& temporary,
                         std::string_view text);

// Removes the entries of folder whose names begin with prefix.
void RemoveEntriesStartingWith(const std::filesystem::path& folder, std::string_view prefix);

// The registry result of a failed file operation's errno.
RegResult ResultOfErrno(int error);

}  // namespace halvick::regfile
