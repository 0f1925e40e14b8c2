#pragma once

#include <cstdint>
#include <string>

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

// Operating-system services the core asks of a binding besides drawing and the registry.
// Later bindings add to it (window lookup, cursor, saver state, passwords, end of program).
class System {
 public:
  virtual ~System() = default;

  // Fills the record (its size field set to 148 by the caller); false when the call failed,
  // which the caller ignores.
  virtual bool GetVersionExA(OsVersionInfo& info) = 0;

  // A modal message box with an OK button only, the caption and the text (a carriage return,
  // character 13, breaks the line). Returns when the user has closed it.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;

  // The running program's file name without folder and without extension.
  virtual std::string ProgramName() const = 0;
};

}  // namespace halvick
