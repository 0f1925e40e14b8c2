#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "services/regfile/hive.h"
#include "settings/registry_api.h"

namespace halvick::regfile {

// The hive kept in one file, shared safely between processes.
//
// Reading takes a shared flock on "<file>.lock" and caches the parsed hive on the file's stat
// identity (device, inode, size, modification time); the cached file stays open, so its inode
// number cannot be reused by a later file while the cache refers to it. A change takes the
// exclusive lock (checked to be on the file that bears the lock's name), reads the file again,
// applies the change and, when anything changed, writes a temporary file beside it (mode
// 0600), flushes it, renames it over the file and flushes the folder. When the file is a
// symbolic link, the link's target is written and the link stays.
//
// Lock waits are bounded (kLockWaitMilliseconds): a change that cannot take the exclusive lock
// in time fails with kRegWriteFault; a read that cannot take the shared lock goes on with the
// hive it read last (empty when none); each says so once, and until a lock is taken again
// later calls only try the lock instead of waiting. Between BeginChanges and EndChanges the
// first change that changes something keeps the exclusive lock; the following changes apply
// to the hive in memory, and EndChanges writes them all at once. A text larger than
// kMaxFileBytes is neither read (it counts as a file that does not parse) nor written.
//
// A file that does not parse reads as empty and is never overwritten. Only a change sets it
// aside (renames it), and only once it has settled: the file read is still the one at the
// path, unchanged, and last modified at least kSettleSeconds ago, since another program may
// still be writing it in place. Until then changes are refused with kRegWriteFault. The same
// holds for an empty file or one whose last line has no line end. A file that cannot be read
// at all, or an empty path (no home folder), makes the store read as empty and refuse
// changes. Not thread-safe: one object belongs to one thread.
class HiveFile {
 public:
  explicit HiveFile(std::filesystem::path file);
  // A hive of this process alone, with no file: it starts empty, its changes stay in memory,
  // and nothing is read, written or locked.
  struct InMemory {};
  explicit HiveFile(InMemory);
  ~HiveFile();
  HiveFile(const HiveFile&) = delete;
  HiveFile& operator=(const HiveFile&) = delete;

  // How long a file must have been left alone before a change may set it aside or replace
  // a file that looks cut short.
  static constexpr std::int64_t kSettleSeconds = 2;
  // How long a call waits for another process's lock on the file before it gives up.
  static constexpr std::int64_t kLockWaitMilliseconds = 2000;

  // The current hive. A file that cannot be read reads as empty (reported on stderr once per
  // object, or for a file that does not parse once per file identity).
  const Hive& Read();

  // Applies change to the current hive under the exclusive lock and stores the result when it
  // changed something. change sets changed when it edited the hive and returns its result
  // (returned here); a change that fails leaves the hive alone. Storage failures give
  // kRegAccessDenied or kRegWriteFault (also when the lock stays taken for
  // kLockWaitMilliseconds). Inside a group the store waits for EndChanges.
  using Change = std::function<RegResult(Hive&, bool& changed)>;
  RegResult Update(const Change& change);

  // Opens a group of changes; groups nest, and only the outermost one counts. Nothing is
  // locked until a change changes something.
  void BeginChanges();
  // Closes a group. At the outermost end the changes made since the lock was taken are
  // written in one rewrite and the lock is released; kRegWriteFault (or kRegAccessDenied)
  // when they could not be written, and then none of them is kept.
  RegResult EndChanges();

  const std::filesystem::path& Path() const { return file_; }

 private:
  struct Identity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    std::int64_t MtimeNs = 0;
    std::int64_t CtimeNs = 0;
    bool operator==(const Identity&) const = default;
  };
  static Identity IdentityOf(const struct stat& st);
  enum class State {
    kUnknown,      // nothing read yet
    kMissing,      // no file: an empty hive
    kLoaded,       // hive_ holds the parsed file identified by identity_
    kUnreadable,   // the path cannot be read (a folder, no permission, none): empty, no changes
    kUnparsed,     // the file identified by identity_ does not parse (fault_): empty
    kCorruptKept,  // the same, and it could not be set aside: empty, no changes
  };
  enum class LockMode { kShared, kExclusive };
  // What a message about the file identified by identity_ said; each is printed once per
  // identity.
  enum Report : unsigned { kReportUnparsed = 1, kReportBusy = 2, kReportNotMovable = 4 };

  // Brings hive_ and state_ up to date with the file. With the exclusive lock held it always
  // reads the file again.
  void Refresh(bool exclusiveHeld);
  // Whether the file read (cachedFd_, identity_) is still the one at Target(), unchanged,
  // and modified at least kSettleSeconds ago.
  bool Settled() const;
  // Moves the unparseable file to an unused "<target>.corrupt-YYYYMMDD-HHMMSS[-n]". Returns
  // kRegSuccess when it is gone from its place, else the result the change gives.
  RegResult SetAside();
  // Where the file's bytes live: the target of a symbolic link at file_ (one level), else
  // file_.
  std::filesystem::path Target() const;
  void ReportOnce(const std::string& message);
  void ReportForFile(Report kind, const std::string& message);
  std::string UnparsedMessage(const std::string& outcome) const;
  void DropCache();
  // Opens the lock file (creating it, and the folder when create) and locks it, waiting up to
  // kLockWaitMilliseconds (not at all while lockBusy_); -1 on failure, with busy set when
  // another process held the lock for the whole wait.
  int Lock(LockMode mode, bool create, bool& busy);
  // Forgets the hive in memory, so that the next call reads the file again.
  void Forget();
  // Whether the locked descriptor is still the file named lockFile_.
  bool LockIsCurrent(int fd) const;
  RegResult Store(const Hive& hive);
  void RemoveStaleTemporaries(const std::filesystem::path& target);

  bool inMemory_ = false;  // no file behind the hive
  std::filesystem::path file_;
  std::filesystem::path folder_;  // where the file, its lock and its temporaries live
  std::filesystem::path lockFile_;
  State state_ = State::kUnknown;
  Hive hive_;
  Identity identity_;
  int cachedFd_ = -1;           // the file hive_ was read from, kept open while cached
  bool complete_ = true;        // the file read ends with a line end (or is missing)
  std::string fault_;           // why the file does not parse, while kUnparsed or kCorruptKept
  bool reported_ = false;       // the one message about an unusable path has been printed
  Identity reportedIdentity_;   // the file the messages in reportedKinds_ were about
  unsigned reportedKinds_ = 0;  // Report bits
  RegResult unreadableResult_ = kRegAccessDenied;  // what changes give while kUnreadable
  std::uint64_t stores_ = 0;                       // numbers this process's temporaries
  bool lockBusy_ = false;           // a wait for the lock ran out; no call waits until one is taken
  bool readBusyReported_ = false;   // a read found the lock taken and said so
  bool writeBusyReported_ = false;  // a change found the lock taken and said so
  int groupDepth_ = 0;              // open BeginChanges
  int groupLock_ = -1;              // the exclusive lock a group holds, or -1
  bool groupChanged_ = false;       // a change in the group changed the hive
};

}  // namespace halvick::regfile
