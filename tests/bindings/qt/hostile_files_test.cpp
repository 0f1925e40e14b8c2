// The real program given files that would hang it or make it lie: pictures that are no
// pictures (a named pipe, a device, a cut file, a bomb, a name that is not UTF-8) through
// --snapshot and "/S", and snapshots that cannot be written whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "picture_samples.h"
#include "bindings/qt/picture_file.h"
#include "services/regfile/registry_file.h"
#include "registry_test_support.h"
#include "settings/persistence.h"
#include "temp_folder.h"
#include "xvfb_support.h"

namespace halvick::qt {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::Process;
using test::WaitFor;
using test::Xvfb;

constexpr QRgb kWall = 0xFFFFFFFF;
constexpr QRgb kPicture = 0xFFFFA500;  // the good picture's orange
constexpr int kWidth = 480, kHeight = 300;

bool ExitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// Under root, file permissions bind only a process without the capabilities that override
// them: the program then runs through setpriv with those taken away.
const std::vector<std::string> kWithoutOverride = {"/usr/bin/setpriv", "--inh-caps=-all",
                                                   "--bounding-set",
                                                   "-dac_override,-dac_read_search", "--"};

class HostileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreSetting("RandomColors", "False");
    StoreSetting("BackgroundColor", "0");
    StoreSetting("WallColor", NumberText(std::int32_t{0xFFFFFF}));
    StoreSetting("MinHallWidth", "10");
    StoreSetting("MaxHallWidth", "11");
    StoreSetting("SolutionDelay", "0");
  }

  void StoreSetting(const std::string& name, const std::string& text) {
    regfile::RegistryFile file(folder.Path() / "halvick-maze" / "user.reg");
    test::StoreText(file, kHkeyCurrentUser, std::string(kSettingsKey), name, text);
  }

  std::vector<std::string> Environment(const std::string& display) const {
    const auto runtime = folder.Path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::vector<std::string> environment = {
        "HOME=" + folder.Path().string(), "XDG_CONFIG_HOME=" + folder.Path().string(),
        "XDG_RUNTIME_DIR=" + runtime.string(), "QT_QPA_PLATFORM=xcb",
        "LSAN_OPTIONS=suppressions=" HALVICK_LSAN_SUPPRESSIONS};
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) {
        environment.push_back(std::string(name) + "=" + value);
      }
    }
    return environment;
  }

  // The program with the arguments, its output into the file log; prefix goes before it.
  std::unique_ptr<Process> Run(std::vector<std::string> args, const std::string& display = {},
                               const std::vector<std::string>& prefix = {}) {
    args.insert(args.begin(), HALVICK_MAZE_PROGRAM);
    args.insert(args.begin(), prefix.begin(), prefix.end());
    auto process = std::make_unique<Process>(args, Environment(display), -1, log.string());
    EXPECT_TRUE(process->Started());
    return process;
  }

  std::string Log() const { return test::ReadFileBytes(log); }

  // How often the line is in the log.
  int Said(const std::string& line) const {
    const std::string text = Log();
    int count = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
      ++count;
    }
    return count;
  }

  test::TempFolder folder;
  fs::path log = folder.Path() / "output.txt";
  fs::path pictures = folder.Path() / "pictures";
};

// A picture that cannot be shown, or a good one under an awkward name.
struct PictureCase {
  const char* Kind;
  // Makes the file in the folder and returns its name.
  std::function<std::string(const fs::path&)> Make;
  std::string Reason;  // empty: the picture is shown
  bool Protected = false;
};

std::string Named(const fs::path& path, const std::string& bytes) {
  test::WriteFileBytes(path, bytes);
  return path.string();
}

// A 60 x 40 orange BMP under the name, whatever its bytes.
std::string GoodPicture(const fs::path& path) {
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(kPicture);
  const fs::path staging = path.parent_path() / "staging.bmp";
  picture.save(QString::fromStdString(staging.string()), "BMP");
  fs::rename(staging, path);
  return path.string();
}

// Whether the file refuses a reader (or, with write, a writer) without the capabilities
// that override permissions; false also when they cannot be taken away.
bool RefusedWithoutOverride(const std::string& name, bool write) {
  std::vector<std::string> probe = kWithoutOverride;
  probe.insert(probe.end(), {"/bin/sh", "-c",
                             write ? "touch \"$0\" 2>/dev/null || exit 3"
                                   : "cat \"$0\" >/dev/null 2>&1 || exit 3",
                             name});
  Process shell(probe, {});
  return ExitedWith(shell.Wait(), 3);
}

