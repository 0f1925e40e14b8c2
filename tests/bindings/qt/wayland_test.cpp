// The real program on Qt's Wayland platform, under a headless sway of two outputs that each
// test starts for itself, with screenshots by grim and keys by wtype. sway refuses to run as
// root: run as root, the tests make a dedicated system user (no password, no login shell)
// and run the compositor and the program as that user, from a folder of their own that it
// can read, since the build tree may lie where it cannot.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "maze/uniform_random.h"
#include "registry_test_support.h"
#include "services/regfile/registry_file.h"
#include "settings/persistence.h"
#include "temp_folder.h"
#include "xvfb_support.h"

namespace halvick::qt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Process;
using test::WaitFor;

constexpr const char* kTestUser = "halvick-maze-test";
constexpr QRgb kWall = 0xFFFFFFFF;        // white walls
constexpr QRgb kBackground = 0xFF102040;  // a blue no compositor paints by itself
constexpr int kPrimaryWidth = 640, kPrimaryHeight = 400;
// The other output at scale 2: its logical size, of twice as many device pixels each way.
constexpr int kOtherWidth = 320, kOtherHeight = 200, kOtherScale = 2;
constexpr QRgb kAhead = 0xFF00FF00, kBacktrack = 0xFFFF0000;
constexpr const char* kTitle = "Halvick Maze Screen Saver n";

bool IsFile(const char* path) { return access(path, X_OK) == 0; }

