#pragma once

#include <cstdint>

namespace halvick {

// The platform's version record (OSVERSIONINFOA): single-byte text.
struct OsVersionInfo {
  std::uint32_t OSVersionInfoSize = 148;  // set to 148 before the call
  std::uint32_t MajorVersion = 0;
  std::uint32_t MinorVersion = 0;
  std::uint32_t BuildNumber = 0;
  std::uint32_t PlatformId = 0;  // 2 the NT family, 1 the older consumer family
  char CSDVersion[128] = {};
};

// Which platform the saver runs on.
class VersionQuery {
 public:
  virtual ~VersionQuery() = default;

  // GetVersionExA: fills the record (its size field set to 148 by the caller); false when the
  // call failed, which the caller ignores.
  virtual bool GetVersionExA(OsVersionInfo& info) = 0;
};

}  // namespace halvick
