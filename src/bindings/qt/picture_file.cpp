#include "bindings/qt/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace halvick::qt {

namespace {

using Clock = std::chrono::steady_clock;

// The largest side the engine's 16-bit geometry holds.
constexpr int kMostPixels = 32767;

// strerror_r comes in two forms: the GNU one returns the text, the POSIX one fills buffer.
[[maybe_unused]] std::string ErrorTextOf(const char* text, const char*) { return text; }
[[maybe_unused]] std::string ErrorTextOf(int result, const char* buffer) {
  return result == 0 ? buffer : "unknown error";
}
std::string ErrorText(int error) {
  char buffer[256] = {};
  return ErrorTextOf(strerror_r(error, buffer, sizeof buffer), buffer);
}

std::string NotRegular(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "something else";
  return std::string("it is ") + kind + ", not a regular file";
}

std::string Mebibytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

struct FileCloser {
  int Fd;
  ~FileCloser() { ::close(Fd); }
};

std::uint32_t LittleEndian(const QByteArray& bytes, qsizetype at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// For an uncompressed BMP, whose reader shows whatever rows a cut file still holds: how many
// bytes its header asks for, when the file has fewer.
std::optional<std::uint64_t> MissingBmpBytes(const QByteArray& bytes) {
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  if (LittleEndian(bytes, 14, 4) < 40) return std::nullopt;  // an old OS/2 header
  const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
  const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
  const std::uint32_t bits = LittleEndian(bytes, 28, 2);
  const std::uint32_t compression = LittleEndian(bytes, 30, 4);
  if (compression != 0 && compression != 3) return std::nullopt;  // run-length coded
  if (width <= 0 || height == 0 || width > kMostPixels || std::abs(height) > kMostPixels) {
    return std::nullopt;  // left to the reader
  }
  const std::uint64_t row = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t needed =
      LittleEndian(bytes, 10, 4) + row * static_cast<std::uint64_t>(std::abs(height));
  if (needed <= static_cast<std::uint64_t>(bytes.size())) return std::nullopt;
  return needed;
}

PictureRead Decode(QByteArray bytes) {
  PictureRead result;
  if (const auto needed = MissingBmpBytes(bytes)) {
    result.Error = "it is cut short: " + std::to_string(bytes.size()) + " bytes of the " +
                   std::to_string(*needed) + " its header gives";
    return result;
  }
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // The header's size, before anything is decoded: a small file may claim a huge picture.
  const QSize size = reader.size();
  if (size.isValid()) {
    const std::string pixels = std::to_string(size.width()) + " x " + std::to_string(size.height());
    const auto decoded = static_cast<std::uint64_t>(size.width()) *
                         static_cast<std::uint64_t>(size.height()) * sizeof(QRgb);
    if (size.width() > kMostPixels || size.height() > kMostPixels) {
      result.Error = "it is " + pixels + " pixels, more than 32767 on a side";
      return result;
    }
    if (decoded > MaxPictureBytes()) {
      result.Error =
          "it is " + pixels + " pixels, more than " + Mebibytes(MaxPictureBytes()) + " decoded";
      return result;
    }
  }
  QImage picture = reader.read();
  if (picture.isNull()) {
    result.Error = "it cannot be read as a picture (" + reader.errorString().toStdString() + ")";
    return result;
  }
  result.Picture = picture.convertToFormat(QImage::Format_RGB32);
  return result;
}

}  // namespace

std::size_t MaxPictureBytes() {
  const int limit = QImageReader::allocationLimit();
  return static_cast<std::size_t>(limit > 0 ? limit : 256) << 20;
}

PictureRead ReadPictureFile(const std::string& path, std::size_t maxBytes) {
  PictureRead result;
  auto fail = [&result](std::string reason) {
    result.Error = std::move(reason);
    return result;
  };
  if (path.empty()) return fail("the name is empty");
  if (path.find('\0') != std::string::npos) return fail("the name holds a NUL byte");
  // A special file is never opened: opening one can block (a named pipe without a writer)
  // or act (a tape that rewinds).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fail(ErrorText(errno));
  if (!S_ISREG(info.st_mode)) return fail(NotRegular(info.st_mode));
  // Non-blocking, in case the name now names a named pipe; for a regular file the flag does
  // nothing.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(ErrorText(errno));
  const FileCloser closer{fd};
  if (::fstat(fd, &info) != 0) return fail(ErrorText(errno));
  if (!S_ISREG(info.st_mode)) return fail(NotRegular(info.st_mode));
  auto tooLarge = [&](std::uint64_t bytes) {
    return fail("it is too large: " + std::to_string(bytes) + " bytes, more than " +
                Mebibytes(maxBytes));
  };
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    return tooLarge(static_cast<std::uint64_t>(info.st_size));
  }

