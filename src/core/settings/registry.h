#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/registry_api.h"
#include "base/messages.h"

namespace halvick {

// One value reported by cRegistry::EnumerateValues: its name and its data taken as text.
struct RegistryValueEntry {
  std::string Name;
  std::string Data;  // every byte of the data; a string value's text ends in its NUL
  bool operator==(const RegistryValueEntry&) const = default;
};

// Addresses one place in the registry (a root, a section path below it, a value name) and
// reads, writes, lists, creates and deletes there. Every member that touches the registry
// opens the key it needs and closes it again before it returns; no handle outlives a call.
// All texts pass through unchanged as single-byte (ANSI) text.
class cRegistry {
 public:
  cRegistry(RegistryApi& registry, Messages& messages) : registry_(registry), messages_(messages) {}

  // The root key's handle as a signed number (HKEY_CURRENT_USER reads as -2147483647).
  std::int32_t ClassKey() const { return classKey_; }
  void ClassKey(std::int32_t lKey) { classKey_ = lKey; }

  // The key's path below the root, levels separated by backslashes.
  const std::string& SectionKey() const { return sectionKey_; }
  void SectionKey(const std::string& sSectionKey) { sectionKey_ = sSectionKey; }

  // The name of the value that value() and DeleteValue() act on.
  const std::string& ValueKey() const { return valueKey_; }
  void ValueKey(const std::string& sValueKey) { valueKey_ = sValueKey; }

  // True when the key can be opened.
  bool KeyExists() const;

  // What value() answers when the value cannot be found.
  const std::string& Default() const { return default_; }
  void Default(const std::string& sDefault) { default_ = sDefault; }

  // The text of the value named ValueKey exactly (letter case included): its data less the
  // last character (a string value's NUL); Default when the key or the value is missing.
  std::string value() const;
  // Writes sValue as the string value ValueKey, creating the key when it is missing. Throws
  // RuntimeError 26001 when the registry refuses the write.
  void value(const std::string& sValue);

  // Every value of the key, in the registry's enumeration order, whatever the length of its
  // name or data: skeys[k - 1] is the k-th value (the first of the pair is its name, the
  // second its data), and iKeyCount the count. What skeys held before is discarded; a
  // missing key gives none.
  void EnumerateValues(std::vector<RegistryValueEntry>& skeys, std::int16_t& iKeyCount) const;

  // The names of the subkeys directly below the key, in enumeration order: sSect[k - 1] is
  // the k-th, iSectCount the count.
  void EnumerateSections(std::vector<std::string>& sSect, std::int16_t& iSectCount) const;

  // Creates the key with every missing level, or opens it when it is there; true when it
  // exists afterwards.
  bool CreateKey();

  // Deletes the value ValueKey. True when it is gone afterwards (a value or a key that was
  // not there counts as gone); false when the registry refused.
  bool DeleteValue();

 private:
  bool WriteValue(std::int32_t root, const std::string& section, const std::string& name,
                  const std::string& text);
  std::optional<std::string> ReadValue(std::int32_t root, const std::string& section,
                                       const std::string& name) const;
  bool ProbeKey(std::int32_t root, const std::string& section) const;
  bool CreateSectionKey(std::int32_t root, const std::string& section);
  bool DeleteNamedValue(std::int32_t root, const std::string& section, const std::string& name);

  RegistryApi& registry_;
  Messages& messages_;
  std::int32_t classKey_ = 0;
  std::string sectionKey_;
  std::string valueKey_;
  std::string default_;
};

}  // namespace halvick
