#include "bindings/qt/watcher.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "bindings/qt/idle_gnome.h"
#include "bindings/qt/idle_wayland.h"
#include "bindings/qt/idle_x11.h"
#include "bindings/qt/saver_process.h"
#include "bindings/qt/screensaver_service.h"
#include "services/posix/posix_system.h"
#include "services/posix/user_lock.h"
#include "services/regfile/registry_file.h"
#include "settings/persistence.h"
#include "watch/idle_source.h"
#include "watch/idle_time.h"
#include "watch/watch_cycle.h"

namespace halvick::qt {

namespace {

constexpr const char* kProgram = "halvick-maze";

void Say(const std::string& line) { std::cerr << kProgram << ": " << line << std::endl; }

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The sources the session offers, asked in the core's order; the one chosen is kept.
class Session : public SessionProbe {
 public:
  bool Offers(IdleSource source, std::string& why) override {
    switch (source) {
      case IdleSource::kExtIdleNotify:
      case IdleSource::kKdeIdle:
        if (!waylandTried_) {
          waylandTried_ = true;
          wayland_ = WaylandIdle::Connect(waylandWhy_);
        }
        if (!wayland_) {
          why = waylandWhy_;
          return false;
        }
        return wayland_->Offers(source, why);
      case IdleSource::kGnomeIdleMonitor:
        gnome_ = GnomeIdle::Find(why);
        return gnome_ != nullptr;
      case IdleSource::kX11ScreenSaver:
        x11_ = X11Idle::Open(why);
        return x11_ != nullptr;
    }
    return false;
  }

  std::unique_ptr<IdleSignal> Take(IdleSource source) {
    switch (source) {
      case IdleSource::kExtIdleNotify:
      case IdleSource::kKdeIdle:
        return std::move(wayland_);
      case IdleSource::kGnomeIdleMonitor:
        return std::move(gnome_);
      case IdleSource::kX11ScreenSaver:
        return std::move(x11_);
    }
    return nullptr;
  }

 private:
  bool waylandTried_ = false;
  std::string waylandWhy_;
  std::unique_ptr<WaylandIdle> wayland_;
  std::unique_ptr<GnomeIdle> gnome_;
  std::unique_ptr<X11Idle> x11_;
};

// The watcher's binding: the saver as a child, one timer, the idle signal and the bus.
class Watcher : public WatchHost {
 public:
  Watcher(std::vector<std::string> saverArgs, bool verbose)
      : verbose_(verbose), saver_(std::move(saverArgs), [this](const SaverEnd& end) {
          if (verbose_)
            Say(std::string("the saver (process ") + std::to_string(lastPid_) + ") has ended");
          cycle_.SaverEnded(end);
        }) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { cycle_.TimerFired(); });
  }

  WatchCycle& Cycle() { return cycle_; }
  void Use(std::unique_ptr<IdleSignal> signal, ScreenSaverService* service) {
    signal_ = std::move(signal);
    service_ = service;
  }
  const SaverProcess& Saver() const { return saver_; }

  Clock::time_point Now() override { return Clock::now(); }
  void StartSaver() override {
    std::string error;
    if (!saver_.Start(error)) {
      Say("cannot start the saver: " + error);
      // After this call has returned, as a process's end would come.
      QTimer::singleShot(0, [this] { cycle_.SaverEnded({.Started = false}); });
      return;
    }
    lastPid_ = saver_.Pid();
    if (verbose_) Say("the saver runs as process " + std::to_string(lastPid_));
  }
  void StopSaver(bool force) override { saver_.Signal(force ? SIGKILL : SIGTERM); }
  void RestartIdleCount() override {
    if (signal_) signal_->RestartCount();
  }
  void StartTimer(std::chrono::milliseconds delay) override {
    timer_.start(static_cast<int>(delay.count()));
  }
  void Report(const std::string& line, bool fault) override {
    if (fault || verbose_) Say(line);
  }
  void ActiveChanged(bool active) override {
    if (service_) service_->Announce(active);
  }
  void Finished() override { QCoreApplication::exit(0); }

 private:
  bool verbose_;
  WatchCycle cycle_{*this};
  SaverProcess saver_;
  pid_t lastPid_ = -1;
  QTimer timer_;
  std::unique_ptr<IdleSignal> signal_;
  ScreenSaverService* service_ = nullptr;
};