const PictureCase kPictureCases[] = {
    {"NamedPipe",
     [](const fs::path& dir) {
       mkfifo((dir / "pipe.bmp").c_str(), 0600);
       return (dir / "pipe.bmp").string();
     },
     "it is a named pipe, not a regular file"},
    {"Folder",
     [](const fs::path& dir) {
       fs::create_directory(dir / "folder.bmp");
       return (dir / "folder.bmp").string();
     },
     "it is a folder, not a regular file"},
    {"Device", [](const fs::path&) { return std::string("/dev/zero"); },
     "it is a character device, not a regular file"},
    {"ZeroBytes", [](const fs::path& dir) { return Named(dir / "empty.bmp", ""); },
     "the file is empty"},
    {"Truncated",
     [](const fs::path& dir) {
       const std::string whole = test::ReadFileBytes(GoodPicture(dir / "whole.bmp"));
       return Named(dir / "cut.bmp", whole.substr(0, whole.size() / 2));
     },
     "it is cut short"},
    {"BombHeader",
     [](const fs::path& dir) { return Named(dir / "bomb.png", test::PngHeader(30000, 30000)); },
     "it is 30000 x 30000 pixels, more than"},
    {"NoPermission",
     [](const fs::path& dir) {
       const std::string name = GoodPicture(dir / "locked.bmp");
       chmod(name.c_str(), 0);
       return name;
     },
     "Permission denied", true},
    {"NotUtf8Name", [](const fs::path& dir) { return (dir / "gone \xff\xfe.bmp").string(); },
     "No such file or directory"},
    {"GoodPictureUnderANameThatIsNotUtf8",
     [](const fs::path& dir) { return GoodPicture(dir / "pic \xe9t\xe9.bmp"); }, ""},
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.Kind; }

class PictureTest : public HostileFilesTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTest, SnapshotAndSaverDrawTheMazeAndSayWhyThePictureIsNotShown) {
  const PictureCase& c = GetParam();
  fs::create_directories(pictures);
  const std::string name = c.Make(pictures);
  std::vector<std::string> prefix;
  if (c.Protected && geteuid() == 0) {
    // Root reads the file anyway unless its overriding capabilities are taken away.
    if (!RefusedWithoutOverride(name, false)) {
      GTEST_SKIP() << "running as root, and setpriv cannot take away the capabilities that "
                      "override file permissions here, so every file is readable";
    }
    prefix = kWithoutOverride;
  }
  const std::string message =
      "halvick-maze: cannot show the picture \"" + PrintableName(name) + "\": " + c.Reason;

