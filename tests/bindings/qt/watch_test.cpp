// The idle watcher with the real parts on X11: an Xvfb server whose screen-saver extension
// says when the session is idle, a private session bus on which the watcher owns
// org.freedesktop.ScreenSaver, the real program as the saver, and xdotool's input ending it.
// The watcher's reports (--verbose) say what it did; the saver's window shows that it runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "files.h"
#include "temp_folder.h"
#include "xvfb_support.h"

namespace halvick::qt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Process;
using test::WaitFor;

// SaverShown counts the windows with this title, so a saver that the log reports but that has
// opened no window does not pass as shown.
constexpr const char* kTitle = "Halvick Maze Screen Saver n";
// The bus name and the interface are spelled the same, so Call uses this one string for both.
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");

// Signal 0 is not delivered; kill only checks that the process exists. A process that has ended
// but has not been waited for still counts, so false also means that it has been reaped.
bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

// An empty status, from a wait that gave none, and an ordinary exit both count as no: the process
// must have died of this very signal.
bool EndedBy(const std::optional<int>& status, int signal) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == signal;
}

class WatchTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test's body, so the tests can rely on a running
  // server and bus. The runtime folder is for its owner alone, as the XDG rules ask of
  // XDG_RUNTIME_DIR.
  void SetUp() override {
    ASSERT_TRUE(server.Up()) << "no Xvfb server could be started";
    ASSERT_TRUE(bus.Up()) << "no session bus could be started";
    fs::create_directories(folder.Path() / "runtime");
    fs::permissions(folder.Path() / "runtime", fs::perms::owner_all);
  }

  // The home and configuration folders lie in the temporary folder, which keeps the user's own
  // settings out of the test. The flags leave out DISPLAY or the bus address, for the tests in
  // which the watcher must do without one of them.
  std::vector<std::string> Environment(bool display = true, bool sessionBus = true) const {
    std::vector<std::string> environment = {
        "HOME=" + folder.Path().string(), "XDG_CONFIG_HOME=" + folder.Path().string(),
        "XDG_RUNTIME_DIR=" + (folder.Path() / "runtime").string(), "QT_QPA_PLATFORM=xcb",
        "LSAN_OPTIONS=suppressions=" HALVICK_LSAN_SUPPRESSIONS};
    if (display) environment.push_back("DISPLAY=" + server.Name());
    if (sessionBus) environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.Address());
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      // An unset variable is left out: getenv gives null for it, and a null pointer must not be
      // appended to a string.
      if (const char* value = std::getenv(name)) {
        environment.push_back(std::string(name) + "=" + value);
      }
    }
    return environment;
  }

  // The watcher, reporting everything into its log.
  std::unique_ptr<Process> Watch(const std::string& time = "1s") {
    auto watcher = std::make_unique<Process>(
        std::vector<std::string>{HALVICK_MAZE_PROGRAM, "--watch", time, "--verbose", "--seed", "4"},
        Environment(), -1, log.string());
    EXPECT_TRUE(watcher->Started());
    return watcher;
  }

  std::string Log() const { return test::ReadFileBytes(log); }
  // The file is read anew on each call, so polling sees what the watcher has written since. The
  // count covers the whole log from the watcher's start.
  int Count(const std::string& text) const {
    const std::string all = Log();
    int count = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
  }
  // Waits until the log says the text the given number of times.
  bool Said(const std::string& text, int times = 1) const {
    // As counts run from the start of the log, a repeated event needs its running number: the
    // third end of a saver is waited for with 3, since 1 would be met by the first.
    return WaitFor([&] { return Count(text) >= times; });
  }
  // The process of the last saver started.
  pid_t LastSaver() const {
    const std::string all = Log();
    const std::regex started("the saver runs as process ([0-9]+)");
    pid_t pid = -1;
    // Later matches overwrite earlier ones, so the newest saver's number remains; with no match
    // the result is -1. A line ending in "process 4321" gives 4321.
    for (auto it = std::sregex_iterator(all.begin(), all.end(), started);
         it != std::sregex_iterator(); ++it) {
      pid = std::stoi((*it)[1]);
    }
    return pid;
  }
  // Exactly one window must show: two savers at once fail this as surely as none.
  bool SaverShown() const { return server.WindowsTitled(kTitle, true) == 1; }
  // The server's screen-saver timeout and cycle, as xset shows them.
  std::string ServerSaver() const {
    const fs::path file = folder.Path() / "xset.txt";
    // Waiting for xset to end comes before the reading, or the file could still be empty or cut
    // short.
    Process({"/usr/bin/xset", "q"}, Environment(), -1, file.string()).Wait();
    const std::string all = test::ReadFileBytes(file);
    const auto at = all.find("timeout:");
    // Cuts from "timeout:" to the end of that line, as in "timeout:  600    cycle:  600". Without
    // the word the whole output is returned, so that a failed comparison shows what xset said
    // instead.
    return at == std::string::npos ? all : all.substr(at, all.find('\n', at) - at);
  }

  // Returns after xdotool has ended. The server takes its key for real input, which ends the saver
  // and starts the idle time afresh.
  void Key(const std::string& key) const {
    Process xdotool({"/usr/bin/xdotool", "key", key}, Environment());
    xdotool.Wait();
  }

  // A caller of the session bus's own: a connection that holds inhibitors and may leave.
  QDBusConnection Caller(const QString& name) const {
    // Qt keeps connections by name and returns the existing one for a name in use, so each caller
    // that is to be a separate client on the bus needs a name of its own.
    return QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), name);
  }
  // Blocks for at most 5 seconds. A failure comes back as an error message, which QDBusReply turns
  // into an invalid reply with a default value.
  static QDBusMessage Call(const QDBusConnection& caller, const QString& method,
                           const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kScreenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), kScreenSaver, method);
    call.setArguments(args);
    return caller.call(call, QDBus::Block, 5000);
  }

  test::Xvfb server{640, 400};
  test::SessionBus bus;
  test::TempFolder folder;
  // Built from the folder's path, so it must stay declared after the folder: members are
  // initialised in the order of their declaration.
  fs::path log = folder.Path() / "watch.log";
};

