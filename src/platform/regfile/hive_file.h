#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/regfile/parser.h"
#include "platform/registry_api.h"

namespace halvick::regfile {

// The hive kept in one file, shared safely between processes.
//
// Reading takes a shared flock on "<file>.lock" and caches the parsed hive on the file's stat
// identity (device, inode, size, modification time); the cached file stays open, so its inode
// number cannot be reused by a later file while the cache refers to it. A change takes the
// exclusive lock, reads the file again, applies the change and, when anything changed, writes
// a temporary file beside it (mode 0600), flushes it, renames it over the file and flushes the
// folder. A file that does not parse is renamed aside, never overwritten; a file that cannot
// be read at all makes the store read as empty and refuse changes. Not thread-safe: one
// object belongs to one thread.
class HiveFile {
 public:
  explicit HiveFile(std::filesystem::path file);
  ~HiveFile();
  HiveFile(const HiveFile&) = delete;
  HiveFile& operator=(const HiveFile&) = delete;

  // The current hive. A file that cannot be read reads as empty (reported once on stderr).
  const Hive& Read();

  // Applies change to the current hive under the exclusive lock and stores the result when it
  // differs. change returns kRegSuccess to keep its edits, anything else to drop them; that
  // result is returned. Storage failures give kRegAccessDenied or kRegWriteFault.
  RegResult Update(const std::function<RegResult(Hive&)>& change);

  const std::filesystem::path& path() const { return file_; }

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtime_ns = 0;
    std::int64_t ctime_ns = 0;
    bool operator==(const Identity&) const = default;
  };
  static Identity IdentityOf(const struct stat& st);
  enum class State {
    kUnknown,      // nothing read yet
    kMissing,      // no file: an empty hive
    kLoaded,       // hive_ holds the parsed file identified by identity_
    kUnreadable,   // the path cannot be read (a folder, no permission): empty, no changes
    kCorruptKept,  // the file does not parse and could not be set aside: empty, no changes
  };
  enum class LockMode { kShared, kExclusive };

  // Brings hive_ and state_ up to date with the file. With the exclusive lock held it always
  // reads the file again and sets a file that does not parse aside.
  void Refresh(bool exclusive_held);
  // Renames the unparseable file to an unused "<file>.corrupt-YYYYMMDD-HHMMSS[-n]".
  void SetAside(const std::string& fault, const Identity& identity);
  void ReportOnce(const std::string& message);
  void DropCache();
  // Opens the lock file (creating it, and the folder when create) and locks it; -1 on failure.
  int Lock(LockMode mode, bool create);
  RegResult Store(const Hive& hive);
  void RemoveStaleTemporaries();

  std::filesystem::path file_;
  std::filesystem::path folder_;  // where the file, its lock and its temporaries live
  std::filesystem::path lock_file_;
  State state_ = State::kUnknown;
  Hive hive_;
  Identity identity_;
  int cached_fd_ = -1;     // the file hive_ was read from, kept open while cached
  bool reported_ = false;  // the one message on stderr has been printed
  RegResult unreadable_result_ = kRegAccessDenied;  // what changes give while kUnreadable
  std::uint64_t stores_ = 0;                        // numbers this process's temporaries
};

}  // namespace halvick::regfile