// The user that runs sway and the program: this one, or when root a dedicated system user,
// made at the first run. Nothing when root and the user can be neither found nor made.
std::optional<std::pair<uid_t, gid_t>> Runner(std::string& why) {
  if (geteuid() != 0) return std::make_pair(geteuid(), getegid());
  // A system user with no password, no home and no login shell. Tests running side by side
  // may make it at the same moment: useradd fails while another holds the user database,
  // so it is tried again until the user is there.
  WaitFor(
      [] {
        if (getpwnam(kTestUser)) return true;
        Process make({"/usr/sbin/useradd", "--system", "--user-group", "--no-create-home",
                      "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", kTestUser},
                     {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"});
        make.Wait(30s);
        return getpwnam(kTestUser) != nullptr;
      },
      30s, 200ms);
  const passwd* user = getpwnam(kTestUser);
  if (!user) {
    why = std::string("sway refuses to run as root, and no user ") + kTestUser +
          " could be made with useradd";
    return std::nullopt;
  }
  return std::make_pair(user->pw_uid, user->pw_gid);
}

// A headless sway of two outputs side by side, as an unprivileged user, in a folder of its
// own: the program's copy, sway's configuration, the runtime folder and a home with the
// saver's settings.
class Sway {
 public:
  explicit Sway(uid_t uid, gid_t gid) : uid_(uid), gid_(gid) {
    // In /tmp itself, which every user can pass through ($TMPDIR may be a folder of root's).
    char pattern[] = "/tmp/halvick-wayland-XXXXXX";
    if (!mkdtemp(pattern)) return;
    root_ = pattern;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    program_ = root_ / "halvick-maze";
    fs::copy_file(HALVICK_MAZE_PROGRAM, program_);
    suppressions_ = root_ / "lsan.supp";
    fs::copy_file(HALVICK_LSAN_SUPPRESSIONS, suppressions_);
    const fs::path config = root_ / "sway.config";
    std::ofstream(config) << "xwayland disable\n"
                          << "output HEADLESS-1 resolution " << kPrimaryWidth << "x"
                          << kPrimaryHeight << " position 0 0\n"
                          << "output HEADLESS-2 resolution " << kOtherWidth * kOtherScale << "x"
                          << kOtherHeight * kOtherScale << " scale " << kOtherScale << " position "
                          << kPrimaryWidth << " 0\n";
    for (const fs::path& file : {program_, suppressions_, config}) {
      fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read |
                                fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_exec);
    }
    runtime_ = OwnFolder("runtime");
    home_ = OwnFolder("home");

    server_ = std::make_unique<Process>(
        AsRunner({"/usr/bin/sway", "--config", config.string()}),
        std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + home_.string(),
                                 "XDG_RUNTIME_DIR=" + runtime_.string(), "WLR_BACKENDS=headless",
                                 "WLR_LIBINPUT_NO_DEVICES=1", "WLR_HEADLESS_OUTPUTS=2",
                                 "WLR_RENDERER=pixman"});
    // Up once its socket listens and both outputs can be captured.
    WaitFor([&] {
      for (const auto& entry : fs::directory_iterator(runtime_)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("wayland-", 0) == 0 && entry.is_socket()) socket_ = name;
      }
      return !socket_.empty() || !server_->Running();
    });
    up_ = !socket_.empty() &&
          WaitFor([&] { return !Shot("HEADLESS-2").isNull() || !server_->Running(); }) &&
          server_->Running();
  }

  ~Sway() {
    server_.reset();
    if (!root_.empty()) {
      std::error_code ignored;
      fs::remove_all(root_, ignored);
    }
  }

  bool Up() const { return up_; }
  const fs::path& Home() const { return home_; }

  // Gives the runner what it made in its home.
  void HandOver(const fs::path& path) const {
    [[maybe_unused]] const int own = lchown(path.c_str(), uid_, gid_);
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
      [[maybe_unused]] const int changed = lchown(entry.path().c_str(), uid_, gid_);
    }
  }

  // The program, or a tool (a path under /usr/bin), as the runner in the session.
  std::unique_ptr<Process> Run(std::vector<std::string> args) const {
    args.insert(args.begin(), program_.string());
    return RunTool(std::move(args));
  }
  // The program with its standard output and error in a file of the runner's home.
  std::unique_ptr<Process> RunLogged(std::vector<std::string> args, const fs::path& log) const {
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + log.string() + " 2>&1",
                               program_.string()});
    return RunTool(args);
  }
  std::unique_ptr<Process> RunTool(const std::vector<std::string>& args) const {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin",
                                            "HOME=" + home_.string(),
                                            "XDG_CONFIG_HOME=" + home_.string(),
                                            "XDG_RUNTIME_DIR=" + runtime_.string(),
                                            "WAYLAND_DISPLAY=" + socket_,
                                            "QT_QPA_PLATFORM=wayland",
                                            "LSAN_OPTIONS=suppressions=" + suppressions_.string()};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name))
        environment.push_back(std::string(name) + "=" + value);
    }
    for (const auto& extra : extraEnvironment_) environment.push_back(extra);
    auto process = std::make_unique<Process>(AsRunner(args), environment);
    EXPECT_TRUE(process->Started());
    return process;
  }
  void AddEnvironment(std::string entry) { extraEnvironment_.push_back(std::move(entry)); }

  // One output's picture through the compositor; null when it cannot be taken. One output
  // at a time: a capture of the whole layout here shows the output whose window was mapped
  // last as sway's empty background, even after the client has repainted it whole, while a
  // capture of that output alone shows the window.
  QImage Shot(const std::string& output) const {
    const fs::path file = home_ / ("shot-" + output + ".png");
    std::error_code ignored;
    fs::remove(file, ignored);
    auto grim = RunTool({"/usr/bin/grim", "-o", output, file.string()});
    const auto status = grim->Wait();
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return {};
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
  }

  // Types one key into whatever window has the keyboard. With no input devices the seat
  // has a keyboard only while wtype runs, so it waits a second for the client to bind it.
  void Type(const std::string& key) const {
    RunTool({"/usr/bin/wtype", "-s", "1000", key})->Wait();
  }

  // A command to sway ("output HEADLESS-2 disable"); true when sway took it.
  bool Command(const std::string& command) const {
    const auto status = RunTool({"/bin/sh", "-c",
                                 "exec /usr/bin/swaymsg -s \"$(ls " + runtime_.string() +
                                     "/sway-ipc.*.sock)\" " + command + " > /dev/null"})
                            ->Wait();
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }
  // Gives the output the focus, and so the keyboard to the window on it.
  void Focus(const std::string& output) const { Command("focus output " + output); }

  // Whether a window with this title is mapped, by sway's tree.
  bool HasWindow(const std::string& title) const {
    const fs::path file = home_ / "tree.json";
    auto query = RunTool({"/bin/sh", "-c",
                          "exec /usr/bin/swaymsg -s \"$(ls " + runtime_.string() +
                              "/sway-ipc.*.sock)\" -t get_tree > " + file.string()});
    query->Wait();
    return test::ReadFileBytes(file).find("\"name\": \"" + title + "\"") != std::string::npos;
  }

 private:
  fs::path OwnFolder(const char* name) const {
    const fs::path folder = root_ / name;
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    [[maybe_unused]] const int changed = chown(folder.c_str(), uid_, gid_);
    return folder;
  }

  std::vector<std::string> AsRunner(std::vector<std::string> args) const {
    if (uid_ == geteuid()) return args;
    std::vector<std::string> wrapped = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_),
                                        "--regid=" + std::to_string(gid_), "--clear-groups", "--"};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return wrapped;
  }

  uid_t uid_;
  gid_t gid_;
  fs::path root_, program_, suppressions_, runtime_, home_;
  std::string socket_;
  std::vector<std::string> extraEnvironment_;
  std::unique_ptr<Process> server_;
  bool up_ = false;
};