// The idle time: the command line's, else the stored setting's.
std::int32_t IdleSeconds(const LaunchOptions& options, const char* argv0) {
  if (options.WatchSeconds) return *options.WatchSeconds;
  posix::PosixSystem system(argv0);
  regfile::RegistryFile registry(regfile::DefaultRegistryPath());
  Settings settings;
  LoadSettings(settings, registry, system);
  return IdleSecondsFromMinutes(settings.IdleMinutes);
}

// The program's own executable by its real path, so that the saver runs under the program's
// name (its process name and its windows' class are taken from that path), not as "exe".
std::string OwnExecutable(const char* argv0) {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && exe.is_absolute()) return exe.string();
  return argv0;
}

}  // namespace

int RunWatcher(int argc, char** argv, const LaunchOptions& options) {
  // The signals that end the watcher are read in the event loop from a file of their own.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  const int signalFile = signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);

  // One watcher a session: the lock is held until the process ends, however it ends.
  posix::UserLock lock;
  std::string error;
  if (const auto folder = posix::UserRuntimeFolder(error)) {
    const auto lockFile =
        *folder / WatchLockName(Environment("WAYLAND_DISPLAY"), Environment("DISPLAY"));
    if (lock.Take(lockFile, error) == posix::UserLock::Outcome::kBusy) {
      Say("a watcher already runs in this session; this one ends");
      return 0;
    }
  }
  if (!lock.Held()) Say("no lock against a second watcher: " + error);

  const std::int32_t seconds = IdleSeconds(options, argv[0]);
  QCoreApplication app(argc, argv);
  Session session;
  const IdleSourceChoice choice = ChooseIdleSource(session);
  if (options.Verbose) {
    for (const std::string& passed : choice.Passed) Say("passed over " + passed);
  }
  if (!choice.Source) {
    Say(NoIdleSourceLine(choice));
    return 1;
  }

  std::vector<std::string> saverArgs = {OwnExecutable(argv[0]), "/S"};
  saverArgs.insert(saverArgs.end(), options.SaverArgs.begin(), options.SaverArgs.end());
  Watcher watcher(std::move(saverArgs), options.Verbose);
  WatchCycle& cycle = watcher.Cycle();

  int status = 0;
  int endedBy = 0;  // the signal that stopped the watcher
  auto signal = session.Take(*choice.Source);
  IdleSignal::Events events{.Idle = [&] { cycle.SessionIdle(); },
                            .Active = [&] { cycle.SessionActive(); },
                            .Lost =
                                [&](const std::string& why) {
                                  Say(why + "; the watcher ends");
                                  status = 1;
                                  cycle.Stop();
                                }};
  if (!signal->Start(seconds, std::move(events), error)) {
    Say(IdleSourceName(*choice.Source) + ": " + error);
    return 1;
  }
  X11Idle::SetLastWish([&watcher] { watcher.Saver().Signal(SIGTERM); });

  ScreenSaverService service(cycle);
  const auto claimed = service.Claim();
  watcher.Use(std::move(signal), &service);
  // Without a bus only what holds the idle signal itself off counts: on X11 a program that
  // resets or suspends the server's saver, on Wayland the compositor's idle inhibitors.
  const char* inhibitors =
      claimed == ScreenSaverService::Outcome::kOwned
          ? "inhibitors through org.freedesktop.ScreenSaver, owned here"
      : claimed == ScreenSaverService::Outcome::kDesktops
          ? "inhibitors through the desktop's org.freedesktop.ScreenSaver"
      : *choice.Source == IdleSource::kX11ScreenSaver
          ? "no session bus, so only programs that hold the X server's saver off inhibit it"
          : "no session bus, so no inhibitors but the compositor's";
  Say("watching " + IdleSourceName(*choice.Source) + ": the saver after " + IdleTimeText(seconds) +
      " without input; " + inhibitors);

  QSocketNotifier signalNotifier(signalFile, QSocketNotifier::Read);
  QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&] {
    signalfd_siginfo info{};
    while (read(signalFile, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (endedBy == 0) endedBy = static_cast<int>(info.ssi_signo);
    }
    if (options.Verbose) Say(std::string("ending on ") + strsignal(endedBy));
    cycle.Stop();
  });

  QCoreApplication::exec();
  X11Idle::SetLastWish(nullptr);
  if (endedBy != 0) {
    // Ends by the signal's own default action, so that the parent sees it; what the
    // watcher set on the display is put back first.
    watcher.Use(nullptr, nullptr);
    std::signal(endedBy, SIG_DFL);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    raise(endedBy);
  }
  return status;
}

}  // namespace halvick::qt
