// The real program end to end: on an Xvfb server that each test starts on a free display,
// in a window the test makes, and as a snapshot without any display. Settings come from a
// registry file in a fresh configuration folder.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/regfile/registry_file.h"
#include "registry_test_support.h"
#include "settings/persistence.h"
#include "temp_folder.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status
#undef Always

namespace halvick::qt {
namespace {

using namespace std::chrono_literals;

// QRgb carries an opaque alpha on top, which Grab also sets, so whole pixels can be compared.
constexpr QRgb kWall = 0xFFFFFFFF;  // white walls
// The same white in the form the settings store. Its three channels are equal, so their order does
// not matter.
constexpr Color kWallColor = 0xFFFFFF;
// Used for the server's screen and for the snapshot, so a saver that fills the screen lays out the
// same maze as the picture.
constexpr int kScreenWidth = 640, kScreenHeight = 400;

// Polls until the condition holds: a guard of some seconds against a hang, not a measure.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so it runs at least once and once more after the
  // last sleep before the wait gives up.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A child process with its own environment.
class Process {
 public:
  // The pointer arrays borrow the strings of both vectors and need them only until posix_spawn
  // returns. Each array must end in a null pointer.
  Process(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // posix_spawn does not search PATH, so the first argument has to be a full path. The child
    // gets the given environment and nothing of the test's own.
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  }
  ~Process() {
    // A stored status means that the child has been reaped and its number may belong to another
    // process, so it must not be signalled. Otherwise the wait after the kill keeps a zombie from
    // staying behind.
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  // Meant for a started child that has not been reaped, as long as the number is still its own.
  void Signal(int signal) const { kill(pid_, signal); }
  // The wait status once the process has ended, within the guard's time.
  std::optional<int> Wait(std::chrono::milliseconds limit = 10s) {
    // A child can be reaped just once, so the status is kept and later calls return it. The result
    // is empty when the time runs out.
    WaitFor(
        [&] {
          int status = 0;
          if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
          return status_.has_value();
        },
        limit);
    return status_;
  }
  // Asking may itself reap the child. The status is stored then, so a later Wait still returns it.
  bool Running() {
    int status = 0;
    if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return !status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// An Xvfb server on the first free display number from 50 on, up once XOpenDisplay works.
class Xvfb {
 public:
  Xvfb() {
    // A socket or a lock file marks a number as taken. If another server takes the number after
    // this check, Xvfb ends and the loop tries the next one.
    for (int number = 50; number < 100 && !display_; ++number) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
          std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        continue;
      }
      name_ = ":" + std::to_string(number);
      const std::string screen =
          std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
      server_ =
          std::make_unique<Process>(std::vector<std::string>{"/usr/bin/Xvfb", name_, "-screen", "0",
                                                             screen, "-nolisten", "tcp"},
                                    std::vector<std::string>{});
      // Also stops when the server has died, which saves waiting out the full limit on a number
      // that cannot work.
      WaitFor([&] {
        display_ = XOpenDisplay(name_.c_str());
        return display_ != nullptr || !server_->Running();
      });
      // Ends a server that runs but cannot be reached, before the next number is tried. If none
      // works, Connection stays null, which the tests check first.
      if (!display_) server_.reset();
    }
  }
  ~Xvfb() {
    // Close before the server ends: Xlib's default handler exits the whole process when a
    // connection in use breaks. SIGTERM rather than SIGKILL lets Xvfb remove its socket and lock
    // file.
    if (display_) XCloseDisplay(display_);
    if (server_) {
      server_->Signal(SIGTERM);
      server_->Wait();
    }
  }
  Display* Connection() const { return display_; }
  const std::string& Name() const { return name_; }

  // The window's pixels (the root window's when 0).
  QImage Grab(Window window = 0) const {
    if (!window) window = DefaultRootWindow(display_);
    XWindowAttributes attributes{};
    // An empty image serves the polling callers: every wall counts as missing from it and none is
    // found in it, so they try again.
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return {};
    QImage copy(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        // At depth 24 the pixel holds only colour, so the alpha is filled in to match kWall.
        copy.setPixel(x, y, 0xFF000000u | static_cast<QRgb>(XGetPixel(image, x, y)));
      }
    }
    XDestroyImage(image);
    return copy;
  }

