#pragma once

// The platform's real registry, in a place of the test's own that is gone afterwards: on POSIX
// the registry file in a fresh temporary folder; on Windows advapi32 itself, the calls the
// saver makes, with HKEY_CURRENT_USER mapped to a fresh key of its own for the object's life,
// so that neither the user's settings nor another test's are seen or touched.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "settings/registry_api.h"

namespace halvick::test {

// The registry file keeps values in the order they were created, as Windows itself does;
// Wine's registry enumerates them sorted by name, so there the order cannot be checked.
#ifdef _WIN32
inline constexpr bool kValuesInCreationOrder = false;
#else
inline constexpr bool kValuesInCreationOrder = true;
#endif

// Passes every call to the platform's registry. Objects may be made while another lives (a
// fresh registry per case of a table); on Windows the newest one is HKEY_CURRENT_USER until it
// goes, so they must end in the reverse order of their making, as scoped objects do.
class TestRegistry : public RegistryApi {
 public:
  TestRegistry();
  ~TestRegistry() override;
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;

  RegResult RegOpenKeyA(RegKey key, const char* subKey, RegKey* result) override {
    return store_->RegOpenKeyA(key, subKey, result);
  }
  RegResult RegCreateKeyA(RegKey key, const char* subKey, RegKey* result) override {
    return store_->RegCreateKeyA(key, subKey, result);
  }
  RegResult RegQueryValueExA(RegKey key, const char* valueName, std::uint32_t* reserved,
                             std::uint32_t* type, std::uint8_t* data,
                             std::uint32_t* dataSize) override {
    return store_->RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
  }
  RegResult RegSetValueExA(RegKey key, const char* valueName, std::uint32_t reserved,
                           std::uint32_t type, const std::uint8_t* data,
                           std::uint32_t dataSize) override {
    return store_->RegSetValueExA(key, valueName, reserved, type, data, dataSize);
  }
  RegResult RegEnumValueA(RegKey key, std::uint32_t index, char* name, std::uint32_t* nameSize,
                          std::uint32_t* reserved, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* dataSize) override {
    return store_->RegEnumValueA(key, index, name, nameSize, reserved, type, data, dataSize);
  }
  RegResult RegEnumKeyA(RegKey key, std::uint32_t index, char* name,
                        std::uint32_t nameSize) override {
    return store_->RegEnumKeyA(key, index, name, nameSize);
  }
  RegResult RegDeleteValueA(RegKey key, const char* valueName) override {
    return store_->RegDeleteValueA(key, valueName);
  }
  RegResult RegCloseKey(RegKey key) override { return store_->RegCloseKey(key); }
  RegResult BeginChanges() override { return store_->BeginChanges(); }
  RegResult EndChanges() override { return store_->EndChanges(); }

  // From now on the store refuses to write values under HKEY_CURRENT_USER\key, as a registry
  // the user may not change does. On POSIX the registry file's folder becomes a regular file,
  // so every change fails and nothing stored before is seen; on Windows the key is created
  // with an empty access list.
  void RefuseWrites(const std::string& key);

  // The registry file (POSIX; empty on Windows).
  std::filesystem::path File() const;

 private:
  struct Place;  // the platform's part: the folder or the key
  std::unique_ptr<Place> place_;
  RegistryApi* store_ = nullptr;
};

}  // namespace halvick::test