TEST_F(WatchTest, TenCyclesOfIdleSaverAndKeyWithNothingLeftRunning) {
  auto watcher = Watch();
  ASSERT_TRUE(
      Said("watching the X server's screen saver (MIT-SCREEN-SAVER): the saver after "
           "1 second without input; inhibitors through org.freedesktop.ScreenSaver, "
           "owned here"))
      << Log();
  const QDBusConnection caller = Caller("cycles");
  std::vector<pid_t> savers;
  for (int cycle = 1; cycle <= 10; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    // The count must equal the cycle: a saver started twice in one cycle would overshoot it and
    // the wait would fail.
    ASSERT_TRUE(WaitFor([&] {
      return Count("the saver runs as process") == cycle && SaverShown();
    })) << Log();
    EXPECT_EQ(QDBusReply<bool>(Call(caller, QStringLiteral("GetActive"))).value(), true);
    savers.push_back(LastSaver());
    Key("a");
    ASSERT_TRUE(Said("the saver has ended; watching again", cycle)) << Log();
    EXPECT_FALSE(Alive(savers.back()));
  }
  // This wording, with "in", announces a pause after a saver that was killed; ten ordinary ends
  // must give none.
  EXPECT_EQ(Count("watching again in"), 0) << Log();

  watcher->Signal(SIGTERM);
  EXPECT_TRUE(EndedBy(watcher->Wait(), SIGTERM)) << Log();
  for (const pid_t saver : savers) EXPECT_FALSE(Alive(saver));
  EXPECT_FALSE(SaverShown());
  // The server's own timeout is as it was.
  EXPECT_EQ(ServerSaver(), "timeout:  600    cycle:  600");
}

TEST_F(WatchTest, TheServersOwnSaverSettingsComeBackAlsoAfterAWatcherWasKilled) {
  // Values other than the server's default of 600 and 600, so that a return to the defaults cannot
  // pass for a return to these.
  Process({"/usr/bin/xset", "s", "300", "120"}, Environment()).Wait();
  auto killed = Watch("7m");
  ASSERT_TRUE(Said("owned here")) << Log();
  // 7 minutes are 420 seconds: the watcher sets its own idle time as the server's timeout, and the
  // cycle to 0.
  EXPECT_EQ(ServerSaver(), "timeout:  420    cycle:  0");
  killed->Signal(SIGKILL);
  ASSERT_TRUE(EndedBy(killed->Wait(), SIGKILL));
  // Nothing puts them back at once; the next watcher on the display does at its end.
  EXPECT_EQ(ServerSaver(), "timeout:  420    cycle:  0");
  auto next = Watch("9m");
  ASSERT_TRUE(Said("owned here")) << Log();
  EXPECT_EQ(ServerSaver(), "timeout:  540    cycle:  0");
  next->Signal(SIGTERM);
  ASSERT_TRUE(EndedBy(next->Wait(), SIGTERM)) << Log();
  // The second watcher found 420 and 0 on the server, yet 300 and 120 come back, so the original
  // values must outlive the killed watcher.
  EXPECT_EQ(ServerSaver(), "timeout:  300    cycle:  120");
}