// An Xvfb server that logs every client's connection, to show that nothing connects.
class WatchedX {
 public:
  explicit WatchedX(const fs::path& log) : log_(log) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = std::make_unique<Process>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec /usr/bin/Xvfb -displayfd 3 -audit 4 -nolisten tcp "
                                 "-screen 0 64x64x24 2>" +
                                     log.string()},
        std::vector<std::string>{}, fds[1]);
    close(fds[1]);
    std::string number;
    char byte = 0;
    while (number.find('\n') == std::string::npos && read(fds[0], &byte, 1) == 1) number += byte;
    close(fds[0]);
    if (!number.empty() && number.back() == '\n') name_ = ":" + number.substr(0, number.size() - 1);
  }
  ~WatchedX() {
    if (server_) {
      server_->Signal(SIGTERM);
      server_->Wait();
    }
  }
  const std::string& Name() const { return name_; }
  bool AnyClientConnected() const {
    return test::ReadFileBytes(log_).find("connected from") != std::string::npos;
  }

 private:
  fs::path log_;
  std::string name_;
  std::unique_ptr<Process> server_;
};

class WaylandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/sway", "/usr/bin/grim", "/usr/bin/wtype"}) {
      ASSERT_TRUE(IsFile(tool)) << tool << " is missing: scripts/setup.sh installs it";
    }
    std::string why;
    const auto runner = Runner(why);
    if (!runner) GTEST_SKIP() << why;
    sway = std::make_unique<Sway>(runner->first, runner->second);
    ASSERT_TRUE(sway->Up()) << "the headless sway did not start";
    // Fixed colours and hall widths, so that the seed fixes the whole picture.
    const fs::path settings = sway->Home() / "halvick-maze" / "user.reg";
    regfile::RegistryFile file(settings);
    const std::pair<const char*, std::string> values[] = {
        {"RandomColors", "False"},
        {"BackgroundColor", NumberText(std::int32_t{0x402010})},
        {"WallColor", NumberText(std::int32_t{0xFFFFFF})},
        {"AheadColor", NumberText(std::int32_t{0x00FF00})},
        {"BacktrackColor", NumberText(std::int32_t{0x0000FF})},
        {"MinHallWidth", "10"},
        {"MaxHallWidth", "11"},
        {"SolutionDelay", "0"}};
    for (const auto& [name, text] : values) {
      test::StoreText(file, kHkeyCurrentUser, std::string(kSettingsKey), name, text);
    }
    sway->HandOver(sway->Home() / "halvick-maze");
    settingsBytes = test::ReadFileBytes(settings);
  }

  // A maze of the seed at the logical size and scale, drawn by --snapshot.
  QImage Snapshot(int width, int height, int scale, std::uint64_t seed) {
    const fs::path file = sway->Home() / "expected.png";
    auto snapshot = sway->Run({"--snapshot", file.string(), "--size",
                               std::to_string(width) + "x" + std::to_string(height), "--scale",
                               std::to_string(scale), "--seed", std::to_string(seed)});
    const auto status = snapshot->Wait();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
  }

  // The maze the saver shows on the primary output.
  QImage Expected(int seed) {
    return Snapshot(kPrimaryWidth, kPrimaryHeight, 1, static_cast<std::uint64_t>(seed));
  }

  // The maze of the saver's n-th window on a further output (1 for the first it makes) in a
  // run of the seed, at the other output's size and scale.
  QImage ExpectedOther(int seed, std::uint32_t n) {
    return Snapshot(kOtherWidth, kOtherHeight, kOtherScale,
                    UniformRandom::DerivedSeed(static_cast<std::uint64_t>(seed), n));
  }

  // The other output shows that maze pixel for pixel, at its device pixels (every wall where
  // --snapshot has it, no pixel but the maze's colours); with walked, the solver's marker
  // has left its colours on it.
  bool ShowsOnOther(const QImage& expected, bool walked, std::string& seen) {
    const QImage other = sway->Shot("HEADLESS-2");
    if (other.size() != expected.size()) {
      seen = "the other output is " + std::to_string(other.width()) + "x" +
             std::to_string(other.height());
      return false;
    }
    const int missing = test::MissingPixels(expected, other, kWall);
    const int marked = test::CountPixels(other, other.rect(), kAhead) +
                       test::CountPixels(other, other.rect(), kBacktrack);
    const int foreign = other.width() * other.height() - marked -
                        test::CountPixels(other, other.rect(), kWall) -
                        test::CountPixels(other, other.rect(), kBackground);
    seen = std::to_string(missing) + " wall pixels missing on the other output, " +
           std::to_string(marked) + " of the marker, " + std::to_string(foreign) + " other";
    return missing == 0 && foreign == 0 && (!walked || marked > 0);
  }

  // A key typed on the other output's window ends the saver, with status 0.
  void KeyOnTheOtherOutputEnds(Process& saver) {
    sway->Focus("HEADLESS-2");
    sway->Type("a");
    const auto status = saver.Wait(10s);
    ASSERT_TRUE(status) << "the saver did not end after a key";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }

  // Every wall of the maze at its place on the primary output (the window covers it edge to
  // edge, with no title bar); the other output, at scale 2, either with a maze of its own at
  // its device pixels (walls, and no pixel but the maze's colours: nothing of the desktop,
  // nothing blurred) or wholly in the background colour.
  bool CoversBothOutputs(const QImage& expected, std::string& seen, bool otherMaze,
                         const std::string& name) {
    const QImage primary = sway->Shot("HEADLESS-1");
    const QImage other = sway->Shot("HEADLESS-2");
    const int missing = primary.isNull() ? -1 : test::MissingPixels(expected, primary, kWall);
    const int pixels = kOtherWidth * kOtherHeight * kOtherScale * kOtherScale;
    int background = -1, walls = -1, foreign = -1;
    if (!other.isNull()) {
      background = test::CountPixels(other, other.rect(), kBackground);
      walls = test::CountPixels(other, other.rect(), kWall);
      foreign = pixels - background - walls - test::CountPixels(other, other.rect(), kAhead) -
                test::CountPixels(other, other.rect(), kBacktrack);
    }
    seen = std::to_string(missing) + " wall pixels missing on the primary output; on the other " +
           (other.isNull()
                ? std::string("no picture")
                : std::to_string(other.width()) + "x" + std::to_string(other.height()) + ", " +
                      std::to_string(background) + " in the background colour, " +
                      std::to_string(walls) + " walls, " + std::to_string(foreign) + " other");
    const bool otherRight = other.size() == QSize(kOtherWidth, kOtherHeight) * kOtherScale &&
                            (otherMaze ? foreign == 0 && walls > 1000 : background == pixels);
    if (missing == 0 && otherRight) {
      primary.save(QString::fromStdString(
          (fs::path(HALVICK_SHOT_FOLDER) / ("wayland-" + name + "-primary.png")).string()));
      other.save(QString::fromStdString(
          (fs::path(HALVICK_SHOT_FOLDER) / ("wayland-" + name + "-other.png")).string()));
      return true;
    }
    return false;
  }

  std::unique_ptr<Sway> sway;
  std::string settingsBytes;
};

