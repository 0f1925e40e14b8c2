#pragma once

#include <string>
#include <utility>

#include "host/host_services.h"
#include "base/messages.h"
#include "host/version_query.h"

namespace halvick::posix {

// The system services of Linux and other POSIX systems that need no window system.
class PosixSystem : public VersionQuery, public Messages, public Clock {
 public:
  // argv0 names the program when /proc/self/exe cannot be read.
  explicit PosixSystem(std::string argv0 = {}) : argv0_(std::move(argv0)) {}

  // Reports the NT family (PlatformId 2): the desktop's screen locker checks passwords, so
  // the saver has none of its own. The version numbers are the kernel's release numbers.
  bool GetVersionExA(OsVersionInfo& info) override;

  // Prints "caption: text" on standard error, each carriage return as a line break; for
  // programs without windows.
  void ShowMessage(const std::string& text, const std::string& caption) override;

  // The executable's file name from /proc/self/exe, else from argv0, without folder and
  // extension.
  std::string ProgramName() const override;

  // The local time of day from the system clock and the time zone.
  double TimeOfDay() override;

 private:
  std::string argv0_;
};

}  // namespace halvick::posix
