#pragma once

// The saver as a child process of the watcher, so that its crash or kill leaves the watcher
// running. Its end is seen through a process file descriptor in the event loop: no SIGCHLD
// handler and no polling.

#include <sys/types.h>

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "watch/watch_cycle.h"

namespace halvick::qt {

class SaverProcess {
 public:
  using EndHandler = std::function<void(const SaverEnd&)>;

  SaverProcess(std::vector<std::string> args, EndHandler ended);
  // A saver still running is killed and reaped: the watcher leaves nothing behind.
  ~SaverProcess();
  SaverProcess(const SaverProcess&) = delete;
  SaverProcess& operator=(const SaverProcess&) = delete;

  // Starts args[0] with the arguments, with the default signal actions and mask and no file
  // descriptor beyond the standard three; false with the reason when it cannot be started.
  bool Start(std::string& error);
  // Sends the signal to the running saver (nothing once it has ended).
  void Signal(int signal) const;
  bool Running() const { return pidfd_ >= 0; }
  pid_t Pid() const { return pid_; }

 private:
  void Reap();

  std::vector<std::string> args_;
  EndHandler ended_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace halvick::qt
