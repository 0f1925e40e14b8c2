#pragma once

#include <cstdint>
#include <string>

#include "platform/registry_api.h"
#include "platform/system.h"

namespace halvick {

// The two operating-system queries the saver window makes when it loads: the platform
// family and the text of one registry value.
class SystemQueries {
 public:
  SystemQueries(RegistryApi& registry, System& system) : registry_(registry), system_(system) {}

  // Sets PlatformId from the platform's version record; a failed call leaves it as it is.
  void QueryPlatform();

  // The text of value_name under sub_key below root, or "" whenever anything fails. Only the
  // seven predefined roots are accepted; any other handle gives "" without touching the
  // registry. A REG_DWORD reads as its unsigned decimal with at least three digits ("001");
  // any other type as its bytes less the last (a string's NUL). Values longer than 255
  // bytes give "".
  std::string ReadRegistryText(std::int32_t root, const std::string& sub_key,
                               const std::string& value_name);

  // 2 the NT family, 1 the older consumer family; 0 until QueryPlatform has run.
  std::int32_t PlatformId = 0;

 private:
  RegistryApi& registry_;
  System& system_;
};

}  // namespace halvick
