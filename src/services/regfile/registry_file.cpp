/*
 * Serves registry calls by turning a handle into a key path and looking that path up in the hive
 * that file_ supplies. Handles hold paths, not pointers into the hive, so a key can disappear
 * while a handle to it is open; the calls look it up afresh and answer kRegKeyDeleted when it is
 * gone. Lookups use file_.Read(), while changes run as a callback inside file_.Update(), which
 * reports through changed whether the hive was altered.
 */
#include "services/regfile/registry_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace halvick::regfile {

namespace {

// Relies on the predefined roots being one unbroken range of values, which the handles counted up
// from 1 by NewHandle must stay out of.
bool IsRoot(RegKey key) { return key >= kHkeyClassesRoot && key <= kHkeyDynData; }

// Building a string_view from a null pointer is undefined, so null is turned into an empty name
// here, and both select the same thing.
std::string_view NameOrEmpty(const char* name) {
  return name == nullptr ? std::string_view() : std::string_view(name);
}

// Splits a sub-key path into its levels. A single trailing backslash is ignored, as Win32
// does; a leading backslash or an empty level is a bad path name.
RegResult SplitSubKey(const char* subKey, std::vector<std::string>& levels) {
  levels.clear();
  std::string_view rest = NameOrEmpty(subKey);
  if (rest.empty()) return kRegSuccess;
  if (rest.front() == '\\') return kRegBadPathname;
  if (rest.back() == '\\') rest.remove_suffix(1);
  while (true) {
    std::size_t slash = rest.find('\\');
    std::string_view level = rest.substr(0, slash);
    if (level.empty()) return kRegBadPathname;
    if (!IsStorableKeyName(level)) return kRegInvalidParameter;
    levels.emplace_back(level);
    if (slash == std::string_view::npos) return kRegSuccess;
    rest.remove_prefix(slash + 1);
  }
}

// Length of the path as joined by backslashes: Software and Halvick count 9 + 8, less the one
// separator too many, which is 16.
std::size_t PathChars(const std::vector<std::string>& path) {
  std::size_t chars = 0;
  for (const std::string& level : path) chars += level.size() + 1;
  return chars == 0 ? 0 : chars - 1;
}

// Reports a value's type and copies its data as the Win32 calls do: data null asks only for
// the size; a buffer too small gives kRegMoreData with the size needed.
RegResult CopyValueData(const Value& value, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* dataSize) {
  if (value.Data.size() > std::numeric_limits<std::uint32_t>::max()) return kRegNotEnoughMemory;
  const auto size = static_cast<std::uint32_t>(value.Data.size());
  // Set before the size check, so a caller that gets kRegMoreData still learns the type.
  if (type != nullptr) *type = value.Type;
  if (data != nullptr) {
    if (*dataSize < size) {
      *dataSize = size;
      return kRegMoreData;
    }
    if (size > 0) std::memcpy(data, value.Data.data(), size);
  }
  if (dataSize != nullptr) *dataSize = size;
  return kRegSuccess;
}

}  // namespace

std::filesystem::path DefaultRegistryPath() {
  std::filesystem::path base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // A relative value is passed over, since the file's place would then depend on the working
  // folder.
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (home != nullptr && home[0] == '/') {
    base = std::filesystem::path(home) / ".config";
  } else {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, hence the fallback.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
      base = std::filesystem::path(found->pw_dir) / ".config";
    } else {
      return {};  // no home at all: no file, rather than one beneath the working folder
    }
  }
  return base / "halvick-maze" / "user.reg";
}

RegistryFile::RegistryFile(std::filesystem::path file) : file_(std::move(file)) {}

RegistryFile::RegistryFile(InMemory inMemory) : file_(inMemory) {}

RegResult RegistryFile::Resolve(RegKey key, Place& place) const {
  place.Path.clear();
  // Must be tested before IsRoot, whose range takes in this root too and would mark it as outside
  // the file.
  if (key == kHkeyCurrentUser) {
    place.InFile = true;
    return kRegSuccess;
  }
  if (IsRoot(key)) {
    place.InFile = false;
    return kRegSuccess;
  }
  auto it = handles_.find(key);
  if (it == handles_.end()) return kRegInvalidHandle;
  place.InFile = true;
  place.Path = it->second;
  return kRegSuccess;
}

