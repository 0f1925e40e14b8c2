#pragma once

#include <cstdint>
#include <string>

#include "settings/registry_api.h"
#include "host/version_query.h"

namespace halvick {

// The two operating-system queries the saver window makes when it loads: the platform
// family and the text of one registry value.
class SystemQueries {
 public:
  SystemQueries(RegistryApi& registry, VersionQuery& version)
      : registry_(registry), version_(version) {}

  // Sets PlatformId from the platform's version record; a failed call leaves it as it is.
  void QueryPlatform();

  // The text of valueName under subKey below root, or "" whenever anything fails. Only the
  // seven predefined roots are accepted; any other handle gives "" without touching the
  // registry. A REG_DWORD reads as its unsigned decimal with at least three digits ("001");
  // any other type as its bytes less the last (a string's NUL). Values longer than 255
  // bytes give "".
  std::string ReadRegistryText(std::int32_t root, const std::string& subKey,
                               const std::string& valueName);

  // 2 the NT family, 1 the older consumer family; 0 until QueryPlatform has run.
  std::int32_t PlatformId() const { return platformId_; }

 private:
  RegistryApi& registry_;
  VersionQuery& version_;
  std::int32_t platformId_ = 0;
};

}  // namespace halvick
