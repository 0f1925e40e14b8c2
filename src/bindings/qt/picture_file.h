#pragma once

// The saver's pictures, read so that no file can hang it: only regular files are opened for
// reading, by the exact bytes of their names, on a thread of their own, while the caller
// keeps handling its events.

#include <QImage>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace halvick::qt {

// A picture file read and decoded: the picture (RGB32), or, when it is null, why not.
struct PictureRead {
  QImage Picture;
  std::string Error;
};

// Reads the file that path names (any bytes but NUL) into memory and decodes it (BMP, PNG or
// JPEG, whatever the name says). A named pipe, device, folder or socket is refused without
// being opened for reading, and a file of more than maxBytes is not read. Blocks for as long
// as the file system does.
PictureRead ReadPictureFile(const std::string& path, std::size_t maxBytes);

// The largest picture file read: the image reader's allocation limit, since no file larger
// than that decodes within it.
std::size_t MaxPictureBytes();

// A file name for messages: printable ASCII and well-formed UTF-8 as they are, quotes and
// backslashes escaped, every other byte as \xNN.
std::string PrintableName(const std::string& name);

// The pictures of one run. Each file is read on a thread of its own; Load waits for it in the
// caller's own wait, which handles events, and gives up at once when the program is stopping
// or once the read has taken longer than the time limit. A read that never returns is left
// behind; a later load of the same file does not start another. A picture that cannot be
// shown is reported once per run, with its name and the reason.
class PictureFiles {
 public:
  // Handles events as they come for the time given; false once the program is stopping.
  using Wait = std::function<bool(std::chrono::milliseconds)>;
  using Reader = std::function<PictureRead(const std::string&)>;
  using Report = std::function<void(const std::string&)>;
  static constexpr std::chrono::milliseconds kTimeLimit = std::chrono::seconds(10);
  // The longest of the waits between two looks at a read under way.
  static constexpr std::chrono::milliseconds kLongestWait = std::chrono::milliseconds(32);

  PictureFiles();
  ~PictureFiles();
  PictureFiles(const PictureFiles&) = delete;
  PictureFiles& operator=(const PictureFiles&) = delete;

  // Without a wait, Load blocks until the read ends or the time limit passes (for programs
  // with no events to handle).
  void SetWait(Wait wait) { wait_ = std::move(wait); }
  // ReadPictureFile with MaxPictureBytes() unless set.
  void SetReader(Reader reader) { reader_ = std::move(reader); }
  // One line for each picture that cannot be shown; standard error unless set.
  void SetReport(Report report) { report_ = std::move(report); }
  void SetTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }

  // The picture of the file; null when there is none (the program is stopping, or the file
  // cannot be shown, which is reported).
  QImage Load(const std::string& path);

 private:
  struct Read;
  std::shared_ptr<Read> Start(const std::string& path);
  void Fail(const std::string& path, const std::string& reason);

  Wait wait_;
  Reader reader_;
  Report report_;
  std::chrono::milliseconds limit_ = kTimeLimit;
  // Reads not yet taken, by file name: those still under way and those left behind.
  std::map<std::string, std::shared_ptr<Read>> reads_;
  std::set<std::string> reported_;
};

}  // namespace halvick::qt