// With 1, 2 and 3 open, closing 2 makes the next handle 2 again. A caller must not use a number
// after closing it, as it may by then stand for another key.
RegKey RegistryFile::NewHandle(std::vector<std::string> path) {
  // The lowest free small number, as the system hands out handles again after closing.
  RegKey handle = 1;
  while (handles_.contains(handle)) ++handle;
  handles_.emplace(handle, std::move(path));
  return handle;
}

RegResult RegistryFile::OpenOrCreate(RegKey key, const char* subKey, RegKey* result, bool create) {
  if (result == nullptr) return kRegInvalidParameter;
  *result = 0;
  Place base;
  if (RegResult r = Resolve(key, base); r != kRegSuccess) return r;
  std::vector<std::string> levels;
  if (RegResult r = SplitSubKey(subKey, levels); r != kRegSuccess) return r;

  // Comes before the InFile test so that the roots outside the file can be opened too. An ordinary
  // handle with an empty sub-key goes on and gets a second handle to the same key, to be closed
  // separately.
  if (levels.empty() && IsRoot(key)) {
    *result = key;  // a root opens as itself, and closing it does nothing
    return kRegSuccess;
  }
  if (!base.InFile) return create ? kRegAccessDenied : kRegFileNotFound;

  std::vector<std::string> full = base.Path;
  full.insert(full.end(), levels.begin(), levels.end());
  // The limits apply to the base and the new levels together, and are checked before Update so
  // that a refused path creates nothing.
  if (full.size() > kMaxKeyDepth || PathChars(full) > kMaxKeyPathChars) {
    return kRegInvalidParameter;
  }

  std::vector<std::string> stored;
  if (!create) {
    const Hive& hive = file_.Read();
    if (hive.Find(base.Path) == nullptr) return kRegKeyDeleted;
    const Key* found = hive.Find(full);
    if (found == nullptr) return kRegFileNotFound;
    stored = hive.PathOf(*found);
  } else {
    RegResult r = file_.Update([&](Hive& hive, bool& changed) {
      // Without this test, Ensure would bring a deleted base key back as one of the missing
      // levels.
      if (hive.Find(base.Path) == nullptr) return kRegKeyDeleted;
      const std::size_t keys = hive.Keys().size();
      stored = hive.PathOf(hive.Ensure(full));
      // Ensure also returns keys that exist already; comparing the counts keeps a plain open from
      // being reported as a change.
      changed = hive.Keys().size() != keys;
      return kRegSuccess;
    });
    // The handle is made only after Update has succeeded, so a failed creation uses up no number.
    if (r != kRegSuccess) return r;
  }
  *result = NewHandle(std::move(stored));
  return kRegSuccess;
}

RegResult RegistryFile::RegOpenKeyA(RegKey key, const char* subKey, RegKey* result) {
  return OpenOrCreate(key, subKey, result, false);
}

RegResult RegistryFile::RegCreateKeyA(RegKey key, const char* subKey, RegKey* result) {
  return OpenOrCreate(key, subKey, result, true);
}

RegResult RegistryFile::RegQueryValueExA(RegKey key, const char* valueName, std::uint32_t* reserved,
                                         std::uint32_t* type, std::uint8_t* data,
                                         std::uint32_t* dataSize) {
  // dataSize carries the buffer's capacity in, so data cannot be given without it.
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
    return kRegInvalidParameter;
  }
  Place place;
  if (RegResult r = Resolve(key, place); r != kRegSuccess) return r;
  if (!place.InFile) return kRegFileNotFound;
  const Hive& hive = file_.Read();
  const Key* found = hive.Find(place.Path);
  // A vanished key and a missing value get different results, so the caller can tell a stale
  // handle from a value that was never set.
  if (found == nullptr) return kRegKeyDeleted;
  const Value* value = hive.FindValue(*found, NameOrEmpty(valueName));
  if (value == nullptr) return kRegFileNotFound;
  return CopyValueData(*value, type, data, dataSize);
}

RegResult RegistryFile::RegSetValueExA(RegKey key, const char* valueName, std::uint32_t reserved,
                                       std::uint32_t type, const std::uint8_t* data,
                                       std::uint32_t dataSize) {
  if (reserved != 0 || (data == nullptr && dataSize != 0)) return kRegInvalidParameter;
  Place place;
  if (RegResult r = Resolve(key, place); r != kRegSuccess) return r;
  if (!place.InFile) return kRegAccessDenied;
  std::string_view name = NameOrEmpty(valueName);
  if (!IsStorableValueName(name)) return kRegInvalidParameter;
  std::vector<std::uint8_t> bytes(data, data + dataSize);
  return file_.Update([&](Hive& hive, bool& changed) {
    // The key is looked up in the hive passed to the callback, because a pointer from an earlier
    // Read() need not belong to it.
    Key* target = hive.Find(place.Path);
    if (target == nullptr) return kRegKeyDeleted;
    changed = hive.SetValue(*target, name, type, bytes);
    return kRegSuccess;
  });
}

