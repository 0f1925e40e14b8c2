#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "services/regfile/hive_file.h"
#include "settings/registry_api.h"

namespace halvick::regfile {

// The user's registry file: $XDG_CONFIG_HOME (when set and absolute, else $HOME/.config, else
// the password database's home folder/.config; each only when absolute)
// + "/halvick-maze/user.reg". Empty when there is no home folder: a RegistryFile on an empty
// path reads as empty and refuses changes with kRegAccessDenied.
std::filesystem::path DefaultRegistryPath();

// The registry functions over one registry file. HKEY_CURRENT_USER is the file; the other
// predefined roots are empty stores that refuse changes (opening below them gives
// kRegFileNotFound, creating or writing kRegAccessDenied). Every change is written through at
// once, or at the end of a group of changes, so several processes can share the file. Sub-key paths
// use backslashes between levels; a single trailing backslash is ignored; a leading backslash or an
// empty level gives kRegBadPathname; a level longer than 255 characters, a value name longer than
// 16383 or a name holding CR or LF gives kRegInvalidParameter. Not thread-safe: one object per
// thread.
class RegistryFile : public RegistryApi {
 public:
  // Nothing is read or created until the first call. An empty path is a store without a
  // file: it reads as empty and refuses changes (kRegAccessDenied), with one message.
  explicit RegistryFile(std::filesystem::path file);
  // The same registry with no file behind it: it starts empty and keeps its changes in this
  // process's memory alone.
  using InMemory = HiveFile::InMemory;
  explicit RegistryFile(InMemory);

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
  // Between these the changes are applied to one hive under one exclusive lock and written
  // in one rewrite at the end (see HiveFile).
  RegResult BeginChanges() override;
  RegResult EndChanges() override;

 private:
  // Where a handle points: an empty root other than HKEY_CURRENT_USER, or a key of the file.
  struct Place {
    bool InFile = false;
    std::vector<std::string> Path;  // levels below HKEY_CURRENT_USER
  };

  // The place of a root or open handle; kRegInvalidHandle otherwise.
  RegResult Resolve(RegKey key, Place& place) const;
  // Opens the key below key, creating missing levels when create.
  RegResult OpenOrCreate(RegKey key, const char* subKey, RegKey* result, bool create);
  RegKey NewHandle(std::vector<std::string> path);

  HiveFile file_;
  std::map<RegKey, std::vector<std::string>> handles_;  // open handles -> key paths
};

}  // namespace halvick::regfile