TEST_F(WaylandTest, SaverShowsAMazeOnEveryOutputASecondCopyEndsAtOnceAndAKeyOnEitherEndsIt) {
  const QImage expected = Expected(9), other = ExpectedOther(9, 1);
  ASSERT_GT(test::CountPixels(expected, expected.rect(), kWall), 1000);
  // An X display as a Wayland session with Xwayland has one: the saver must not use it.
  test::TempFolder logs;
  WatchedX x(logs.Path() / "x.log");
  ASSERT_FALSE(x.Name().empty()) << "no Xvfb server could be started";
  sway->AddEnvironment("DISPLAY=" + x.Name());
  auto saver = sway->Run({"/S", "--seed", "9"});
  std::string seen;
  EXPECT_TRUE(WaitFor([&] { return CoversBothOutputs(expected, seen, true, "every"); })) << seen;
  // The scale-2 output's maze one to one on its device pixels, also as the marker walks.
  EXPECT_TRUE(WaitFor([&] { return ShowsOnOther(other, true, seen); })) << seen;
  ASSERT_TRUE(saver->Running());

  // No client sees another's window titles here: the lock alone stops the second copy.
  auto second = sway->Run({"/S"});
  const auto secondStatus = second->Wait();
  ASSERT_TRUE(secondStatus) << "the second saver did not end";
  EXPECT_TRUE(WIFEXITED(*secondStatus) && WEXITSTATUS(*secondStatus) == 0);
  EXPECT_TRUE(saver->Running());

  // A key on the other output's window ends it.
  ASSERT_NO_FATAL_FAILURE(KeyOnTheOtherOutputEnds(*saver));
  EXPECT_FALSE(x.AnyClientConnected()) << test::ReadFileBytes(logs.Path() / "x.log");
}

