#pragma once

// Helpers for the tests that run against the platform's real registry in a place of their own
// (test_registry.h): a registry wrapper that counts calls, open handles and open groups and can
// be told to fail one kind of call, and a raw reader of a key's values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host_binding.h"
#include "settings/registry_api.h"
#include "test_registry.h"

namespace halvick::test {

// Passes every call to the real registry, counting calls and the handles left open. A hook
// set for a call runs instead of it when it answers a result (it may also throw).
class CountingRegistry : public RegistryApi {
 public:
  explicit CountingRegistry(RegistryApi& inner) : inner_(inner) {}

  RegResult RegOpenKeyA(RegKey key, const char* subKey, RegKey* result) override {
    ++Calls;
    return Opened(inner_.RegOpenKeyA(key, subKey, result), result);
  }
  RegResult RegCreateKeyA(RegKey key, const char* subKey, RegKey* result) override {
    ++Calls;
    return Opened(inner_.RegCreateKeyA(key, subKey, result), result);
  }
  RegResult RegQueryValueExA(RegKey key, const char* valueName, std::uint32_t* reserved,
                             std::uint32_t* type, std::uint8_t* data,
                             std::uint32_t* dataSize) override {
    ++Calls;
    return inner_.RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
  }
  RegResult RegSetValueExA(RegKey key, const char* valueName, std::uint32_t reserved,
                           std::uint32_t type, const std::uint8_t* data,
                           std::uint32_t dataSize) override {
    ++Calls;
    if (OnSet) {
      if (const auto result = OnSet(valueName)) return *result;
    }
    return inner_.RegSetValueExA(key, valueName, reserved, type, data, dataSize);
  }
  RegResult RegEnumValueA(RegKey key, std::uint32_t index, char* name, std::uint32_t* nameSize,
                          std::uint32_t* reserved, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* dataSize) override {
    ++Calls;
    return inner_.RegEnumValueA(key, index, name, nameSize, reserved, type, data, dataSize);
  }
  RegResult RegEnumKeyA(RegKey key, std::uint32_t index, char* name,
                        std::uint32_t nameSize) override {
    ++Calls;
    return inner_.RegEnumKeyA(key, index, name, nameSize);
  }
  RegResult RegDeleteValueA(RegKey key, const char* valueName) override {
    ++Calls;
    if (OnDelete) {
      if (const auto result = OnDelete(valueName)) return *result;
    }
    return inner_.RegDeleteValueA(key, valueName);
  }
  RegResult RegCloseKey(RegKey key) override {
    ++Calls;
    if (!IsRoot(key)) --OpenHandles;
    return inner_.RegCloseKey(key);
  }
  RegResult BeginChanges() override {
    ++OpenGroups;
    return inner_.BeginChanges();
  }
  RegResult EndChanges() override {
    --OpenGroups;
    return inner_.EndChanges();
  }

  int Calls = 0;        // registry functions called (groups not counted)
  int OpenGroups = 0;   // BeginChanges not yet ended
  int OpenHandles = 0;  // handles opened or created and not yet closed (roots not counted)
  std::function<std::optional<RegResult>(const char* valueName)> OnSet;
  std::function<std::optional<RegResult>(const char* valueName)> OnDelete;

 private:
  static bool IsRoot(RegKey key) { return key >= kHkeyClassesRoot && key <= kHkeyDynData; }
  RegResult Opened(RegResult result, const RegKey* handle) {
    if (result == kRegSuccess && !IsRoot(*handle)) ++OpenHandles;
    return result;
  }

  RegistryApi& inner_;
};

// The data of a REG_SZ value as the registry reports it: the text and its NUL.
inline std::string Sz(const std::string& text) { return text + '\0'; }

// One value as the registry reports it.
struct RawValue {
  std::string Name;
  std::uint32_t Type = kRegNone;
  std::string Data;  // every byte, a string's NUL included
  bool operator==(const RawValue&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RawValue& v) {
  return out << v.Name << " type " << v.Type << " data '" << v.Data << "' (" << v.Data.size()
             << " bytes)";
}

// Every value of the key, in enumeration order, read with buffers large enough for anything
// the tests store.
inline std::vector<RawValue> ReadValues(RegistryApi& registry, RegKey root,
                                        const std::string& path) {
  std::vector<RawValue> values;
  RegKey key = 0;
  if (registry.RegOpenKeyA(root, path.c_str(), &key) != kRegSuccess) return values;
  std::vector<char> name(16384);
  std::vector<std::uint8_t> data(1 << 16);
  for (std::uint32_t index = 0;; ++index) {
    auto nameSize = static_cast<std::uint32_t>(name.size());
    auto dataSize = static_cast<std::uint32_t>(data.size());
    std::uint32_t type = kRegNone;
    if (registry.RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, data.data(),
                               &dataSize) != kRegSuccess) {
      break;
    }
    values.push_back({std::string(name.data(), nameSize), type,
                      std::string(reinterpret_cast<const char*>(data.data()), dataSize)});
  }
  registry.RegCloseKey(key);
  return values;
}

inline const std::string& NameOf(const std::string& name) { return name; }
template <typename Value>
const std::string& NameOf(const Value& value) {
  return value.Name;
}

// Values (or their names) listed in the order they were created, put in the order the store
// enumerates them: unchanged where it keeps the order of creation, else sorted by name
// without regard to letter case, as Wine's registry keeps them.
template <typename Value>
std::vector<Value> InEnumerationOrder(std::vector<Value> created) {
  if constexpr (!kValuesInCreationOrder) {
    auto folded = [](const std::string& name) {
      std::string lower = name;
      for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      return lower;
    };
    std::stable_sort(created.begin(), created.end(), [&](const Value& a, const Value& b) {
      return folded(NameOf(a)) < folded(NameOf(b));
    });
  }
  return created;
}

// Writes raw bytes of a type under the key, creating it.
inline void Store(RegistryApi& registry, RegKey root, const std::string& path,
                  const std::string& name, std::uint32_t type, const std::string& bytes) {
  RegKey key = 0;
  ASSERT_EQ(registry.RegCreateKeyA(root, path.c_str(), &key), kRegSuccess);
  ASSERT_EQ(registry.RegSetValueExA(key, name.c_str(), 0, type,
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    static_cast<std::uint32_t>(bytes.size())),
            kRegSuccess)
      << name;
  registry.RegCloseKey(key);
}

// A string value: the text and its NUL.
inline void StoreText(RegistryApi& registry, RegKey root, const std::string& path,
                      const std::string& name, const std::string& text) {
  Store(registry, root, path, name, kRegSz, Sz(text));
}

// The platform's registry in a place of its own, seen through a counting wrapper, and message
// boxes and a platform of the test binding.
class RegistryTest : public ::testing::Test {
 protected:
  TestRegistry store;
  CountingRegistry registry{store};
  RecordingMessages messages;
  FixedVersion version;
};

}  // namespace halvick::test