  // Top-level windows with the title.
  int WindowsTitled(const std::string& title) const {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int found = 0;
    // Only direct children of the root are listed. That is enough here, as the tests start no
    // window manager that would put frames around windows.
    XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count; ++i) {
      char* name = nullptr;
      if (XFetchName(display_, children[i], &name) && name) {
        found += title == name;
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }

 private:
  std::string name_;
  std::unique_ptr<Process> server_;
  Display* display_ = nullptr;
};

// Pixels of the wall colour in the snapshot that the other picture lacks, from its top-left
// corner.
int MissingWalls(const QImage& snapshot, const QImage& shown) {
  int missing = 0;
  for (int y = 0; y < snapshot.height(); ++y) {
    for (int x = 0; x < snapshot.width(); ++x) {
      // The comparison goes one way: further pixels in the shown picture, such as a solution being
      // drawn, do not count. Walls outside the shown picture do count as missing.
      if (snapshot.pixel(x, y) == kWall &&
          (x >= shown.width() || y >= shown.height() || shown.pixel(x, y) != kWall)) {
        ++missing;
      }
    }
  }
  return missing;
}

int CountWalls(const QImage& image, QRect area) {
  int count = 0;
  // Clipping keeps the reads inside the image. QRect's bottom and right are the last row and
  // column within it, hence the <= in both loops.
  area &= image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) == kWall;
  }
  return count;
}

// Gives each test a folder of its own with a settings file, and starts the program with an
// environment that leads it there. Snapshot supplies the picture that the tests with a seed
// compare the screen with.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed colours and hall widths, so that the seed fixes the whole picture.
    regfile::RegistryFile file(folder.Path() / "halvick-maze" / "user.reg");
    // With 10 and 11 the hall width is always 10, as the upper bound itself is not drawn:
    // run_cycle_test.cpp expects 8 to 11 from bounds of 8 and 12.
    const std::pair<const char*, std::string> values[] = {
        {"RandomColors", "False"},
        {"BackgroundColor", "0"},
        {"WallColor", NumberText(std::int32_t{kWallColor})},
        {"MinHallWidth", "10"},
        {"MaxHallWidth", "11"},
        {"SolutionDelay", "0"}};
    for (const auto& [name, text] : values) {
      test::StoreText(file, kHkeyCurrentUser, std::string(kSettingsKey), name, text);
    }
  }

  // HOME and the XDG folders point into the test's folder, so the user's own settings are neither
  // read nor changed. An empty display leaves DISPLAY out altogether, even if the test itself has
  // one.
  std::vector<std::string> Environment(const std::string& display) const {
    std::vector<std::string> environment = {
        "HOME=" + folder.Path().string(), "XDG_CONFIG_HOME=" + folder.Path().string(),
        "XDG_RUNTIME_DIR=" + folder.Path().string(), "QT_QPA_PLATFORM=xcb"};
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    // Under LeakSanitizer: what D-Bus and fontconfig keep until the end is theirs.
    environment.push_back("LSAN_OPTIONS=suppressions=" HALVICK_LSAN_SUPPRESSIONS);
    // The child inherits nothing by itself, so these are handed on where they are set.
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name))
        environment.push_back(std::string(name) + "=" + value);
    }
    return environment;
  }

  // Puts the program's path first. RunTool leaves the arguments alone, so its callers give the
  // full path of the tool.
  std::unique_ptr<Process> Run(std::vector<std::string> args, const std::string& display = {}) {
    args.insert(args.begin(), HALVICK_MAZE_PROGRAM);
    return RunTool(std::move(args), display);
  }
  std::unique_ptr<Process> RunTool(std::vector<std::string> args, const std::string& display) {
    auto process = std::make_unique<Process>(args, Environment(display));
    EXPECT_TRUE(process->Started());
    return process;
  }

  // Size and seed go into the file name, so different snapshots in one test do not overwrite each
  // other. The picture is loaded only after the program has ended and the file is complete.
  QImage Snapshot(int width, int height, int seed) {
    const auto path =
        folder.Path() / ("snapshot-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                         std::to_string(seed) + ".png");
    auto process =
        Run({"--snapshot", path.string(), "--size",
             std::to_string(width) + "x" + std::to_string(height), "--seed", std::to_string(seed)});
    const auto status = process->Wait();
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // an image.
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    return QImage(QString::fromStdString(path.string()));
  }

  // As a member of the fixture it outlives the processes, which are locals of the test bodies.
  test::TempFolder folder;
};