TEST_F(WaylandTest, KilledOnResumeItEndsAtOnceSavingNothingAndTheNextStarts) {
  // An idle daemon ends the saver with SIGTERM when the user comes back.
  // The first on the primary output only; the next one across both, which on Wayland, where
  // one window cannot span outputs, is a maze on each.
  const QImage expected = Expected(5);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first saver" : "the next one, after the kill");
    const std::string mode = run == 0 ? "primary" : "across";
    auto saver = sway->Run({"/S", "--seed", "5", "--monitors", mode});
    std::string seen;
    ASSERT_TRUE(WaitFor([&] { return CoversBothOutputs(expected, seen, run == 1, mode); })) << seen;
    saver->Signal(SIGTERM);
    const auto status = saver->Wait();
    ASSERT_TRUE(status) << "the saver did not end on SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    EXPECT_EQ(test::ReadFileBytes(sway->Home() / "halvick-maze" / "user.reg"), settingsBytes);
  }
}

// An output that goes, comes back and changes its size while the saver shows: the saver goes
// on, and within a second or two the output shows a maze of its size at its scale again.
TEST_F(WaylandTest, AnOutputThatGoesComesBackAndChangesSizeIsCoveredAgain) {
  const QImage expected = Expected(7);
  const QImage first = ExpectedOther(7, 1), second = ExpectedOther(7, 2);
  auto saver = sway->Run({"/S", "--seed", "7"});
  std::string seen;
  ASSERT_TRUE(WaitFor([&] { return CoversBothOutputs(expected, seen, true, "before"); })) << seen;
  ASSERT_TRUE(sway->Command("output HEADLESS-2 disable"));
  // Gone for a moment (longer than the saver's tenth of a second before it plans again), then
  // back: the saver runs on throughout.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(saver->Running());
  ASSERT_TRUE(sway->Command("output HEADLESS-2 enable"));
  EXPECT_TRUE(WaitFor([&] { return CoversBothOutputs(expected, seen, true, "back"); }, 3s)) << seen;
  // At the output's scale, pixel for pixel: the maze of the window made anew for it (the
  // run's second on a further output), or of the first where the output never went (sway
  // 1.7 fails to disable a headless output, and says so in its log).
  EXPECT_TRUE(WaitFor(
      [&] { return ShowsOnOther(second, false, seen) || ShowsOnOther(first, false, seen); }, 3s))
      << seen;
  // Half the size, then scale 1 at that size: each time a maze of the new size at the new
  // scale (a new buffer, attached at that scale), the output wholly covered.
  const std::string mode = std::to_string(kOtherWidth) + "x" + std::to_string(kOtherHeight);
  for (const char* change : {"resolution", "scale"}) {
    SCOPED_TRACE(change);
    ASSERT_TRUE(sway->Command(std::string("output HEADLESS-2 ") +
                              (change == std::string("scale") ? "scale 1" : "resolution " + mode)));
    std::string small;
    const bool covered = WaitFor(
        [&] {
          const QImage other = sway->Shot("HEADLESS-2");
          if (other.size() != QSize(kOtherWidth, kOtherHeight)) return false;
          const int walls = test::CountPixels(other, other.rect(), kWall);
          const int foreign = other.width() * other.height() - walls -
                              test::CountPixels(other, other.rect(), kBackground) -
                              test::CountPixels(other, other.rect(), kAhead) -
                              test::CountPixels(other, other.rect(), kBacktrack);
          // A maze laid out for the new size has its border inside the output on every side,
          // where the old one's would run off it, and one shown at the wrong scale would
          // leave part of the output to the desktop or lose its edges.
          const bool bordered = test::BorderedByWalls(other, kWall);
          small = std::to_string(walls) + " walls, " + std::to_string(foreign) + " other pixels, " +
                  (bordered ? "a border on every side" : "no border on some side");
          if (foreign != 0 || walls < 300 || !bordered) return false;
          other.save(QString::fromStdString(
              (fs::path(HALVICK_SHOT_FOLDER) / ("wayland-" + std::string(change) + "-other.png"))
                  .string()));
          return true;
        },
        3s);
    EXPECT_TRUE(covered) << small;
  }
  EXPECT_TRUE(saver->Running());
  ASSERT_NO_FATAL_FAILURE(KeyOnTheOtherOutputEnds(*saver));
}

