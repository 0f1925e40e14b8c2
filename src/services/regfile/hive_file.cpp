#include "services/regfile/hive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "services/regfile/parser.h"
#include "services/regfile/posix_file.h"

namespace halvick::regfile {

namespace {

std::string TooLarge(std::size_t bytes) {
  return "it is too large: " + std::to_string(bytes) + " bytes, more than " +
         std::to_string(kMaxFileBytes >> 20) + " MiB";
}

// Takes the flock, polling without blocking until deadline; false (errno set) when it cannot,
// with busy set when the lock stayed taken by someone else until then. The tries are a
// millisecond apart, so that a writer that saves again and again leaves a gap that a waiting
// one finds.
bool FlockBy(int fd, int operation, std::chrono::steady_clock::time_point deadline, bool& busy) {
  busy = false;
  constexpr std::chrono::milliseconds kPause(1);
  while (true) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      busy = true;
      errno = EWOULDBLOCK;
      return false;
    }
    auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
    auto wait = std::min<std::chrono::nanoseconds>(kPause, rest);
    timespec sleep{static_cast<time_t>(wait.count() / 1000000000),
                   static_cast<long>(wait.count() % 1000000000)};
    ::nanosleep(&sleep, nullptr);
  }
}

constexpr const char* kNotMovable =
    "it cannot be set aside; it is left as it is, the default settings are used and changes "
    "are not saved";

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// One line on stderr.
void Say(const std::string& message) {
  std::string line = "halvick-maze: " + message + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

HiveFile::HiveFile(std::filesystem::path file)
    : file_(std::move(file)), folder_(FolderOf(file_)), lockFile_(file_.string() + ".lock") {}

HiveFile::HiveFile(InMemory) : inMemory_(true) {}

HiveFile::~HiveFile() {
  DropCache();
  if (groupLock_ >= 0) ::close(groupLock_);  // a group left open: its changes are not kept
}

HiveFile::Identity HiveFile::IdentityOf(const struct stat& st) {
  return Identity{st.st_dev, st.st_ino, st.st_size,
                  std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
                  std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
}

const Hive& HiveFile::Read() {
  if (inMemory_) return hive_;
  // A group holding the lock has the file and its own changes in memory.
  if (groupLock_ >= 0) return hive_;
  Refresh(false);
  if (state_ == State::kUnparsed || state_ == State::kCorruptKept) {
    ReportForFile(kReportUnparsed,
                  UnparsedMessage("it is left as it is and the default settings are used"));
  }
  return hive_;
}

RegResult HiveFile::Update(const Change& change) {
  bool changed = false;
  if (inMemory_) return change(hive_, changed);
  if (groupLock_ >= 0) {
    RegResult result = change(hive_, changed);  // stored when the group ends
    groupChanged_ = groupChanged_ || changed;
    return result;
  }
  // A change that changes nothing needs neither the lock nor a write. It is tried on the hive
  // in memory, which then no longer matches the file: that is read again under the lock.
  Refresh(false);
  RegResult tried = change(hive_, changed);
  if (!changed) {
    Read();  // reports a file that does not parse
    return tried;
  }
  if (state_ == State::kLoaded || state_ == State::kMissing) {
    Forget();
  } else {
    hive_ = Hive();  // the empty stand-in for a file that cannot be used
  }
  if (state_ == State::kUnreadable) return unreadableResult_;

  bool busy = false;
  Fd lock(Lock(LockMode::kExclusive, true, busy));
  if (lock.get() < 0) {
    int error = errno;
    if (busy) {
      if (!writeBusyReported_) {
        writeBusyReported_ = true;
        Say("the registry file " + Quoted(file_) +
            " is locked by another program that has not let go of it within " +
            std::to_string(kLockWaitMilliseconds / 1000) + " seconds; this change is not saved.");
      }
      return kRegWriteFault;
    }
    if (state_ == State::kUnparsed || state_ == State::kCorruptKept) {
      state_ = State::kCorruptKept;
      ReportForFile(kReportNotMovable, UnparsedMessage(kNotMovable));
    }
    return ResultOfErrno(error);
  }
  std::filesystem::path target = Target();
  RemoveStaleTemporaries(target);
  Refresh(true);
  if (state_ == State::kUnreadable) return unreadableResult_;
  if (state_ == State::kUnparsed || state_ == State::kCorruptKept) {
    // Another program may still be writing the file in place, or may have saved a new one
    // under the name since it was read: only a settled file is set aside.
    if (!Settled()) {
      ReportForFile(kReportBusy,
                    UnparsedMessage("it was changed moments ago, perhaps by a program still "
                                    "writing it; it is left as it is, the default settings are "
                                    "used and this change is not saved"));
      return kRegWriteFault;
    }
    if (RegResult moved = SetAside(); moved != kRegSuccess) return moved;
  } else if (state_ == State::kLoaded && !complete_ && !Settled()) {
    // An empty file, or one whose last line has no line end, may be one that a program is
    // writing in place; replacing it now would lose what that program writes next.
    ReportForFile(kReportBusy, "the registry file " + Quoted(file_) +
                                   " was changed moments ago and may still be being written; "
                                   "this change is not saved.");
    return kRegWriteFault;
  }
  changed = false;
  RegResult result = change(hive_, changed);
  if (groupDepth_ > 0) {
    // The group keeps the lock and the hive; EndChanges writes what the changes leave.
    groupChanged_ = changed;
    groupLock_ = lock.Release();
    return result;
  }
  if (!changed) return result;
  // Someone removed or replaced the lock file while it was held: another writer may hold the
  // new one, so this change is not written.
  RegResult stored = LockIsCurrent(lock.get()) ? Store(hive_) : kRegWriteFault;
  if (stored != kRegSuccess) Forget();  // the hive in memory holds what the file does not
  return stored;
}

void HiveFile::BeginChanges() { ++groupDepth_; }

RegResult HiveFile::EndChanges() {
  if (groupDepth_ == 0 || --groupDepth_ > 0 || groupLock_ < 0) return kRegSuccess;
  Fd lock(std::exchange(groupLock_, -1));
  RegResult result = kRegSuccess;
  if (groupChanged_) {
    // A lock file removed or replaced while it was held shuts nobody out: not written.
    result = LockIsCurrent(lock.get()) ? Store(hive_) : kRegWriteFault;
    if (result != kRegSuccess) Forget();  // the hive in memory holds what the file does not
  }
  groupChanged_ = false;
  return result;
}

void HiveFile::Forget() {
  DropCache();
  hive_ = Hive();
  state_ = State::kUnknown;
  complete_ = true;
}

void HiveFile::Refresh(bool exclusiveHeld) {
  auto become = [this](State state) {
    DropCache();
    hive_ = Hive();
    state_ = state;
    complete_ = true;
  };
  auto unreadable = [&](int error, const std::string& why) {
    become(State::kUnreadable);
    unreadableResult_ = ResultOfErrno(error);
    ReportOnce("the registry file " + Quoted(file_) + " " + why +
               "; the default settings are used and changes are not saved.");
  };
  if (file_.empty()) {
    become(State::kUnreadable);
    unreadableResult_ = kRegAccessDenied;
    ReportOnce(
        "no home folder is known, so the settings have no file; the default settings are used "
        "and changes are not saved.");
    return;
  }

  struct stat st;
  if (::stat(file_.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      become(State::kMissing);
    } else {
      int error = errno;
      unreadable(error, std::string("cannot be reached (") + std::strerror(error) + ")");
    }
    return;
  }
  if (S_ISDIR(st.st_mode)) return unreadable(EISDIR, "is a folder, not a file");
  if (!S_ISREG(st.st_mode)) return unreadable(EACCES, "is not a regular file");

  Identity seen = IdentityOf(st);
  if (!exclusiveHeld &&
      (state_ == State::kLoaded || state_ == State::kUnparsed || state_ == State::kCorruptKept) &&
      seen == identity_) {
    return;
  }

  Fd shared;
  if (!exclusiveHeld) {
    bool busy = false;
    shared.Reset(Lock(LockMode::kShared, false, busy));
    if (busy) {
      // A writer holds the lock and does not finish (stopped, perhaps): go on with what was
      // read before rather than wait for it.
      if (!readBusyReported_) {
        readBusyReported_ = true;
        Say("the registry file " + Quoted(file_) +
            " is locked by another program that has not let go of it within " +
            std::to_string(kLockWaitMilliseconds / 1000) + " seconds; " +
            (state_ == State::kLoaded ? "the settings read before are used."
                                      : "the default settings are used."));
      }
      return;
    }
  }
  // Non-blocking, so that something swapped in for the file after the stat cannot hang us.
  Fd file(OpenRetrying(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    int error = errno;
    if (error == ENOENT) return become(State::kMissing);
    return unreadable(error, std::string("cannot be read (") + std::strerror(error) + ")");
  }
  std::string text;
  if (::fstat(file.get(), &st) != 0) {
    int error = errno;
    return unreadable(error, std::string("cannot be read (") + std::strerror(error) + ")");
  }
  if (!S_ISREG(st.st_mode)) return unreadable(EACCES, "is not a regular file");
  // Taken before reading, so that a write during the read shows as a change (see Settled).
  Identity identity = IdentityOf(st);
  auto tooLarge = [&](std::size_t bytes) {
    // Refused like a file that does not parse, without reading it all.
    become(State::kUnparsed);
    identity_ = identity;
    cachedFd_ = file.Release();
    fault_ = TooLarge(bytes);
  };
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
    return tooLarge(static_cast<std::size_t>(st.st_size));
  }
  if (!ReadAll(file.get(), text, static_cast<std::size_t>(st.st_size), kMaxFileBytes)) {
    int error = errno;
    return unreadable(error, std::string("cannot be read (") + std::strerror(error) + ")");
  }
  if (text.size() > kMaxFileBytes) return tooLarge(text.size());  // it grew meanwhile
  hive_ = Hive();  // not kept beside the new one while that is parsed

  ParseResult parsed = ParseRegistryText(text);
  become(parsed.Ok ? State::kLoaded : State::kUnparsed);
  identity_ = identity;
  cachedFd_ = file.Release();
  complete_ = !text.empty() && text.back() == '\n';
  if (parsed.Ok) {
    hive_ = std::move(parsed.Parsed);
  } else {
    fault_ = "line " + std::to_string(parsed.Line) + ": " + parsed.Error;
  }
}

bool HiveFile::Settled() const {
  struct stat held;
  struct stat named;
  if (cachedFd_ < 0 || ::fstat(cachedFd_, &held) != 0) return false;
  if (::lstat(Target().c_str(), &named) != 0) return false;
  Identity nowHeld = IdentityOf(held);
  Identity nowNamed = IdentityOf(named);
  auto same = [this](const Identity& other) {
    return other.Device == identity_.Device && other.Inode == identity_.Inode &&
           other.Size == identity_.Size && other.MtimeNs == identity_.MtimeNs;
  };
  if (!same(nowHeld) || !same(nowNamed)) return false;
  timespec clock{};
  ::clock_gettime(CLOCK_REALTIME, &clock);
  std::int64_t nowNs = std::int64_t{clock.tv_sec} * 1000000000 + clock.tv_nsec;
  // A modification time in the future counts as recent too, within the same margin (a clock
  // a little ahead); far in the future it cannot be a program writing now.
  std::int64_t ageNs = nowNs - identity_.MtimeNs;
  constexpr std::int64_t kSettleNs = kSettleSeconds * 1000000000;
  return ageNs >= kSettleNs || ageNs <= -kSettleNs;
}

RegResult HiveFile::SetAside() {
  std::filesystem::path target = Target();
  std::string base = target.string() + ".corrupt-" + TimeStamp();
  auto isReadFile = [this](const char* path) {
    struct stat st;
    return ::lstat(path, &st) == 0 && st.st_dev == identity_.Device && st.st_ino == identity_.Inode;
  };
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    bool moved = false;
    if (::link(target.c_str(), aside.c_str()) == 0) {
      if (!isReadFile(aside.c_str())) {
        // Another program saved a new file under the name since the check: leave it.
        ::unlink(aside.c_str());
        state_ = State::kUnknown;
        return kRegWriteFault;
      }
      if (!isReadFile(target.c_str())) {
        // A new file was saved under the name just now; it replaces the unparseable one,
        // so neither is touched further, and the change waits for the next call.
        ::unlink(aside.c_str());
        state_ = State::kUnknown;
        return kRegWriteFault;
      }
      ::unlink(target.c_str());
      moved = true;
    } else if (errno == EEXIST) {
      continue;
    } else {
      // A file system without hard links: rename to a name that is not taken.
      struct stat st;
      if (::lstat(aside.c_str(), &st) == 0) continue;
      moved = ::rename(target.c_str(), aside.c_str()) == 0;
      if (!moved) break;
    }
    if (moved) {
      SyncFolder(FolderOf(target));
      std::string message = "the registry file " + Quoted(file_) + " could not be read (" + fault_ +
                            "); it was kept as " + Quoted(aside) +
                            " and the default settings are used.";
      DropCache();
      hive_ = Hive();
      state_ = State::kMissing;
      complete_ = true;
      Say(message);
      return kRegSuccess;
    }
  }
  state_ = State::kCorruptKept;
  ReportForFile(kReportNotMovable, UnparsedMessage(kNotMovable));
  return kRegAccessDenied;
}

std::filesystem::path HiveFile::Target() const { return LinkTarget(file_, folder_); }

std::string HiveFile::UnparsedMessage(const std::string& outcome) const {
  return "the registry file " + Quoted(file_) + " could not be read (" + fault_ + "); " + outcome +
         ".";
}

void HiveFile::ReportOnce(const std::string& message) {
  if (reported_) return;
  reported_ = true;
  Say(message);
}

void HiveFile::ReportForFile(Report kind, const std::string& message) {
  if (reportedKinds_ == 0 || !(reportedIdentity_ == identity_)) {
    reportedIdentity_ = identity_;
    reportedKinds_ = 0;
  }
  if ((reportedKinds_ & kind) != 0) return;
  reportedKinds_ |= kind;
  Say(message);
}

void HiveFile::DropCache() {
  if (cachedFd_ >= 0) ::close(cachedFd_);
  cachedFd_ = -1;
}

int HiveFile::Lock(LockMode mode, bool create, bool& busy) {
  busy = false;
  if (create && !MakeFolders(folder_)) return -1;
  // After a wait that ran out, calls only try, until a lock is taken again.
  auto deadline = std::chrono::steady_clock::now();
  if (!lockBusy_) deadline += std::chrono::milliseconds(kLockWaitMilliseconds);
  // A lock on a lock file that was removed or replaced meanwhile shuts nobody out: take the
  // one at the name again (a few times at most).
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = OpenRetrying(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && mode == LockMode::kShared)
      fd = OpenRetrying(lockFile_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int operation = mode == LockMode::kShared ? LOCK_SH : LOCK_EX;
    if (!FlockBy(fd, operation, deadline, busy)) {
      int error = errno;
      ::close(fd);
      if (busy) lockBusy_ = true;
      errno = error;
      return -1;
    }
    if (LockIsCurrent(fd)) {
      lockBusy_ = readBusyReported_ = writeBusyReported_ = false;
      return fd;
    }
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

bool HiveFile::LockIsCurrent(int fd) const {
  struct stat held;
  struct stat named;
  return ::fstat(fd, &held) == 0 && ::stat(lockFile_.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

RegResult HiveFile::Store(const Hive& hive) {
  std::string text = WriteRegistryText(hive);
  if (text.size() > kMaxFileBytes) {
    // A file the next read would refuse is not written.
    Say("the registry file " + Quoted(file_) + " would grow to " + std::to_string(text.size()) +
        " bytes, more than " + std::to_string(kMaxFileBytes >> 20) +
        " MiB; this change is not saved.");
    return kRegWriteFault;
  }
  // Through a symbolic link the target is replaced, beside itself, so the link stays.
  std::filesystem::path target = Target();
  std::string temporary =
      target.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++stores_);
  Fd out(ReplaceWithTemporary(target, temporary, text));
  if (out.get() < 0) return ResultOfErrno(errno);
  DropCache();
  // The identity is taken after the rename, which changes the file's ctime.
  struct stat st;
  if (::fstat(out.get(), &st) != 0) {
    state_ = State::kUnknown;  // read it again next time
    return kRegSuccess;
  }
  if (&hive != &hive_) hive_ = hive;
  identity_ = IdentityOf(st);
  cachedFd_ = out.Release();
  state_ = State::kLoaded;
  complete_ = true;
  return kRegSuccess;
}

void HiveFile::RemoveStaleTemporaries(const std::filesystem::path& target) {
  // Every writer holds the exclusive lock while its temporary exists, so with the lock held
  // any temporary left beside the target belongs to a writer that died.
  RemoveEntriesStartingWith(FolderOf(target), target.filename().string() + ".tmp-");
}

}  // namespace halvick::regfile
