#pragma once

#include <cstdint>

namespace halvick {

// The Win32 registry functions in their ANSI form, as cRegistry, the settings persistence and
// the system queries call them. On Windows they pass straight through to advapi32; on Linux
// the registry file implements them. Names are compared without regard to letter case and
// keep the case they were created with; values enumerate in creation order.

using RegKey = std::uint32_t;    // a key handle (HKEY); 0 is never a valid handle
using RegResult = std::int32_t;  // a Win32 error code; kRegSuccess on success

// Predefined root handles.
inline constexpr RegKey kHkeyClassesRoot = 0x80000000u;
inline constexpr RegKey kHkeyCurrentUser = 0x80000001u;
inline constexpr RegKey kHkeyLocalMachine = 0x80000002u;
inline constexpr RegKey kHkeyUsers = 0x80000003u;
inline constexpr RegKey kHkeyPerformanceData = 0x80000004u;
inline constexpr RegKey kHkeyCurrentConfig = 0x80000005u;
inline constexpr RegKey kHkeyDynData = 0x80000006u;

// Result codes (the Win32 values).
inline constexpr RegResult kRegSuccess = 0;
inline constexpr RegResult kRegFileNotFound = 2;   // no such key or value
inline constexpr RegResult kRegAccessDenied = 5;   // the store refuses the change
inline constexpr RegResult kRegInvalidHandle = 6;  // not an open key or root
inline constexpr RegResult kRegNotEnoughMemory = 8;
// The store could not be written; for the registry file also when another process held its
// lock for the whole bounded wait, or when the file would grow past its size limit.
inline constexpr RegResult kRegWriteFault = 29;
inline constexpr RegResult kRegReadFault = 30;  // the store could not be read
inline constexpr RegResult kRegInvalidParameter = 87;
inline constexpr RegResult kRegBadPathname = 161;
inline constexpr RegResult kRegMoreData = 234;     // buffer too small; size reports the need
inline constexpr RegResult kRegNoMoreItems = 259;  // enumeration index past the end
inline constexpr RegResult kRegBadKey = 1010;      // the store is not usable (corrupt)
inline constexpr RegResult kRegKeyDeleted = 1018;  // the key was deleted meanwhile

// Value types.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

class RegistryApi {
 public:
  virtual ~RegistryApi() = default;

  // Opens subKey below key (a root or an open key); a null or empty subKey opens key itself.
  // kRegFileNotFound when a level is missing. *result receives a handle for RegCloseKey.
  virtual RegResult RegOpenKeyA(RegKey key, const char* subKey, RegKey* result) = 0;

  // Opens subKey below key, creating it and every missing level on the way.
  virtual RegResult RegCreateKeyA(RegKey key, const char* subKey, RegKey* result) = 0;

  // Reads valueName (null or empty: the key's default value). With data null, only *type and
  // *dataSize (bytes needed) are filled. A buffer smaller than the data gives kRegMoreData
  // with *dataSize set to the bytes needed. reserved must be null.
  virtual RegResult RegQueryValueExA(RegKey key, const char* valueName, std::uint32_t* reserved,
                                     std::uint32_t* type, std::uint8_t* data,
                                     std::uint32_t* dataSize) = 0;

  // Writes valueName with dataSize bytes of data of the type, replacing any value of that
  // name in place (it keeps its enumeration position). For kRegSz the bytes include the NUL.
  virtual RegResult RegSetValueExA(RegKey key, const char* valueName, std::uint32_t reserved,
                                   std::uint32_t type, const std::uint8_t* data,
                                   std::uint32_t dataSize) = 0;

  // The index-th value of key in creation order; kRegNoMoreItems past the end.
  // *nameSize: in, the name buffer's size in characters including the NUL; out, the name's
  // length without it. *dataSize: in, the data buffer's size; out, the data's size. A name or
  // data buffer that is too small gives kRegMoreData (with *dataSize set to the bytes needed
  // when only the data did not fit). type, data and dataSize may be null.
  virtual RegResult RegEnumValueA(RegKey key, std::uint32_t index, char* name,
                                  std::uint32_t* nameSize, std::uint32_t* reserved,
                                  std::uint32_t* type, std::uint8_t* data,
                                  std::uint32_t* dataSize) = 0;

  // The name of the index-th subkey of key, NUL-terminated, into a buffer of nameSize
  // characters; kRegMoreData when it does not fit, kRegNoMoreItems past the end.
  virtual RegResult RegEnumKeyA(RegKey key, std::uint32_t index, char* name,
                                std::uint32_t nameSize) = 0;

  // Deletes valueName from key; kRegFileNotFound when there is no such value.
  virtual RegResult RegDeleteValueA(RegKey key, const char* valueName) = 0;

  // Releases a handle from RegOpenKeyA or RegCreateKeyA. Closing a root does nothing.
  virtual RegResult RegCloseKey(RegKey key) = 0;

  // Optional; the defaults do nothing (the Win32 registry needs no grouping). BeginChanges
  // opens a group of changes that a store may keep together, under one lock, and write once;
  // every call inside still gives its own result code. Groups nest.
  virtual RegResult BeginChanges() { return kRegSuccess; }
  // Closes the group BeginChanges opened. At the outermost end every change that succeeded
  // in it is stored; kRegWriteFault (or kRegAccessDenied) when the store could not keep them.
  virtual RegResult EndChanges() { return kRegSuccess; }
};

// A group of changes for as long as it lives (BeginChanges .. EndChanges). End closes it
// early and gives EndChanges' result; the destructor closes it otherwise.
class RegistryChangeGroup {
 public:
  explicit RegistryChangeGroup(RegistryApi& registry) : registry_(registry) {
    registry_.BeginChanges();
  }
  RegistryChangeGroup(const RegistryChangeGroup&) = delete;
  RegistryChangeGroup& operator=(const RegistryChangeGroup&) = delete;
  ~RegistryChangeGroup() { End(); }

  RegResult End() {
    if (!open_) return kRegSuccess;
    open_ = false;
    return registry_.EndChanges();
  }

 private:
  RegistryApi& registry_;
  bool open_ = true;
};

}  // namespace halvick