TEST_F(WaylandTest, InAWindowOfItsOwnItShowsTheMazeAndQEndsIt) {
  auto saver = sway->Run({"--window", "--seed", "3"});
  EXPECT_TRUE(WaitFor([&] { return sway->HasWindow(kTitle); })) << "no window titled " << kTitle;
  // The window is tiled over the primary output: a maze's walls inside it.
  EXPECT_TRUE(WaitFor([&] {
    const QImage primary = sway->Shot("HEADLESS-1");
    return !primary.isNull() && test::CountPixels(primary, primary.rect(), kWall) > 1000;
  }));
  ASSERT_TRUE(saver->Running());
  sway->Type("q");
  const auto status = saver->Wait(10s);
  ASSERT_TRUE(status) << "q did not end the saver";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace
}  // namespace halvick::qt

namespace halvick::qt {
namespace {

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A headless mutter, GNOME's compositor, on a session bus of its own, as the runner: it
// offers org.gnome.Mutter.IdleMonitor on the bus and a Wayland display, and nobody owns
// org.freedesktop.ScreenSaver there.
class Mutter {
 public:
  Mutter(uid_t uid, gid_t gid) {
    char pattern[] = "/tmp/halvick-mutter-XXXXXX";
    if (!mkdtemp(pattern)) return;
    root_ = pattern;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    program_ = root_ / "halvick-maze";
    fs::copy_file(HALVICK_MAZE_PROGRAM, program_);
    fs::permissions(program_,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    runtime_ = root_ / "runtime";
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    [[maybe_unused]] const int owned = chown(runtime_.c_str(), uid, gid);
    if (uid != geteuid()) {
      prefix_ = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                 "--regid=" + std::to_string(gid), "--clear-groups", "--"};
    }
    bus_ = std::make_unique<test::SessionBus>(prefix_);
    if (!bus_->Up()) return;
    server_ = Run(
        {"/usr/bin/mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor", "640x400"},
        runtime_ / "mutter.log", false);
    up_ = WaitFor([&] { return fs::exists(runtime_ / "wayland-0") || !server_->Running(); }) &&
          server_->Running() && WaitFor([&] {
            auto query = Run(
                {"/usr/bin/gdbus", "call", "--session", "--dest", "org.gnome.Mutter.IdleMonitor",
                 "--object-path", "/org/gnome/Mutter/IdleMonitor/Core", "--method",
                 "org.gnome.Mutter.IdleMonitor.GetIdletime"},
                runtime_ / "query.log", false);
            const auto status = query->Wait();
            return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
          });
  }
  ~Mutter() {
    server_.reset();
    bus_.reset();
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  bool Up() const { return up_; }
  const fs::path& Root() const { return root_; }

  // A command as the runner in the session; the program itself unless it is a path.
  std::unique_ptr<Process> Run(std::vector<std::string> args, const fs::path& log,
                               bool program = true) const {
    if (program) args.insert(args.begin(), program_.string());
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + log.string() + " 2>&1"});
    args.insert(args.begin(), prefix_.begin(), prefix_.end());
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin",
                                            "HOME=" + root_.string(),
                                            "XDG_CONFIG_HOME=" + runtime_.string(),
                                            "XDG_RUNTIME_DIR=" + runtime_.string(),
                                            "WAYLAND_DISPLAY=wayland-0",
                                            "DBUS_SESSION_BUS_ADDRESS=" + bus_->Address(),
                                            "QT_QPA_PLATFORM=wayland",
                                            "LSAN_OPTIONS=suppressions=" HALVICK_LSAN_SUPPRESSIONS};
    return std::make_unique<Process>(args, environment);
  }