TEST_F(WatchTest, AnInhibitorHoldsTheSaverOffUntilItIsReleasedOrItsCallerLeaves) {
  // Long enough for an inhibitor to come first.
  auto watcher = Watch("2s");
  ASSERT_TRUE(Said("owned here")) << Log();
  // The savers started and ended so far. Log counts add up over both rounds, so the expected
  // numbers are derived from it.
  int cycles = 0;
  for (const char* release : {"UnInhibit", "leaving the bus"}) {
    SCOPED_TRACE(release);
    QDBusConnection player = Caller(QString("player-") + release);
    const QDBusReply<uint> cookie = Call(player, QStringLiteral("Inhibit"),
                                         {QStringLiteral("player"), QStringLiteral("video")});
    ASSERT_TRUE(cookie.isValid()) << cookie.error().message().toStdString();
    ASSERT_TRUE(Said("idle, but held off by 1 inhibitor: player (video)", cycles + 1)) << Log();
    EXPECT_FALSE(SaverShown());
    EXPECT_EQ(QDBusReply<bool>(Call(player, QStringLiteral("GetActive"))).value(), false);
    if (std::string(release) == "UnInhibit") {
      Call(player, QStringLiteral("UnInhibit"), {cookie.value()});
    } else {
      // The connection closes once nothing refers to it any longer.
      const QString name = player.name();
      // The name is read before this assignment, which drops the test's own reference; afterwards
      // the object no longer knows it, and disconnectFromBus needs it to drop Qt's.
      player = QDBusConnection(QString());
      QDBusConnection::disconnectFromBus(name);
    }
    ++cycles;
    ASSERT_TRUE(WaitFor([&] {
      return Count("the saver runs as process") == cycles && SaverShown();
    })) << Log();
    Key("a");
    ASSERT_TRUE(Said("the saver has ended; watching again", cycles)) << Log();
  }
  // Only the second round's caller left while holding an inhibitor; the first had released its
  // own.
  EXPECT_EQ(Count("left the bus holding the saver off"), 1) << Log();

  // A caller that ends at once (a command that inhibits and exits) holds nothing.
  Process gdbus({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.ScreenSaver",
                 "--object-path", "/ScreenSaver", "--method", "org.freedesktop.ScreenSaver.Inhibit",
                 "shell", "gone"},
                Environment());
  EXPECT_TRUE(gdbus.Wait());
  ASSERT_TRUE(Said("left the bus holding the saver off", 2)) << Log();
  // After two rounds this is the third saver, which starts without any further call once the
  // inhibitor has gone with its caller.
  EXPECT_TRUE(WaitFor([&] { return Count("the saver runs as process") == cycles + 1; })) << Log();
}

TEST_F(WatchTest, AKilledSaverIsFollowedByAnotherAfterAPauseThatGrowsWhenItRepeats) {
  auto watcher = Watch();
  ASSERT_TRUE(WaitFor([&] { return SaverShown(); })) << Log();
  // Killed as it runs, then again at once: no input meanwhile, and each time a longer pause.
  for (const char* pause : {"watching again in 1 s", "watching again in 2 s"}) {
    SCOPED_TRACE(pause);
    const pid_t saver = LastSaver();
    // Taken before the kill, so that the successor is sure to raise the count above it.
    const int started = Count("the saver runs as process");
    kill(saver, SIGKILL);
    ASSERT_TRUE(Said(std::string("the saver was ended by signal 9; ") + pause)) << Log();
    ASSERT_TRUE(WaitFor([&] { return Count("the saver runs as process") > started; })) << Log();
    EXPECT_NE(LastSaver(), saver);
    EXPECT_TRUE(watcher->Running());
  }
  ASSERT_TRUE(WaitFor([&] { return SaverShown(); })) << Log();
  Key("a");
  // One is enough here, as the two killed savers were logged with the other wording.
  EXPECT_TRUE(Said("the saver has ended; watching again")) << Log();
}

TEST_F(WatchTest, ASecondWatcherOrSaverEndsAtOnceAndSigtermEndsTheWatcherWithItsSaver) {
  auto watcher = Watch();
  ASSERT_TRUE(WaitFor([&] { return SaverShown(); })) << Log();
  const pid_t saver = LastSaver();
  // It runs under the program's name, as ps and pkill show it and as its windows' class says.
  EXPECT_EQ(test::ReadFileBytes("/proc/" + std::to_string(saver) + "/comm"), "halvick-maze\n");

  const fs::path secondLog = folder.Path() / "second.log";
  Process second({HALVICK_MAZE_PROGRAM, "--watch", "1s"}, Environment(), -1, secondLog.string());
  const auto secondStatus = second.Wait();
  ASSERT_TRUE(secondStatus) << "the second watcher did not end";
  EXPECT_TRUE(WIFEXITED(*secondStatus) && WEXITSTATUS(*secondStatus) == 0);
  EXPECT_EQ(test::ReadFileBytes(secondLog),
            "halvick-maze: a watcher already runs in this session; this one ends\n");

  // The saver's own rule holds beside the watcher's: one started by hand ends at once.
  Process byHand({HALVICK_MAZE_PROGRAM, "/S"}, Environment());
  const auto byHandStatus = byHand.Wait();
  ASSERT_TRUE(byHandStatus) << "the saver started by hand did not end";
  EXPECT_TRUE(WIFEXITED(*byHandStatus) && WEXITSTATUS(*byHandStatus) == 0);
  EXPECT_TRUE(Alive(saver));

  watcher->Signal(SIGTERM);
  EXPECT_TRUE(EndedBy(watcher->Wait(), SIGTERM)) << Log();
  // Checked without waiting: the watcher must have ended and reaped its saver before it dies of
  // the signal itself. Only the window's disappearance is given time.
  EXPECT_FALSE(Alive(saver));
  EXPECT_TRUE(WaitFor([&] { return !SaverShown(); }));
}