  // One byte more than the file's size, to see it end (or grow past the limit).
  const std::size_t most = maxBytes + 1;
  QByteArray bytes;
  bytes.resize(static_cast<qsizetype>(
      std::min(std::max(static_cast<std::size_t>(info.st_size) + 1, std::size_t{1} << 16), most)));
  std::size_t used = 0;
  for (;;) {
    if (used == static_cast<std::size_t>(bytes.size())) {
      if (used >= most) return tooLarge(used);
      bytes.resize(static_cast<qsizetype>(std::min(used * 2, most)));
    }
    const ssize_t got =
        ::read(fd, bytes.data() + used, static_cast<std::size_t>(bytes.size()) - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("reading failed: " + ErrorText(errno));
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (used > maxBytes) return tooLarge(used);
  if (used == 0) return fail("the file is empty");
  bytes.resize(static_cast<qsizetype>(used));
  return Decode(std::move(bytes));
}

std::string PrintableName(const std::string& name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  const std::size_t size = name.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    if (lead == '"' || lead == '\\') {
      text += '\\';
      text += static_cast<char>(lead);
      ++i;
      continue;
    }
    if (lead >= 0x20 && lead < 0x7f) {
      text += static_cast<char>(lead);
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence of a character that is not a control character.
    std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                        : 0;
    if (length != 0 && i + length <= size) {
      unsigned char low = 0x80, high = 0xbf;  // the second byte's range
      if (lead == 0xc2) low = 0xa0;           // U+0080 .. U+009F are controls
      if (lead == 0xe0) low = 0xa0;           // no overlong forms
      if (lead == 0xed) high = 0x9f;          // no surrogates
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;  // nothing past U+10FFFF
      bool valid = bytes[i + 1] >= low && bytes[i + 1] <= high;
      for (std::size_t k = 2; k < length && valid; ++k) {
        valid = bytes[i + k] >= 0x80 && bytes[i + k] <= 0xbf;
      }
      if (valid) {
        text.append(name, i, length);
        i += length;
        continue;
      }
    }
    text += "\\x";
    text += kHex[lead >> 4];
    text += kHex[lead & 0xf];
    ++i;
  }
  return text;
}

// One read, shared between its thread and the loads that wait for it.
struct PictureFiles::Read {
  std::mutex Lock;
  std::condition_variable Ended;
  bool Done = false;
  PictureRead Result;
  Clock::time_point Deadline;
};

PictureFiles::PictureFiles() = default;
PictureFiles::~PictureFiles() = default;

std::shared_ptr<PictureFiles::Read> PictureFiles::Start(const std::string& path) {
  auto read = std::make_shared<Read>();
  read->Deadline = Clock::now() + limit_;
  Reader reader = reader_;
  if (!reader)
    reader = [](const std::string& name) { return ReadPictureFile(name, MaxPictureBytes()); };
  try {
    std::thread([read, reader = std::move(reader), path] {
      PictureRead result = reader(path);
      const std::lock_guard<std::mutex> guard(read->Lock);
      read->Result = std::move(result);
      read->Done = true;
      read->Ended.notify_all();
    }).detach();
  } catch (const std::system_error& error) {
    Fail(path, std::string("no thread to read it: ") + error.what());
    return nullptr;
  }
  return read;
}

QImage PictureFiles::Load(const std::string& path) {
  std::shared_ptr<Read> read;
  if (const auto found = reads_.find(path); found != reads_.end()) {
    read = found->second;
  } else {
    read = Start(path);
    if (!read) return {};
    reads_.emplace(path, read);
  }

  std::unique_lock<std::mutex> guard(read->Lock);
  if (wait_) {
    // In waits that handle the events as they come: short at first, since most reads end in
    // a millisecond or two, then longer, so that a read the file system holds up costs few
    // wake-ups.
    auto slice = std::chrono::milliseconds(1);
    for (auto now = Clock::now(); !read->Done && now < read->Deadline; now = Clock::now()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(read->Deadline - now);
      guard.unlock();
      const bool going = wait_(std::min(left, slice));
      slice = std::min(slice * 2, kLongestWait);
      guard.lock();
      // The program is stopping: no picture, and nothing to report.
      if (!going) return {};
    }
  } else {
    read->Ended.wait_until(guard, read->Deadline, [&read] { return read->Done; });
  }
  if (!read->Done) {
    guard.unlock();
    const auto limit = limit_.count();
    Fail(path,
         "reading it took longer than " + (limit % 1000 == 0 ? std::to_string(limit / 1000) + " s"
                                                             : std::to_string(limit) + " ms"));
    return {};
  }
  PictureRead result = std::move(read->Result);
  guard.unlock();
  reads_.erase(path);
  if (result.Picture.isNull()) {
    Fail(path, result.Error);
    return {};
  }
  return result.Picture;
}

void PictureFiles::Fail(const std::string& path, const std::string& reason) {
  if (!reported_.insert(path).second) return;
  const std::string line = "cannot show the picture \"" + PrintableName(path) + "\": " + reason;
  if (report_) {
    report_(line);
  } else {
    std::cerr << "halvick-maze: " << line << "\n" << std::flush;
  }
}

}  // namespace halvick::qt
