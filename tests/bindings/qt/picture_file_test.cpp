// Picture files: which files are read and what each refusal says, and the wait for a read
// that the file system holds up.
#include "bindings/qt/picture_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bindings/qt/event_loop.h"
#include "files.h"
#include "pacing/paced_yielder.h"
#include "picture_samples.h"
#include "temp_folder.h"

namespace halvick::qt {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Reads on a thread, so that a read that blocks fails the test instead of hanging it.
std::optional<PictureRead> ReadWithin(const std::string& path, std::size_t maxBytes) {
  // The promise is shared because the detached thread can outlive this call: after a timeout, a
  // read that ends late still sets a live promise. The path is captured by value for the same
  // reason.
  auto promise = std::make_shared<std::promise<PictureRead>>();
  auto result = promise->get_future();
  std::thread([promise, path, maxBytes] {
    promise->set_value(ReadPictureFile(path, maxBytes));
  }).detach();
  // Giving up returns an empty optional and leaves the blocked thread behind, so the caller must
  // test the result before using it.
  if (result.wait_for(10s) != std::future_status::ready) return std::nullopt;
  return result.get();
}

// One refusal to provoke. Reason is searched for inside the error, so the rest of the message may
// change without breaking the case.
struct BadFile {
  const char* Kind;
  std::function<std::string(const fs::path&)> Make;  // makes the file, returns its name
  std::string Reason;                                // part of the error
};

TEST(PictureFile, OnlyRegularFilesAreReadAndEveryRefusalSaysWhy) {
  test::TempFolder folder;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(qRgb(0, 200, 0));
  const fs::path good = folder.Path() / "good.bmp";
  ASSERT_TRUE(picture.save(QString::fromStdString(good.string()), "BMP"));
  const std::string goodBytes = test::ReadFileBytes(good);
  const fs::path png = folder.Path() / "good.png";
  // The pixels vary so that the PNG holds a good amount of compressed data and a cut at two thirds
  // loses part of it; one flat colour would shrink to very little.
  QImage noisy(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) noisy.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 255));
  }
  ASSERT_TRUE(noisy.save(QString::fromStdString(png.string()), "PNG"));
  const std::string goodPng = test::ReadFileBytes(png);

  const BadFile cases[] = {
      {"named pipe without a writer",
       [](const fs::path& dir) {
         const auto name = dir / "pipe.bmp";
         // A plain open of a pipe for reading blocks until a writer comes, and none ever does
         // here. This is the hang that ReadWithin turns into a failure.
         mkfifo(name.c_str(), 0600);
         return name.string();
       },
       "it is a named pipe, not a regular file"},
      {"link to a named pipe",
       [](const fs::path& dir) {
         // The cases share one folder, so this pipe needs a name of its own. The expected reason
         // names the pipe, not the link: the kind is judged after the link is followed.
         mkfifo((dir / "pipe2").c_str(), 0600);
         fs::create_symlink(dir / "pipe2", dir / "link.bmp");
         return (dir / "link.bmp").string();
       },
       "it is a named pipe, not a regular file"},
      {"folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "folder.bmp");
         return (dir / "folder.bmp").string();
       },
       "it is a folder, not a regular file"},
      {"character device", [](const fs::path&) { return std::string("/dev/zero"); },
       "it is a character device, not a regular file"},
      {"socket",
       [](const fs::path& dir) {
         const auto name = (dir / "socket.bmp").string();
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The address starts zeroed and one byte is held back, so the path stays terminated
         // although copy adds no terminator. A temporary folder with a very long path would be cut
         // here, and the socket would then not be found under the returned name.
         name.copy(address.sun_path, sizeof address.sun_path - 1);
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         // Binding is what creates the socket's entry in the folder. Closing the descriptor does
         // not remove it, so the name is still there to be read.
         bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
         close(fd);
         return name;
       },
       "it is a socket, not a regular file"},
      {"missing file", [](const fs::path& dir) { return (dir / "missing.bmp").string(); },
       "No such file or directory"},
      {"missing file under a name that is not UTF-8",
       [](const fs::path& dir) { return (dir / "\xff\xfe.bmp").string(); },
       "No such file or directory"},
      {"zero bytes",
       [](const fs::path& dir) {
         test::WriteFileBytes(dir / "empty.bmp", "");
         return (dir / "empty.bmp").string();
       },
       "the file is empty"},
      {"truncated BMP",
       [&goodBytes](const fs::path& dir) {
         // The whole file is 54 header bytes plus 30 rows of 40 pixels at 3 bytes, 3654 in all; a
         // third of that is 1218. Both numbers appear in the expected reason, so another picture
         // size changes them.
         test::WriteFileBytes(dir / "cut.bmp", goodBytes.substr(0, goodBytes.size() / 3));
         return (dir / "cut.bmp").string();
       },
       "it is cut short: 1218 bytes of the 3654 its header gives"},
      {"truncated PNG",
       [&goodPng](const fs::path& dir) {
         // The cut file must also stay within the 4096 bytes the loop allows, or the refusal would
         // be about its size instead.
         test::WriteFileBytes(dir / "cut.png", goodPng.substr(0, goodPng.size() * 2 / 3));
         return (dir / "cut.png").string();
       },
       "it cannot be read as a picture"},
      {"not a picture",
       [](const fs::path& dir) {
         test::WriteFileBytes(dir / "text.bmp", "just some text\n");
         return (dir / "text.bmp").string();
       },
       "it cannot be read as a picture"},
      {"header of a huge picture",
       [](const fs::path& dir) {
         // Each side is below 32767, so it is the decoded size that refuses this one: 400 million
         // pixels.
         test::WriteFileBytes(dir / "bomb.png", test::PngHeader(20000, 20000));
         return (dir / "bomb.png").string();
       },
       "it is 20000 x 20000 pixels, more than " + std::to_string(MaxPictureBytes() >> 20) +
           " MiB decoded"},
      {"BMP header of a huge picture",
       [](const fs::path& dir) {
         // The expected size comes from the dimensions: 20000 rows of 60000 bytes plus 54 is
         // 1200000054. The size field of this header says 54, which is the file's true length, so
         // trusting that field would not find it short.
         test::WriteFileBytes(dir / "bomb.bmp", test::BmpHeader(20000, 20000));
         return (dir / "bomb.bmp").string();
       },
       "it is cut short: 54 bytes of the 1200000054 its header gives"},
      {"header wider than the geometry holds",
       [](const fs::path& dir) {
         // This file lacks its pixels too, yet the reason is its width, so the side limit has to
         // be checked before the length.
         test::WriteFileBytes(dir / "wide.bmp", test::BmpHeader(40000, 1));
         return (dir / "wide.bmp").string();
       },
       "it is 40000 x 1 pixels, more than 32767 on a side"},
      {"file over the size limit",
       [](const fs::path& dir) {
         // The limit is 4096 bytes and the message gives whole MiB, hence 0. The content is no
         // picture either, so the size must be checked before decoding.
         test::WriteFileBytes(dir / "large.bmp", std::string(5000, 'x'));
         return (dir / "large.bmp").string();
       },
       "it is too large: 5000 bytes, more than 0 MiB"},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.Kind);
    const std::string name = bad.Make(folder.Path());
    const auto read = ReadWithin(name, 4096);
    // A timeout ends the whole test here, since the lines below need a result.
    ASSERT_TRUE(read) << "the read did not end";
    EXPECT_TRUE(read->Picture.isNull());
    EXPECT_NE(read->Error.find(bad.Reason), std::string::npos) << read->Error;
  }

  // Any bytes that name a file reach it; the limit is the file's size.
  const fs::path odd = folder.Path() / "\xff\x01 \"b\".bmp";
  fs::copy_file(good, odd);
  for (const fs::path& name : {good, odd}) {
    SCOPED_TRACE(name.string());
    // The limit is inclusive: a file of exactly that many bytes is read, and the check after the
    // loop shows that one byte less refuses it.
    const auto read = ReadWithin(name.string(), goodBytes.size());
    ASSERT_TRUE(read);
    ASSERT_FALSE(read->Picture.isNull()) << read->Error;
    EXPECT_EQ(read->Picture.size(), QSize(40, 30));
    EXPECT_EQ(read->Picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(read->Picture.pixel(5, 5), qRgb(0, 200, 0));
  }
  EXPECT_NE(ReadWithin(good.string(), goodBytes.size() - 1)->Error.find("too large"),
            std::string::npos);
}

