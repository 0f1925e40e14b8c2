#include "host/system_queries.h"

#include <array>
#include <string>

namespace halvick {

namespace {

constexpr std::uint32_t kBufferSize = 255;
constexpr auto kLowestRoot = static_cast<std::int32_t>(kHkeyClassesRoot);
constexpr auto kHighestRoot = static_cast<std::int32_t>(kHkeyDynData);

// "000" pattern: at least three digits, zeros on the left.
std::string ThreeDigits(std::uint32_t number) {
  std::string text = std::to_string(number);
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return text;
}

}  // namespace

void SystemQueries::QueryPlatform() {
  OsVersionInfo info;
  info.OSVersionInfoSize = 148;
  if (version_.GetVersionExA(info)) platformId_ = static_cast<std::int32_t>(info.PlatformId);
}

std::string SystemQueries::ReadRegistryText(std::int32_t root, const std::string& subKey,
                                            const std::string& valueName) {
  if (root < kLowestRoot || root > kHighestRoot) return "";

  RegKey key = 0;
  if (registry_.RegOpenKeyA(static_cast<RegKey>(root), subKey.c_str(), &key) != kRegSuccess) {
    return "";
  }
  // Closes the key on every way out, an exception from the query included.
  struct CloseKey {
    RegistryApi& registry;
    RegKey key;
    ~CloseKey() { registry.RegCloseKey(key); }
  } close{registry_, key};
  std::array<std::uint8_t, kBufferSize> buffer;
  buffer.fill(' ');
  std::uint32_t count = kBufferSize;
  std::uint32_t type = kRegNone;
  std::string text;
  if (registry_.RegQueryValueExA(key, valueName.c_str(), nullptr, &type, buffer.data(), &count) ==
          kRegSuccess &&
      count <= kBufferSize) {
    if (type == kRegDword) {
      // Least significant byte first; bytes the data does not have count as 0.
      std::uint32_t number = 0;
      for (std::uint32_t i = 0; i < 4 && i < count; ++i) {
        number |= static_cast<std::uint32_t>(buffer[i]) << (8 * i);
      }
      text = ThreeDigits(number);
    } else if (count > 0) {
      text.assign(reinterpret_cast<const char*>(buffer.data()), count - 1);
    }
  }
  return text;
}

}  // namespace halvick
