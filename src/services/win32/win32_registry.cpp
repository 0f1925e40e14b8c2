/*
 * Forwards registry calls one for one to the Windows functions of the same names, for callers that
 * know only the RegistryApi interface. Key handles arrive as 32-bit values, become HKEYs for the
 * call and are turned back when a key is opened or created. Nothing is kept between calls and no
 * status is translated, so the caller sees the Windows error code itself and owns the handles it
 * gets.
 */
#include "services/win32/win32_registry.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

namespace halvick::win32 {

// HKEY is a pointer, so a 64-bit build stops here instead of letting Handle cut a key to half its
// width.
static_assert(sizeof(HKEY) == sizeof(RegKey), "key handles travel as 32-bit values");
static_assert(sizeof(DWORD) == sizeof(std::uint32_t));

namespace {

HKEY Key(RegKey key) { return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(key)); }
RegKey Handle(HKEY key) { return static_cast<RegKey>(reinterpret_cast<std::uintptr_t>(key)); }
// DWORD is an unsigned long and so another type than std::uint32_t even at the same size, hence
// the cast. A null pointer stays null, so an output the caller leaves out is left out for Windows
// too.
DWORD* Dword(std::uint32_t* value) { return reinterpret_cast<DWORD*>(value); }

}  // namespace

RegResult Win32Registry::RegOpenKeyA(RegKey key, const char* subKey, RegKey* result) {
  HKEY opened = nullptr;
  // The leading :: is needed: inside the class the bare name finds this method, not the Windows
  // function.
  const LONG status = ::RegOpenKeyA(Key(key), subKey, &opened);
  // On failure *result keeps what the caller had in it, so the status must be checked before the
  // handle is used.
  if (status == ERROR_SUCCESS) *result = Handle(opened);
  return status;
}

RegResult Win32Registry::RegCreateKeyA(RegKey key, const char* subKey, RegKey* result) {
  HKEY created = nullptr;
  const LONG status = ::RegCreateKeyA(Key(key), subKey, &created);
  if (status == ERROR_SUCCESS) *result = Handle(created);
  return status;
}

RegResult Win32Registry::RegQueryValueExA(RegKey key, const char* valueName,
                                          std::uint32_t* reserved, std::uint32_t* type,
                                          std::uint8_t* data, std::uint32_t* dataSize) {
  return ::RegQueryValueExA(Key(key), valueName, Dword(reserved), Dword(type), data,
                            Dword(dataSize));
}

RegResult Win32Registry::RegSetValueExA(RegKey key, const char* valueName, std::uint32_t reserved,
                                        std::uint32_t type, const std::uint8_t* data,
                                        std::uint32_t dataSize) {
  return ::RegSetValueExA(Key(key), valueName, reserved, type, data, dataSize);
}

RegResult Win32Registry::RegEnumValueA(RegKey key, std::uint32_t index, char* name,
                                       std::uint32_t* nameSize, std::uint32_t* reserved,
                                       std::uint32_t* type, std::uint8_t* data,
                                       std::uint32_t* dataSize) {
  return ::RegEnumValueA(Key(key), index, name, Dword(nameSize), Dword(reserved), Dword(type), data,
                         Dword(dataSize));
}

RegResult Win32Registry::RegEnumKeyA(RegKey key, std::uint32_t index, char* name,
                                     std::uint32_t nameSize) {
  // The size goes in by value here, unlike in RegEnumValueA, so no length comes back and the
  // caller has to rely on the terminating zero.
  return ::RegEnumKeyA(Key(key), index, name, nameSize);
}

RegResult Win32Registry::RegDeleteValueA(RegKey key, const char* valueName) {
  return ::RegDeleteValueA(Key(key), valueName);
}

RegResult Win32Registry::RegCloseKey(RegKey key) { return ::RegCloseKey(Key(key)); }

}  // namespace halvick::win32