TEST(PictureFile, NamesAreShownAsPrintableText) {
  // Printable UTF-8 stays as it is, quotes and backslashes gain a backslash, and other bytes
  // become \x and two hex digits. U+0085 is valid UTF-8 but a control character, so both its bytes
  // are escaped. The literals are split after \xa5 because the following b would be taken as
  // another hex digit.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/a/picture.bmp", "/home/a/picture.bmp"},
      {"say \"hi\"\\.bmp", "say \\\"hi\\\"\\\\.bmp"},
      {"Bl\xc3\xa5"
       "b\xc3\xa6r \xe2\x82\xac \xf0\x9f\x98\x80",
       "Bl\xc3\xa5"
       "b\xc3\xa6r \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xff\xfe.bmp", "\\xff\\xfe.bmp"},
      {"cut \xc3", "cut \\xc3"},
      {"\x1b[31mred\n", "\\x1b[31mred\\x0a"},
      {"C1 \xc2\x85", "C1 \\xc2\\x85"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(PrintableName(name), shown);
}

// A file system that holds a read until it is let go, counting the reads that begin.
class HeldReads {
 public:
  PictureFiles::Reader Reader() {
    // The reader owns a share of the state, so a read still running on another thread stays valid
    // after this object is gone.
    return [state = state_](const std::string&) {
      // Counted before the wait, so a held read already shows in Started, which reads the atomic
      // without the lock.
      ++state->Started;
      std::unique_lock<std::mutex> guard(state->Lock);
      // Free is never set back, so reads that begin after the release pass straight through.
      state->Released.wait(guard, [&] { return state->Free; });
      PictureRead read;
      read.Picture = QImage(3, 2, QImage::Format_RGB32);
      read.Picture.fill(qRgb(1, 2, 3));
      return read;
    };
  }
  void Release() {
    const std::lock_guard<std::mutex> guard(state_->Lock);
    state_->Free = true;
    state_->Released.notify_all();
  }
  int Started() const { return state_->Started; }
  // Without this, a test that ends early would leave its reading thread waiting forever.
  ~HeldReads() { Release(); }

 private:
  struct State {
    std::mutex Lock;
    std::condition_variable Released;
    bool Free = false;
    std::atomic<int> Started{0};
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST(PictureFiles, AHeldReadIsGivenUpAtAStopOrAfterItsTimeLimitAndNeverStartedTwice) {
  HeldReads held;
  std::vector<std::string> reports;
  PictureFiles files;
  files.SetReader(held.Reader());
  files.SetReport([&](const std::string& line) { reports.push_back(line); });
  files.SetTimeLimit(300ms);

  // The program stops while the read is held: no picture, and nothing to report.
  int waits = 0;
  // Returning false means stop. The calls give true, true, false, so Load has to ask exactly three
  // times and then give up.
  files.SetWait([&](std::chrono::milliseconds) { return ++waits < 3; });
  EXPECT_TRUE(files.Load("/net/held.bmp").isNull());
  EXPECT_EQ(waits, 3);
  EXPECT_TRUE(reports.empty());

  // Waited for again, the same read runs out of time and is reported once.
  files.SetWait([](std::chrono::milliseconds most) {
    // Sleeping the full time asked for lets the 300 ms really pass, while true tells Load to go on
    // waiting.
    std::this_thread::sleep_for(most);
    return true;
  });
  EXPECT_TRUE(files.Load("/net/held.bmp").isNull());
  EXPECT_TRUE(files.Load("/net/held.bmp").isNull());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "cannot show the picture \"/net/held.bmp\": reading it took longer than 300 ms");
  EXPECT_EQ(held.Started(), 1);

  // Once the file system lets it go, its picture is the next load's; a later load reads
  // the file again.
  held.Release();
  QImage picture;
  // The released read still needs a moment to finish on its thread, so loads are repeated, with
  // pauses adding up to about 10 seconds at most.
  for (int i = 0; i < 1000 && picture.isNull(); ++i) {
    picture = files.Load("/net/held.bmp");
    if (picture.isNull()) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(picture.size(), QSize(3, 2));
  EXPECT_EQ(held.Started(), 1);
  // The load before took the picture and nothing kept it, so this one starts the second read.
  EXPECT_EQ(files.Load("/net/held.bmp").size(), QSize(3, 2));
  EXPECT_EQ(held.Started(), 2);
  EXPECT_EQ(reports.size(), 1u);
}

TEST(PictureFiles, WhileAReadIsHeldTheEventLoopRunsAndTheEndEndsTheWait) {
  // Declared first and so destroyed last: files goes away while its read is still held, and its
  // destructor must not wait for that read or the test would hang.
  HeldReads held;
  QtFrameHost frames;
  PacedYielder yielder(frames);
  PictureFiles files;
  files.SetReader(held.Reader());
  files.SetWait([&](std::chrono::milliseconds most) { return yielder.Wait(most); });
  std::vector<std::string> reports;
  files.SetReport([&](const std::string& line) { reports.push_back(line); });
  bool handled = false;
  // Nothing but the wait inside Load runs events here, so the timer can fire only if that wait
  // handles them. Ending the yielder then makes the wait return false, which Load treats as a
  // stop, without a report.
  QTimer::singleShot(50ms, [&] {
    handled = true;
    yielder.End();
  });
  EXPECT_TRUE(files.Load("/net/held.bmp").isNull());
  EXPECT_TRUE(handled) << "no event was handled while the read was held";
  EXPECT_TRUE(reports.empty());
  // The end is lasting: later waits also return false.
  EXPECT_FALSE(yielder.Wait(1000ms));

  // A read that ends is taken as soon as it has.
  test::TempFolder folder;
  const fs::path name = folder.Path() / "p.png";
  QImage picture(7, 5, QImage::Format_RGB32);
  picture.fill(qRgb(9, 9, 9));
  ASSERT_TRUE(picture.save(QString::fromStdString(name.string()), "PNG"));
  // The first yielder has ended and would stop this load at once, so a fresh pair is needed. No
  // reader is set, so the real file is read.
  QtFrameHost runningFrames;
  PacedYielder running(runningFrames);
  PictureFiles real;
  real.SetWait([&](std::chrono::milliseconds most) { return running.Wait(most); });
  EXPECT_EQ(real.Load(name.string()).size(), QSize(7, 5));
}

}  // namespace
}  // namespace halvick::qt