 private:
  fs::path root_, program_, runtime_;
  std::vector<std::string> prefix_;
  std::unique_ptr<test::SessionBus> bus_;
  std::unique_ptr<Process> server_;
  bool up_ = false;
};

// The idle watcher on GNOME's idle monitor: the saver when idle; after it is killed, a pause
// and the idle time counted afresh from the monitor's own idle time; SIGTERM ends both.
TEST(WatcherOnMutter, TheIdleMonitorStartsTheSaverAgainAfterItIsKilled) {
  std::string why;
  const auto runner = Runner(why);
  if (!runner) GTEST_SKIP() << why;
  Mutter mutter(runner->first, runner->second);
  ASSERT_TRUE(mutter.Up()) << "the headless mutter did not start: "
                           << test::ReadFileBytes(mutter.Root() / "runtime" / "mutter.log");
  const fs::path log = mutter.Root() / "runtime" / "watch.log";
  auto watcher = mutter.Run({"--watch", "1s", "--verbose"}, log);
  auto said = [&](const std::string& part) {
    const std::string all = test::ReadFileBytes(log);
    int count = 0;
    for (auto at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++count;
    return count;
  };
  ASSERT_TRUE(WaitFor([&] {
    return said(
               "watching GNOME's idle monitor (org.gnome.Mutter.IdleMonitor): the saver "
               "after 1 second without input; inhibitors through org.freedesktop."
               "ScreenSaver, owned here") == 1;
  })) << test::ReadFileBytes(log);
  ASSERT_TRUE(WaitFor([&] { return said("the saver runs as process") == 1; }))
      << test::ReadFileBytes(log);
  const std::string all = test::ReadFileBytes(log);
  const auto at = all.find("the saver runs as process ") + 26;
  const pid_t saver = std::stoi(all.substr(at, all.find('\n', at) - at));
  kill(saver, SIGKILL);
  ASSERT_TRUE(WaitFor([&] {
    return said("the saver was ended by signal 9; watching again in 1 s") == 1;
  })) << test::ReadFileBytes(log);
  ASSERT_TRUE(WaitFor([&] { return said("the saver runs as process") == 2; }))
      << test::ReadFileBytes(log);
  watcher->Signal(SIGTERM);
  const auto status = watcher->Wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << test::ReadFileBytes(log);
}

// The idle watcher on sway 1.7's org_kde_kwin_idle: ten cycles of idle, saver and a key.
TEST_F(WaylandTest, TheWatcherStartsTheSaverWhenIdleAndAKeyEndsItTenTimesOver) {
  const fs::path log = sway->Home() / "watch.log";
  auto watcher = sway->RunLogged({"--watch", "1s", "--verbose", "--seed", "2"}, log);
  auto said = [&](const std::string& part) { return Occurrences(test::ReadFileBytes(log), part); };
  ASSERT_TRUE(WaitFor([&] { return said("watching org_kde_kwin_idle (Wayland)") == 1; }))
      << test::ReadFileBytes(log);
  for (int cycle = 1; cycle <= 10; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    ASSERT_TRUE(WaitFor([&] {
      return said("the saver runs as process") == cycle && sway->HasWindow(kTitle);
    })) << test::ReadFileBytes(log);
    sway->Type("a");
    ASSERT_TRUE(WaitFor([&] { return said("the saver has ended; watching again") == cycle; }))
        << test::ReadFileBytes(log);
  }
  EXPECT_EQ(said("watching again in"), 0) << test::ReadFileBytes(log);
  watcher->Signal(SIGTERM);
  const auto status = watcher->Wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << test::ReadFileBytes(log);
  EXPECT_FALSE(sway->HasWindow(kTitle));
}

}  // namespace
}  // namespace halvick::qt