  // The same maze as with no picture at all (a missing file draws the same numbers).
  const auto snapshot = [&](const std::string& image, const std::string& file) {
    auto process = Run(
        {"--snapshot", (folder.Path() / file).string(), "--size",
         std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seed", "7", "--image", image},
        {}, prefix);
    EXPECT_TRUE(ExitedWith(process->Wait(), 0)) << Log();
    return QImage(QString::fromStdString((folder.Path() / file).string()));
  };
  const QImage plain = snapshot((folder.Path() / "none.bmp").string(), "plain.png");
  ASSERT_GT(test::CountPixels(plain, plain.rect(), kWall), 1000);
  const QImage shot = snapshot(name, "shot.png");
  if (c.Reason.empty()) {
    EXPECT_EQ(Log().find("cannot show"), std::string::npos) << Log();
    EXPECT_EQ(test::CountPixels(shot, shot.rect(), kPicture), 60 * 40);
  } else {
    EXPECT_EQ(Said(message), 1) << Log();
    EXPECT_EQ(shot, plain) << "not the maze without its picture";
  }

  // The saver full screen, with the name in the stored list (whose text keeps the name's
  // bytes as they are): the maze appears, the message comes once, and a key ends it.
  StoreSetting("Image0", name);
  Xvfb server(kWidth, kHeight);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  auto saver = Run({"/S", "--seed", "7"}, server.Name(), prefix);
  QImage shown;
  EXPECT_TRUE(WaitFor([&] {
    shown = server.Grab();
    return test::MissingPixels(shot, shown, kWall) == 0;
  })) << test::MissingPixels(shot, shown, kWall)
      << " wall pixels missing";
  if (c.Reason.empty()) {
    EXPECT_EQ(test::CountPixels(shown, shown.rect(), kPicture), 60 * 40);
  } else {
    EXPECT_TRUE(WaitFor([&] { return Said(message) == 1; })) << Log();
  }
  Process key({"/usr/bin/xdotool", "key", "space"}, Environment(server.Name()));
  key.Wait();
  EXPECT_TRUE(ExitedWith(saver->Wait(5s), 0)) << "the saver did not end at a key";
  if (!c.Reason.empty()) {
    EXPECT_EQ(Said(message), 1) << Log();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureTest, ::testing::ValuesIn(kPictureCases),
                         [](const auto& test) { return std::string(test.param.Kind); });

TEST_F(HostileFilesTest, ANamedPipeInTheStoredListKeepsNeitherAKeyNorSigtermFromEndingTheSaver) {
  fs::create_directories(pictures);
  const auto pipe = pictures / "pipe.bmp";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  StoreSetting("Image0", pipe.string());
  Xvfb server(kWidth, kHeight);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";

  auto walls = [&] {
    return test::CountPixels(server.Grab(), QRect(0, 0, kWidth, kHeight), kWall);
  };
  auto byKey = Run({"/S", "--seed", "3"}, server.Name());
  EXPECT_TRUE(WaitFor([&] { return walls() > 1000; })) << "no maze drawn";
  Process key({"/usr/bin/xdotool", "key", "Escape"}, Environment(server.Name()));
  key.Wait();
  EXPECT_TRUE(ExitedWith(byKey->Wait(5s), 0)) << "the saver did not end at a key";

  auto byTerm = Run({"/S", "--seed", "3"}, server.Name());
  EXPECT_TRUE(WaitFor([&] { return server.WindowsTitled("Halvick Maze Screen Saver n", true); }));
  byTerm->Signal(SIGTERM);
  const auto status = byTerm->Wait(5s);
  ASSERT_TRUE(status) << "the saver did not end at SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);

  // In a window of another program, which has no keys of its own and takes its settings
  // from the options alone, SIGTERM ends it too.
  const std::uint64_t window = server.MakeWindow(0, 0, 200, 150);
  std::ostringstream id;
  id << "0x" << std::hex << window;
  auto inWindow =
      Run({"--window-id", id.str(), "--seed", "3", "--static-colors", "--image", pipe.string()},
          server.Name());
  const QRgb defaultWall = 0xFF606060;
  EXPECT_TRUE(WaitFor([&] {
    return test::CountPixels(server.Grab(window), QRect(0, 0, 200, 150), defaultWall) > 100;
  })) << "no maze drawn in the window";
  EXPECT_TRUE(WaitFor([&] { return Said("it is a named pipe, not a regular file") == 1; }))
      << Log();
  inWindow->Signal(SIGTERM);
  const auto windowStatus = inWindow->Wait(5s);
  ASSERT_TRUE(windowStatus) << "the saver in a window did not end at SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(*windowStatus) && WTERMSIG(*windowStatus) == SIGTERM);
}

TEST_F(HostileFilesTest, APictureWhoseReadNeverEndsKeepsNeitherAKeyNorSigtermFromEndingTheSaver) {
  // A good picture on a file system that never answers (a hung network mount): its open
  // blocks for good once reached, while the saver waits for it handling its events.
  fs::create_directories(pictures);
  const std::string held = GoodPicture(pictures / "held-by-test.bmp");
  const fs::path reached = held + ".opened";
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* given = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + given;
  const std::vector<std::string> hung = {"/usr/bin/env", "LD_PRELOAD=" HALVICK_HELD_OPEN, asan};
  Xvfb server(kWidth, kHeight);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";

  struct Case {
    const char* Kind;
    std::vector<std::string> Args;
    bool ByKey;
  };
  const std::uint64_t window = server.MakeWindow(0, 0, 200, 150);
  std::ostringstream id;
  id << "0x" << std::hex << window;
  const Case cases[] = {
      {"full screen, a key", {"/S", "--seed", "3", "--image", held}, true},
      {"full screen, SIGTERM", {"/S", "--seed", "3", "--image", held}, false},
      {"in a given window, SIGTERM", {"--window-id", id.str(), "--image", held}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    fs::remove(reached);
    auto saver = Run(c.Args, server.Name(), hung);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(reached) || !saver->Running(); }))
        << "the picture's open was never reached";
    ASSERT_TRUE(saver->Running()) << Log();
    if (c.ByKey) {
      ASSERT_TRUE(
          WaitFor([&] { return server.WindowsTitled("Halvick Maze Screen Saver n", true); }));
      Process key({"/usr/bin/xdotool", "key", "Escape"}, Environment(server.Name()));
      key.Wait();
    } else {
      saver->Signal(SIGTERM);
    }
    const auto status = saver->Wait(5s);
    ASSERT_TRUE(status) << "the saver did not end while the read was held";
    if (c.ByKey) {
      EXPECT_TRUE(ExitedWith(status, 0));
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    }
  }
}