TEST_F(ProgramTest, SaverShowsTheMazeASecondCopyEndsAtOnceAndAKeyEndsIt) {
  Xvfb server;
  ASSERT_TRUE(server.Connection()) << "no Xvfb server could be started";
  const QImage expected = Snapshot(kScreenWidth, kScreenHeight, 9);
  // Without walls in the expected picture, MissingWalls would be 0 at once and the wait below
  // would prove nothing.
  ASSERT_GT(CountWalls(expected, expected.rect()), 1000);

  auto saver = Run({"/S", "--seed", "9"}, server.Name());
  QImage shown;
  // The walls appear step by step, so the screen is grabbed again until all of them are there.
  EXPECT_TRUE(WaitFor([&] {
    shown = server.Grab();
    return MissingWalls(expected, shown) == 0;
  })) << MissingWalls(expected, shown)
      << " wall pixels missing";
  expected.save("/tmp/debug_expected.png");
  EXPECT_TRUE(saver->Running());

  auto second = Run({"/s"}, server.Name());
  const auto secondStatus = second->Wait();
  ASSERT_TRUE(secondStatus);
  EXPECT_TRUE(WIFEXITED(*secondStatus) && WEXITSTATUS(*secondStatus) == 0);
  // The second copy must neither add a window nor close the first one's.
  EXPECT_EQ(server.WindowsTitled("Halvick Maze Screen Saver n"), 1);
  EXPECT_TRUE(saver->Running());

  auto key = RunTool({"/usr/bin/xdotool", "key", "space"}, server.Name());
  key->Wait();
  const auto status = saver->Wait(5s);
  ASSERT_TRUE(status) << "the saver did not end after a key";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(ProgramTest, InAGivenWindowItDrawsAtItsSizeFollowsResizesAndEndsOnTerm) {
  Xvfb server;
  ASSERT_TRUE(server.Connection()) << "no Xvfb server could be started";
  Display* d = server.Connection();
  const Window window =
      XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 320, 200, 0, 0, 0x808080);
  XMapWindow(d, window);
  // Waits until the server has handled the requests, so that the window exists before another
  // process is given its id.
  XSync(d, False);
  const QImage expected = Snapshot(320, 200, 4);

  std::ostringstream id;
  id << "0x" << std::hex << window;
  // The window id wins over --root, which is passed along to show that it does no harm.
  auto saver = Run({"--window-id", id.str(), "--seed", "4", "--root"}, server.Name());
  QImage shown;
  EXPECT_TRUE(WaitFor([&] {
    shown = server.Grab(window);
    return MissingWalls(expected, shown) == 0;
  })) << MissingWalls(expected, shown)
      << " wall pixels missing";
  // Keys are XScreenSaver's business.
  RunTool({"/usr/bin/xdotool", "mousemove", "100", "100", "key", "space", "click", "1"},
          server.Name())
      ->Wait();
  EXPECT_TRUE(saver->Running());

  XResizeWindow(d, window, 480, 300);
  XSync(d, False);
  EXPECT_TRUE(WaitFor([&] {
    shown = server.Grab(window);
    // The rectangle starts beyond the old 320 x 200 and ends exactly at 480 x 300, so walls in it
    // can only come from a maze laid out after the resize.
    return CountWalls(shown, QRect(330, 210, 150, 90)) > 100;
  })) << "no new maze over the grown window";

  saver->Signal(SIGTERM);
  const auto status = saver->Wait();
  ASSERT_TRUE(status) << "the saver did not end on SIGTERM";
  // The process must end by the signal itself, not by an exit code of its own.
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
}

TEST_F(ProgramTest, UnderRootItDrawsInXScreenSaversWindowAndEndsWhenItIsDestroyed) {
  Xvfb server;
  ASSERT_TRUE(server.Connection()) << "no Xvfb server could be started";
  Display* d = server.Connection();
  const Window window =
      XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 150, 0, 0, 0x808080);
  XMapWindow(d, window);
  XSync(d, False);
  // XScreenSaver names its window in the environment.
  auto environment = Environment(server.Name());
  // Run offers no way to add a variable, so the process is built directly. The id is decimal here
  // and hexadecimal in the test above.
  environment.push_back("XSCREENSAVER_WINDOW=" + std::to_string(window));
  auto saver = std::make_unique<Process>(std::vector<std::string>{HALVICK_MAZE_PROGRAM, "--root"},
                                         environment);
  // No seed is given, so there is no picture to compare with, and a fair number of wall pixels has
  // to do.
  EXPECT_TRUE(
      WaitFor([&] { return CountWalls(server.Grab(window), QRect(0, 0, 200, 150)) > 100; }));
  XDestroyWindow(d, window);
  XSync(d, False);
  const auto status = saver->Wait();
  ASSERT_TRUE(status) << "the saver did not end with its window";
  // Losing the window gives a status other than 0, unlike the ending by a key.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0);
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(ProgramTest, SnapshotsOfOneSeedAreTheSameWithoutAnyDisplay) {
  std::vector<std::string> pictures;
  for (const char* seed : {"12", "12", "13"}) {
    // Named by index rather than by seed, so the second run with 12 writes a file of its own.
    const auto path = folder.Path() / (std::to_string(pictures.size()) + ".png");
    // Random colours and a range of hall widths override the fixed settings, so the seed has to
    // determine these as well.
    auto process = Run({"--snapshot", path.string(), "--size", "300x200", "--seed", seed,
                        "--random-colors", "--min-hall-width", "4", "--max-hall-width", "9"});
    const auto status = process->Wait();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    pictures.push_back(FileBytes(path));
    // Also keeps two unreadable or empty files from passing as equal below.
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(pictures.back())).size(), QSize(300, 200));
  }
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0], pictures[2]);
}

TEST_F(ProgramTest, HelpAndUnknownOptionsExitWithTheirStatus) {
  // No display is given, so each of these has to finish without one. An unknown dash option is an
  // error with status 1, while the unknown switch /x ends with 0.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"--help"}, 0}, {{"-help"}, 0}, {{"--frobnicate"}, 1}, {{"/P", "1234"}, 0}, {{"/x"}, 0}};
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(args.front());
    auto process = Run(args);
    const auto status = process->Wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), expected);
  }
}

}  // namespace
}  // namespace halvick::qt
