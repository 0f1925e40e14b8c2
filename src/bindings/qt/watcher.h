#pragma once

#include "bindings/qt/command_line.h"

namespace halvick::qt {

// halvick-maze --watch: waits for the session to be idle, runs "/S" as a child process until
// it ends, and watches again, until SIGTERM (which ends the saver too) or the session's end.
// Returns the exit status; ends by the signal when a signal stopped it.
int RunWatcher(int argc, char** argv, const LaunchOptions& options);

}  // namespace halvick::qt
