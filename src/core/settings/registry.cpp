#include "settings/registry.h"

#include <limits>
#include <string_view>

#include "base/runtime_error.h"
#include "settings/settings.h"

namespace halvick {

namespace {

// Start size of the name and data buffers of an enumeration, in characters and bytes.
constexpr std::uint32_t kEnumBufferSize = 255;
// The longest value name the registry allows, with its NUL.
constexpr std::uint32_t kMaxNameBuffer = 16384;
// Retries of one index after kRegMoreData; each retry has a larger buffer.
constexpr int kMaxRetries = 8;
// The 16-bit counts of the enumerations stop there.
constexpr std::int16_t kMaxEntries = std::numeric_limits<std::int16_t>::max();

RegKey ToHandle(std::int32_t root) { return static_cast<RegKey>(root); }

// An open key, closed when the guard goes out of scope. A handle of 0 is never open.
class OpenKey {
 public:
  explicit OpenKey(RegistryApi& registry) : registry_(registry) {}
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (handle_ != 0) registry_.RegCloseKey(handle_);
  }

  bool Open(std::int32_t root, const std::string& section) {
    return Keep(registry_.RegOpenKeyA(ToHandle(root), section.c_str(), &handle_));
  }
  bool Create(std::int32_t root, const std::string& section) {
    return Keep(registry_.RegCreateKeyA(ToHandle(root), section.c_str(), &handle_));
  }
  RegKey Handle() const { return handle_; }
  RegResult Result() const { return result_; }

 private:
  bool Keep(RegResult result) {
    result_ = result;
    if (result != kRegSuccess) handle_ = 0;
    return result == kRegSuccess;
  }

  RegistryApi& registry_;
  RegKey handle_ = 0;
  RegResult result_ = kRegSuccess;
};

// Calls onValue(name, data) for the values of an open key in enumeration order until it
// answers false or the values run out. A value that does not fit the buffers is read again
// with buffers of the size it needs, so every value is reported whatever its length.
template <typename OnValue>
void ForEachValue(RegistryApi& registry, RegKey key, OnValue onValue) {
  std::string name(kEnumBufferSize, '\0');
  std::string data(kEnumBufferSize, '\0');
  int retries = 0;
  for (std::uint32_t index = 0;;) {
    auto nameSize = static_cast<std::uint32_t>(name.size());
    auto dataSize = static_cast<std::uint32_t>(data.size());
    std::uint32_t type = kRegNone;
    const RegResult result =
        registry.RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type,
                               reinterpret_cast<std::uint8_t*>(data.data()), &dataSize);
    if (result == kRegMoreData && retries < kMaxRetries) {
      ++retries;
      if (dataSize > data.size()) {
        data.resize(dataSize);  // the data did not fit; its size is reported
        continue;
      }
      if (name.size() < kMaxNameBuffer) {
        name.resize(kMaxNameBuffer);  // the name did not fit; its size is not reported
        continue;
      }
    }
    if (result != kRegSuccess) return;
    retries = 0;
    if (nameSize > name.size()) nameSize = static_cast<std::uint32_t>(name.size());
    if (dataSize > data.size()) dataSize = static_cast<std::uint32_t>(data.size());
    if (!onValue(std::string(name.data(), nameSize), std::string(data.data(), dataSize))) return;
    ++index;
  }
}

}  // namespace

bool cRegistry::KeyExists() const { return ProbeKey(classKey_, sectionKey_); }

std::string cRegistry::value() const {
  return ReadValue(classKey_, sectionKey_, valueKey_).value_or(default_);
}

void cRegistry::value(const std::string& sValue) {
  if (WriteValue(classKey_, sectionKey_, valueKey_, sValue)) return;
  throw RuntimeError(kRegistryWriteError, messages_.ProgramName() + ".cRegistry",
                     "Failed to set registry value Key: '" + std::to_string(classKey_) +
                         "',Section: '" + sectionKey_ + "',Key: '" + valueKey_ + "' to value: '" +
                         sValue + "'");
}

void cRegistry::EnumerateValues(std::vector<RegistryValueEntry>& skeys,
                                std::int16_t& iKeyCount) const {
  skeys.clear();
  iKeyCount = 0;
  OpenKey key(registry_);
  if (!key.Open(classKey_, sectionKey_)) return;
  ForEachValue(registry_, key.Handle(), [&](std::string name, std::string data) {
    skeys.push_back({std::move(name), std::move(data)});
    ++iKeyCount;
    return iKeyCount < kMaxEntries;
  });
}

void cRegistry::EnumerateSections(std::vector<std::string>& sSect, std::int16_t& iSectCount) const {
  sSect.clear();
  iSectCount = 0;
  OpenKey key(registry_);
  if (!key.Open(classKey_, sectionKey_)) return;
  std::string name(kEnumBufferSize, '\0');
  for (std::uint32_t index = 0; iSectCount < kMaxEntries;) {
    const RegResult result = registry_.RegEnumKeyA(key.Handle(), index, name.data(),
                                                   static_cast<std::uint32_t>(name.size()));
    if (result == kRegMoreData && name.size() < kMaxNameBuffer) {
      name.resize(kMaxNameBuffer);  // a name longer than the buffer: read it again
      continue;
    }
    if (result != kRegSuccess) return;
    sSect.emplace_back(name.c_str());
    ++iSectCount;
    ++index;
  }
}

bool cRegistry::CreateKey() { return CreateSectionKey(classKey_, sectionKey_); }

bool cRegistry::DeleteValue() { return DeleteNamedValue(classKey_, sectionKey_, valueKey_); }

bool cRegistry::WriteValue(std::int32_t root, const std::string& section, const std::string& name,
                           const std::string& text) {
  try {
    OpenKey key(registry_);
    // A key that cannot be created leaves no handle, and the write fails.
    if (!key.Create(root, section)) return false;
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
    // The text and its terminating NUL.
    return registry_.RegSetValueExA(key.Handle(), name.c_str(), 0, kRegSz,
                                    reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                    static_cast<std::uint32_t>(text.size() + 1)) == kRegSuccess;
  } catch (const std::exception&) {
    messages_.ShowMessage(FaultBoxText(CurrentFault()), std::string(kAppTitle));
    return false;
  }
}

std::optional<std::string> cRegistry::ReadValue(std::int32_t root, const std::string& section,
                                                const std::string& name) const {
  OpenKey key(registry_);
  if (!key.Open(root, section)) return std::nullopt;
  std::optional<std::string> found;
  ForEachValue(registry_, key.Handle(), [&](const std::string& valueName, std::string data) {
    if (valueName != name) return true;
    if (!data.empty()) data.pop_back();
    found = std::move(data);
    return false;
  });
  return found;
}

bool cRegistry::ProbeKey(std::int32_t root, const std::string& section) const {
  OpenKey key(registry_);
  return key.Open(root, section);
}

bool cRegistry::CreateSectionKey(std::int32_t root, const std::string& section) {
  OpenKey key(registry_);
  return key.Create(root, section);
}

bool cRegistry::DeleteNamedValue(std::int32_t root, const std::string& section,
                                 const std::string& name) {
  OpenKey key(registry_);
  if (!key.Open(root, section)) return key.Result() == kRegFileNotFound;
  const RegResult result = registry_.RegDeleteValueA(key.Handle(), name.c_str());
  return result == kRegSuccess || result == kRegFileNotFound;
}

}  // namespace halvick
