/*
 * Turns text into value data and wraps the registry calls that set and read a value, so tests can
 * pass vectors in place of pointers and sizes.
 */
#include "regfile_fixture.h"

namespace halvick::test {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> SzBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes = Bytes(text);
  bytes.push_back(0);
  return bytes;
}

RegResult SetValue(RegistryApi& registry, RegKey key, const char* name, std::uint32_t type,
                   const std::vector<std::uint8_t>& data) {
  return registry.RegSetValueExA(key, name, 0, type, data.data(),
                                 static_cast<std::uint32_t>(data.size()));
}

// Asks for the size without a buffer, then reads into one of that size. If the first call fails,
// data stays as the caller passed it.
RegResult GetValue(RegistryApi& registry, RegKey key, const char* name, std::uint32_t& type,
                   std::vector<std::uint8_t>& data) {
  std::uint32_t size = 0;
  RegResult result = registry.RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
  if (result != kRegSuccess) return result;
  data.assign(size, 0);
  result = registry.RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
  data.resize(size);
  return result;
}

}  // namespace halvick::test