RegResult RegistryFile::RegEnumValueA(RegKey key, std::uint32_t index, char* name,
                                      std::uint32_t* nameSize, std::uint32_t* reserved,
                                      std::uint32_t* type, std::uint8_t* data,
                                      std::uint32_t* dataSize) {
  if (name == nullptr || nameSize == nullptr || reserved != nullptr ||
      (data != nullptr && dataSize == nullptr)) {
    return kRegInvalidParameter;
  }
  Place place;
  if (RegResult r = Resolve(key, place); r != kRegSuccess) return r;
  if (!place.InFile) return kRegNoMoreItems;
  const Hive& hive = file_.Read();
  const Key* found = hive.Find(place.Path);
  if (found == nullptr) return kRegKeyDeleted;
  const std::vector<Value>& values = hive.Values(*found);
  if (index >= values.size()) return kRegNoMoreItems;
  const Value& value = values[index];
  // The size passed in counts the terminator, the size passed back does not: the name Count needs
  // 6 and returns 5. On this failure nameSize is left as it was, so the needed length is not
  // reported.
  if (*nameSize <= value.Name.size()) return kRegMoreData;
  // CopyValueData makes this test as well, but here it comes before the name is written, so this
  // failure leaves the caller's buffers untouched.
  if (value.Data.size() > std::numeric_limits<std::uint32_t>::max()) return kRegNotEnoughMemory;
  std::memcpy(name, value.Name.c_str(), value.Name.size() + 1);
  *nameSize = static_cast<std::uint32_t>(value.Name.size());
  // This can still give kRegMoreData for the data after the name and its length are stored. A
  // caller that retries must first set nameSize back to the full size of its buffer.
  return CopyValueData(value, type, data, dataSize);
}

RegResult RegistryFile::RegEnumKeyA(RegKey key, std::uint32_t index, char* name,
                                    std::uint32_t nameSize) {
  if (name == nullptr) return kRegInvalidParameter;
  Place place;
  if (RegResult r = Resolve(key, place); r != kRegSuccess) return r;
  if (!place.InFile) return kRegNoMoreItems;
  const Hive& hive = file_.Read();
  const Key* parent = hive.Find(place.Path);
  if (parent == nullptr) return kRegKeyDeleted;
  const Key* child = hive.Child(*parent, index);
  if (child == nullptr) return kRegNoMoreItems;
  std::string_view leaf = hive.Name(*child);
  if (nameSize <= leaf.size()) return kRegMoreData;
  // The name is a view with no promised terminator, so its characters are copied alone and the
  // zero is added after them.
  std::memcpy(name, leaf.data(), leaf.size());
  name[leaf.size()] = '\0';
  return kRegSuccess;
}

RegResult RegistryFile::RegDeleteValueA(RegKey key, const char* valueName) {
  Place place;
  if (RegResult r = Resolve(key, place); r != kRegSuccess) return r;
  if (!place.InFile) return kRegFileNotFound;
  std::string_view name = NameOrEmpty(valueName);
  return file_.Update([&](Hive& hive, bool& changed) {
    Key* target = hive.Find(place.Path);
    if (target == nullptr) return kRegKeyDeleted;
    changed = hive.DeleteValue(*target, name);
    // Deleting a value that is not there leaves changed false and is reported as an error, not as
    // success.
    return changed ? kRegSuccess : kRegFileNotFound;
  });
}

RegResult RegistryFile::BeginChanges() {
  file_.BeginChanges();
  return kRegSuccess;
}

RegResult RegistryFile::EndChanges() { return file_.EndChanges(); }

RegResult RegistryFile::RegCloseKey(RegKey key) {
  // Roots are never entered in handles_, so they can be closed any number of times, while closing
  // an ordinary handle twice gives kRegInvalidHandle unless its number was handed out again.
  if (IsRoot(key)) return kRegSuccess;
  return handles_.erase(key) == 1 ? kRegSuccess : kRegInvalidHandle;
}

}  // namespace halvick::regfile