TEST_F(HostileFilesTest, ASnapshotThatCannotBeWrittenWholeLeavesNothingUnderItsName) {
  const fs::path out = folder.Path() / "out";
  fs::create_directories(out);
  struct Case {
    const char* Kind;
    std::string File;
    std::vector<std::string> Prefix;
    std::string Reason;
  };
  // A full disk: the system refuses the write once the file passes a size limit.
  const std::vector<std::string> fullDisk = {"/bin/sh", "-c",
                                             "ulimit -f 16; trap '' XFSZ; exec \"$@\"", "sh"};
  std::vector<Case> cases = {
      {"missing folder", (out / "none" / "maze.png").string(), {}, "No such file or directory"},
      {"device", "/dev/full", {}, "it is not a regular file"},
      {"full disk", (out / "maze.png").string(), fullDisk, "File too large"},
  };
  bool locked = true;
  if (geteuid() == 0) {
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    locked = RefusedWithoutOverride((out / "probe").string(), true);
    fs::permissions(out, fs::perms::owner_all);
  }
  if (locked) {
    cases.push_back({"folder without write permission", (out / "maze.png").string(),
                     geteuid() == 0 ? kWithoutOverride : std::vector<std::string>{},
                     "Permission denied"});
  } else {
    std::cout << "[ SKIPPED  ] the case of a folder without write permission: running as root, "
                 "and setpriv cannot take away the capabilities that override permissions\n";
  }
  // A file of that name from before stays as it was when the new one cannot be written.
  test::WriteFileBytes(out / "maze.png", "the previous snapshot");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    if (c.Kind == std::string("folder without write permission")) {
      fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    }
    auto process = Run({"--snapshot", c.File, "--size", "1600x1000", "--seed", "2"}, {}, c.Prefix);
    const auto status = process->Wait(20s);
    fs::permissions(out, fs::perms::owner_all);
    EXPECT_TRUE(ExitedWith(status, 1)) << Log();
    EXPECT_EQ(Said("halvick-maze: cannot write " + c.File + ": " + c.Reason), 1) << Log();
    EXPECT_EQ(Said("Wrote"), 0) << Log();
    EXPECT_EQ(test::FolderEntries(out), std::vector<std::string>{"maze.png"});
    EXPECT_EQ(test::ReadFileBytes(out / "maze.png"), "the previous snapshot");
  }
  struct stat device {};
  ASSERT_EQ(stat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

// Whether the process has a file open in the folder: the snapshot's temporary file.
bool WritesInto(const Process& process, const fs::path& dir) {
  std::error_code error;
  for (const auto& fd :
       fs::directory_iterator("/proc/" + std::to_string(process.Pid()) + "/fd", error)) {
    const fs::path target = fs::read_symlink(fd.path(), error);
    if (!error && target.string().rfind(dir.string() + "/", 0) == 0) return true;
  }
  return false;
}

TEST_F(HostileFilesTest, SigtermWhileASnapshotIsWrittenLeavesNothingUnderItsName) {
  const fs::path out = folder.Path() / "out";
  fs::create_directories(out);
  const fs::path file = out / "maze.png";
  // SIGTERM lands while the file is open: the program ends by it and no file is left.
  int caught = 0;
  for (int attempt = 0; attempt < 5 && caught == 0; ++attempt) {
    SCOPED_TRACE(attempt);
    auto process =
        Run({"--snapshot", file.string(), "--size", "6000x4000", "--seed", std::to_string(attempt),
             "--min-hall-width", "2", "--max-hall-width", "3", "--random-colors"});
    WaitFor([&] { return WritesInto(*process, out) || !process->Running(); }, 60s,
            std::chrono::microseconds(200));
    if (!process->Running()) {
      // Written before the signal could land: whole, then.
      EXPECT_TRUE(ExitedWith(process->Wait(), 0)) << Log();
      EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull());
      fs::remove(file);
      continue;
    }
    process->Signal(SIGTERM);
    const auto status = process->Wait(20s);
    ASSERT_TRUE(status) << "the snapshot did not end at SIGTERM";
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) {
      fs::remove(file);  // the signal came after the rename
      continue;
    }
    ++caught;
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << Log();
    EXPECT_TRUE(test::FolderEntries(out).empty());
    EXPECT_EQ(Said("Wrote"), 0) << Log();
  }
  EXPECT_EQ(caught, 1) << "no SIGTERM landed while the file was written";
}

TEST_F(HostileFilesTest, AnXScreenSaverWindowThatIsNoWindowEndsTheProgram) {
  Xvfb server(kWidth, kHeight);
  ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
  const std::pair<std::string, std::string> cases[] = {
      {"junk", "halvick-maze: XSCREENSAVER_WINDOW is not a window id: \"junk\""},
      {"", "halvick-maze: XSCREENSAVER_WINDOW is not a window id: \"\""},
      {"0x7ffffff0", "halvick-maze: window 0x7ffffff0 (from XSCREENSAVER_WINDOW): no such window"},
  };
  for (const auto& [value, message] : cases) {
    SCOPED_TRACE(value);
    auto environment = Environment(server.Name());
    environment.push_back("XSCREENSAVER_WINDOW=" + value);
    Process saver({HALVICK_MAZE_PROGRAM, "--root"}, environment, -1, log.string());
    EXPECT_TRUE(ExitedWith(saver.Wait(), 1));
    EXPECT_EQ(Said(message), 1) << Log();
  }
}

}  // namespace
}  // namespace halvick::qt
