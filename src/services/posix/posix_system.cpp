/*
 * Answers questions about version, messages, program name and time with plain POSIX calls. The
 * only state is argv0_, and every call asks the system anew, so the methods can be used in any
 * order. When a query fails, the version and name methods fall back to zeros or to another name
 * instead of reporting an error.
 */
#include "services/posix/posix_system.h"

#include <sys/time.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace halvick::posix {

namespace {

constexpr std::uint32_t kPlatformNt = 2;

// Reads the leading decimal number of text from pos on and moves pos past it and one dot.
std::uint32_t NextNumber(const char* text, std::size_t& pos) {
  // A release of "6.8.0-45" gives 6, 8 and 0 over three calls; a part that the release lacks comes
  // out as 0.
  std::uint32_t number = 0;
  while (text[pos] >= '0' && text[pos] <= '9') {
    // Once nine significant digits are in, further ones are passed over, so number stays at most
    // 999999999 and cannot overflow.
    if (number < 100000000u) number = number * 10 + static_cast<std::uint32_t>(text[pos] - '0');
    ++pos;
  }
  if (text[pos] == '.') ++pos;
  return number;
}

std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

bool PosixSystem::GetVersionExA(OsVersionInfo& info) {
  info.PlatformId = kPlatformNt;
  info.MajorVersion = 0;
  info.MinorVersion = 0;
  info.BuildNumber = 0;
  std::fill(std::begin(info.CSDVersion), std::end(info.CSDVersion), '\0');
  struct utsname name {};
  if (uname(&name) == 0) {
    std::size_t pos = 0;
    info.MajorVersion = NextNumber(name.release, pos);
    info.MinorVersion = NextNumber(name.release, pos);
    info.BuildNumber = NextNumber(name.release, pos);
    const std::string text = std::string(name.sysname) + " " + name.release;
    // One byte is held back: the array was zeroed above, so a text cut short still ends in a null.
    const std::size_t length = std::min(text.size(), sizeof info.CSDVersion - 1);
    std::copy_n(text.begin(), length, info.CSDVersion);
  }
  return true;
}

void PosixSystem::ShowMessage(const std::string& text, const std::string& caption) {
  std::string shown = text;
  std::replace(shown.begin(), shown.end(), '\r', '\n');
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), shown.c_str());
  std::fflush(stderr);
}

std::string PosixSystem::ProgramName() const {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !exe.empty()) return exe.stem().string();
  if (!argv0_.empty()) return Stem(argv0_);
  return "halvick-maze";
}

double PosixSystem::TimeOfDay() {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  struct tm local {};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  // A leap second (tm_sec 60) counts as 59, which keeps the result below 86400.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + std::min(local.tm_sec, 59) +
         static_cast<double>(now.tv_usec) / 1e6;
}

}  // namespace halvick::posix
