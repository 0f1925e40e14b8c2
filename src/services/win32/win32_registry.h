#pragma once

// The registry interface passed straight through to advapi32. It is a library of its own, so
// that the core's tests built for Windows run against the real registry through the very calls
// the saver makes, without the rest of the binding.

#include <cstdint>

#include "settings/registry_api.h"

namespace halvick::win32 {

// advapi32's registry functions, one for one.
class Win32Registry : public RegistryApi {
 public:
  RegResult RegOpenKeyA(RegKey key, const char* subKey, RegKey* result) override;
  RegResult RegCreateKeyA(RegKey key, const char* subKey, RegKey* result) override;
  RegResult RegQueryValueExA(RegKey key, const char* valueName, std::uint32_t* reserved,
                             std::uint32_t* type, std::uint8_t* data,
                             std::uint32_t* dataSize) override;
  RegResult RegSetValueExA(RegKey key, const char* valueName, std::uint32_t reserved,
                           std::uint32_t type, const std::uint8_t* data,
                           std::uint32_t dataSize) override;
  RegResult RegEnumValueA(RegKey key, std::uint32_t index, char* name, std::uint32_t* nameSize,
                          std::uint32_t* reserved, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* dataSize) override;
  RegResult RegEnumKeyA(RegKey key, std::uint32_t index, char* name,
                        std::uint32_t nameSize) override;
  RegResult RegDeleteValueA(RegKey key, const char* valueName) override;
  RegResult RegCloseKey(RegKey key) override;
};

}  // namespace halvick::win32