TEST_F(WatchTest, WithoutAnIdleSignalItSaysWhyInOneLineAndFails) {
  const fs::path output = folder.Path() / "none.log";
  Process watcher({HALVICK_MAZE_PROGRAM, "--watch"}, Environment(false, false), -1,
                  output.string());
  const auto status = watcher.Wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
  const std::string said = test::ReadFileBytes(output);
  // The whole output is compared, so each source of an idle signal must be named with its reason,
  // in this order, and nothing else printed.
  EXPECT_EQ(said,
            "halvick-maze: no idle signal in this session, so nothing to watch: "
            "ext-idle-notify-v1 (Wayland): WAYLAND_DISPLAY is not set; org_kde_kwin_idle "
            "(Wayland): WAYLAND_DISPLAY is not set; GNOME's idle monitor "
            "(org.gnome.Mutter.IdleMonitor): no session bus; the X server's screen saver "
            "(MIT-SCREEN-SAVER): DISPLAY is not set\n");
}

TEST_F(WatchTest, WithoutASessionBusOnX11OnlyWhatHoldsTheServersSaverOffInhibits) {
  const fs::path output = folder.Path() / "nobus.log";
  Process watcher({HALVICK_MAZE_PROGRAM, "--watch", "5m"}, Environment(true, false), -1,
                  output.string());
  // The signal may go out only after the report's line is complete, or the comparison below could
  // find the file empty.
  ASSERT_TRUE(WaitFor([&] { return test::ReadFileBytes(output).find('\n') != std::string::npos; }));
  watcher.Signal(SIGTERM);
  EXPECT_TRUE(EndedBy(watcher.Wait(), SIGTERM));
  EXPECT_EQ(test::ReadFileBytes(output),
            "halvick-maze: watching the X server's screen saver (MIT-SCREEN-SAVER): the saver "
            "after 5 minutes without input; no session bus, so only programs that hold the X "
            "server's saver off inhibit it\n");
}

TEST_F(WatchTest, ALostDisplayEndsTheWatcherAndItsSaverWithAMessage) {
  // A server of its own, to end under the watcher.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // With -displayfd the server picks a free display itself and writes its number and a newline to
  // that descriptor, here the pipe's writing end, once it accepts connections.
  auto own = std::make_unique<Process>(
      std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen",
                               "0", "320x200x24"},
      std::vector<std::string>{}, fds[1]);
  // The test's own copy of the writing end must be closed before reading; otherwise a server that
  // dies early would leave read waiting for ever instead of reporting the end of the pipe.
  close(fds[1]);
  std::string number;
  char byte = 0;
  while (number.find('\n') == std::string::npos && read(fds[0], &byte, 1) == 1) number += byte;
  close(fds[0]);
  ASSERT_FALSE(number.empty());
  auto environment = Environment(false);
  // Drops the newline that ended the reading: "5" and a newline become ":5". Environment was
  // called without a display, so this DISPLAY is the only one.
  environment.push_back("DISPLAY=:" + number.substr(0, number.size() - 1));
  Process watcher({HALVICK_MAZE_PROGRAM, "--watch", "1s", "--verbose"}, environment, -1,
                  log.string());
  ASSERT_TRUE(Said("the saver runs as process")) << Log();
  const pid_t saver = LastSaver();
  own->Signal(SIGTERM);
  own->Wait();
  const auto status = watcher.Wait();
  ASSERT_TRUE(status) << Log();
  // An exit with status 1, not a death by signal: the watcher has to notice the lost connection
  // and end by itself.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << Log();
  EXPECT_NE(Log().find("the X display has closed the connection; the watcher ends"),
            std::string::npos)
      << Log();
  // Polled, unlike after SIGTERM, as the saver may outlast the watcher by a moment here.
  EXPECT_TRUE(WaitFor([&] { return !Alive(saver); }));
}

}  // namespace
}  // namespace halvick::qt
