/*
 * Keeps a registry hive in a text file that several processes may read and change. Read goes
 * through Refresh, which parses the text again unless the file's stat identity matches the cached
 * one. Update tries the change on a copy, takes the exclusive lock, refreshes, applies the change
 * again and hands the result to Store, which swaps in a new file by rename. state_ links these
 * steps: it tells what hive_ stands for and whether a change may be written. Text that does not
 * parse goes to SetAside.
 */
#include "platform/regfile/hive_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

namespace halvick::regfile {

namespace {

// Closes a descriptor (releasing any flock on it) when it leaves scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool ReadAll(int fd, std::string& out) {
  out.clear();
  char buffer[16384];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    out.append(buffer, static_cast<std::size_t>(got));
  }
}

// write may take only part of the text: of 10 bytes with 6 taken, the loop goes on with the last
// 4.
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

// A rename is sure to outlast a crash only once its folder is flushed too. Failure is ignored, as
// the rename itself has already been done.
void SyncFolder(const std::filesystem::path& folder) {
  Fd dir(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// Creates every missing folder of path with mode 0700; false (errno set) on failure.
bool MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const std::filesystem::path& part : folder) {
    prefix /= part;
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

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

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
    : file_(std::move(file)),
      folder_(file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".")),
      lock_file_(file_.string() + ".lock") {}

HiveFile::~HiveFile() { DropCache(); }

// Times are nanoseconds in one number: 5 s and 20 ns give 5000000020. The ctime catches edits that
// keep the size and put the mtime back.
HiveFile::Identity HiveFile::IdentityOf(const struct stat& st) {
  return Identity{st.st_dev, st.st_ino, st.st_size,
                  std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
                  std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
}

const Hive& HiveFile::Read() {
  Refresh(false);
  return hive_;
}

// change may run twice, first on a copy of the cached hive and then on the hive read under the
// lock, so it must work from either and leave no effects outside the hive it is given.
RegResult HiveFile::Update(const std::function<RegResult(Hive&)>& change) {
  // A change that changes nothing needs neither the lock nor a write.
  Refresh(false);
  {
    Hive trial = hive_;
    RegResult result = change(trial);
    if (result != kRegSuccess) return result;
    if (trial == hive_) return kRegSuccess;
  }
  if (state_ == State::kUnreadable) return unreadable_result_;

  Fd lock(Lock(LockMode::kExclusive, true));
  if (lock.get() < 0) return ResultOfErrno(errno);
  RemoveStaleTemporaries();
  // Another process may have stored a new hive before the lock was gained; starting from the
  // cached one would drop its changes. A file that does not parse is set aside here, and the
  // change then starts from an empty hive.
  Refresh(true);
  if (state_ == State::kUnreadable) return unreadable_result_;
  if (state_ == State::kCorruptKept) return kRegAccessDenied;
  Hive next = hive_;
  RegResult result = change(next);
  if (result != kRegSuccess || next == hive_) return result;
  return Store(next);
}

void HiveFile::Refresh(bool exclusive_held) {
  auto become = [this](State state) {
    DropCache();
    hive_ = Hive();
    state_ = state;
  };
  auto unreadable = [&](int error, const std::string& why) {
    become(State::kUnreadable);
    unreadable_result_ = ResultOfErrno(error);
    ReportOnce("the registry file " + Quoted(file_) + " " + why +
               "; the default settings are used and changes are not saved.");
  };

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
  // A matching identity skips lock, read and parse. The holder of the exclusive lock gets no such
  // shortcut, since its result is about to be written back.
  if (!exclusive_held && (state_ == State::kLoaded || state_ == State::kCorruptKept) &&
      seen == identity_) {
    return;
  }

  // Reading goes on even if the shared lock cannot be had; because Store replaces the file by
  // rename, the file opened is still the whole old one or the whole new one.
  Fd shared(exclusive_held ? -1 : Lock(LockMode::kShared, false));
  // Non-blocking, so that something swapped in for the file after the stat cannot hang us.
  Fd file(OpenRetrying(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    int error = errno;
    if (error == ENOENT) return become(State::kMissing);
    return unreadable(error, std::string("cannot be read (") + std::strerror(error) + ")");
  }
  std::string text;
  // The path may have been replaced since the stat above, so type and identity come from the
  // descriptor that is read.
  if (::fstat(file.get(), &st) != 0) {
    int error = errno;
    return unreadable(error, std::string("cannot be read (") + std::strerror(error) + ")");
  }
  if (!S_ISREG(st.st_mode)) return unreadable(EACCES, "is not a regular file");
  if (!ReadAll(file.get(), text)) {
    int error = errno;
    return unreadable(error, std::string("cannot be read (") + std::strerror(error) + ")");
  }
  Identity identity = IdentityOf(st);

  ParseResult parsed = ParseRegistryText(text);
  if (parsed.ok) {
    DropCache();
    hive_ = std::move(parsed.hive);
    identity_ = identity;
    cached_fd_ = file.Release();
    state_ = State::kLoaded;
    return;
  }

  std::string fault = "line " + std::to_string(parsed.line) + ": " + parsed.error;
  if (!exclusive_held) {
    // Setting the file aside needs the exclusive lock; look again once it is held, since
    // another process may have replaced or set aside the file meanwhile.
    file.Reset();
    // The shared lock must go first: flock treats two opens of the lock file as separate holders,
    // so waiting for the exclusive lock while keeping the shared one would never end.
    shared.Reset();
    Fd exclusive(Lock(LockMode::kExclusive, false));
    // Goes one level deep at most, as a call with the lock held ends in SetAside instead of coming
    // here.
    if (exclusive.get() >= 0) return Refresh(true);
    become(State::kCorruptKept);
    identity_ = identity;
    ReportOnce("the registry file " + Quoted(file_) + " could not be read (" + fault +
               ") and cannot be set aside; it is left as it is, the default settings are used "
               "and changes are not saved.");
    return;
  }
  file.Reset();
  SetAside(fault, identity);
}

// The caller must hold the exclusive lock. link fails when the new name exists, so an earlier copy
// is not overwritten; further files set aside within the same second get the endings -2, -3 and so
// on.
void HiveFile::SetAside(const std::string& fault, const Identity& identity) {
  std::string base = file_.string() + ".corrupt-" + TimeStamp();
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    bool moved = false;
    if (::link(file_.c_str(), aside.c_str()) == 0) {
      ::unlink(file_.c_str());
      moved = true;
    } else if (errno == EEXIST) {
      continue;
    } else {
      // A file system without hard links: rename to a name that is not taken.
      struct stat st;
      if (::lstat(aside.c_str(), &st) == 0) continue;
      moved = ::rename(file_.c_str(), aside.c_str()) == 0;
      if (!moved) break;
    }
    if (moved) {
      SyncFolder(folder_);
      DropCache();
      hive_ = Hive();
      state_ = State::kMissing;
      ReportOnce("the registry file " + Quoted(file_) + " could not be read (" + fault +
                 "); it was kept as " + Quoted(aside) + " and the default settings are used.");
      return;
    }
  }
  DropCache();
  hive_ = Hive();
  state_ = State::kCorruptKept;
  identity_ = identity;
  ReportOnce("the registry file " + Quoted(file_) + " could not be read (" + fault +
             ") and cannot be set aside; it is left as it is, the default settings are used "
             "and changes are not saved.");
}

// One message per object: the first fault is shown and later ones, even of another kind, are
// dropped.
void HiveFile::ReportOnce(const std::string& message) {
  if (reported_) return;
  reported_ = true;
  std::string line = "halvick-maze: " + message + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void HiveFile::DropCache() {
  if (cached_fd_ >= 0) ::close(cached_fd_);
  cached_fd_ = -1;
}

int HiveFile::Lock(LockMode mode, bool create) {
  if (create && !MakeFolders(folder_)) return -1;
  int fd = OpenRetrying(lock_file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A reader without write permission can still use an existing lock file, as a shared flock works
  // on a read-only descriptor.
  if (fd < 0 && mode == LockMode::kShared)
    fd = OpenRetrying(lock_file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int operation = mode == LockMode::kShared ? LOCK_SH : LOCK_EX;
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) {
      int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
  }
  return fd;
}

// The caller must hold the exclusive lock. Readers see the old file until the rename puts the
// complete new one in its place; on failure the file and the cached hive stay as they were.
RegResult HiveFile::Store(const Hive& hive) {
  std::string text = WriteRegistryText(hive);
  std::string temporary =
      file_.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++stores_);
  Fd out(OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return ResultOfErrno(errno);
  // The data is flushed before the rename; otherwise a crash could leave the file's name on
  // contents that never reached the disk.
  if (!WriteAll(out.get(), text) || ::fsync(out.get()) != 0 ||
      ::rename(temporary.c_str(), file_.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return ResultOfErrno(error);
  }
  SyncFolder(folder_);
  DropCache();
  // The identity is taken after the rename, which changes the file's ctime.
  struct stat st;
  if (::fstat(out.get(), &st) != 0) {
    state_ = State::kUnknown;  // read it again next time
    return kRegSuccess;
  }
  hive_ = hive;
  identity_ = IdentityOf(st);
  cached_fd_ = out.Release();
  state_ = State::kLoaded;
  return kRegSuccess;
}

void HiveFile::RemoveStaleTemporaries() {
  // Every writer holds the exclusive lock while its temporary exists, so with the lock held
  // any temporary left in the folder belongs to a writer that died.
  const std::filesystem::path& folder = folder_;
  // For a file named user.reg this matches user.reg.tmp-812-1 but neither user.reg.lock nor the
  // copies set aside.
  std::string prefix = file_.filename().string() + ".tmp-";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = ::readdir(dir)) {
    if (std::string_view(entry->d_name).starts_with(prefix)) {
      ::unlink((folder / entry->d_name).c_str());
    }
  }
  ::closedir(dir);
}

}  // namespace halvick::regfile
