/*
 * Runs the saver as a child process and reports its end to the handler. Start spawns it and opens
 * a process file descriptor, which turns readable when the child ends; the notifier then calls
 * Reap on the event loop, which collects the status. That descriptor is also the running state: 0
 * or more from a successful Start until Reap, otherwise -1.
 */
#include "bindings/qt/saver_process.h"

#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace halvick::qt {

SaverProcess::SaverProcess(std::vector<std::string> args, EndHandler ended)
    : args_(std::move(args)), ended_(std::move(ended)) {}

SaverProcess::~SaverProcess() {
  // The end handler is not called from here: the notifier goes first, and the wait blocks until
  // the killed child is reaped.
  if (!Running()) return;
  notifier_.reset();
  pidfd_send_signal(pidfd_, SIGKILL, nullptr, 0);
  siginfo_t info{};
  waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED);
  close(pidfd_);
}

bool SaverProcess::Start(std::string& error) {
  if (Running()) return true;
  std::vector<char*> argv;
  for (std::string& arg : args_) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The watcher blocks the signals it reads through a file; the saver gets them as usual.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so errno is not read here.
  if (failed != 0) {
    error = args_[0] + ": " + std::strerror(failed);
    return false;
  }
  pid_ = pid;
  pidfd_ = pidfd_open(pid, 0);
  if (pidfd_ < 0) {
    // No process file (a kernel before 5.3): the saver is ended and reaped, not left unwatched.
    error = std::string("cannot watch the saver's process: ") + std::strerror(errno);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
  }
  notifier_ = std::make_unique<QSocketNotifier>(pidfd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Reap(); });
  return true;
}

void SaverProcess::Signal(int signal) const {
  if (Running()) pidfd_send_signal(pidfd_, signal, nullptr, 0);
}

void SaverProcess::Reap() {
  siginfo_t info{};
  // With WNOHANG a child still running counts as success and leaves si_pid at 0, hence the second
  // check.
  if (waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG) != 0 ||
      info.si_pid == 0) {
    return;
  }
  // Cleared before the handler runs, so that Running() is false there and the handler can call
  // Start again.
  notifier_.reset();
  close(pidfd_);
  pidfd_ = -1;
  SaverEnd end;
  // For exit(1) this gives Signalled false and Code 1; for a death by SIGTERM, true and 15.
  end.Signalled = info.si_code != CLD_EXITED;
  end.Code = info.si_status;
  ended_(end);
}

}  // namespace halvick::qt
