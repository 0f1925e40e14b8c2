#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The user's hive in memory and its text form, the regedit export format:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Halvick\MazeScreenSaver]
//   "WallColor"="6316128"
//   @="default value"
//   "Count"=dword:0000000a
//   "Blob"=hex:00,01,02
//   "Path"=hex(2):25,00
//
// Nothing here touches the file system: the parser takes bytes, the writer gives bytes.

namespace halvick::regfile {

// The parser refuses a physical line longer than this; the writer never writes one.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;
// Name limits of the Win32 registry. They also keep every written line below kMaxLineBytes.
inline constexpr std::size_t kMaxKeyNameChars = 255;    // one level of a key path
inline constexpr std::size_t kMaxKeyPathChars = 32767;  // a whole path below the root
inline constexpr std::size_t kMaxValueNameChars = 16383;
// Hex data lines are wrapped with a trailing backslash to at most this many characters.
inline constexpr std::size_t kHexLineWidth = 80;

// ASCII case-insensitive comparison, as the registry compares key and value names.
bool NamesEqual(std::string_view a, std::string_view b);

// Whether a name can be stored in the file: key names 1..255 characters without a backslash,
// value names up to 16383 characters (empty: the default value); neither may hold CR or LF,
// which the line-based format cannot carry.
bool IsStorableKeyName(std::string_view name);
bool IsStorableValueName(std::string_view name);

struct Value {
  std::string name;  // empty for the key's default value
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;

  bool operator==(const Value&) const = default;
};

struct Key {
  std::vector<std::string> path;  // levels below HKEY_CURRENT_USER; empty for the root itself
  std::vector<Value> values;      // in creation order

  bool operator==(const Key&) const = default;

  // The value of that name (any letter case), or null.
  const Value* FindValue(std::string_view name) const;
  Value* FindValue(std::string_view name);
  // Replaces the type and data of an existing value in place (its name keeps the case it was
  // created with) or appends a new one.
  void SetValue(std::string_view name, std::uint32_t type, std::vector<std::uint8_t> data);
  // Removes the value; false when there was none.
  bool DeleteValue(std::string_view name);
};

// Every key of the hive in creation order. The root key (empty path) always exists and comes
// first; every other key's parent comes before it.
class Hive {
 public:
  Hive();

  const std::vector<Key>& keys() const { return keys_; }

  const Key* Find(const std::vector<std::string>& path) const;
  Key* Find(const std::vector<std::string>& path);
  // The key at path, created with every missing level (appended in order) when needed.
  // The reference is valid until the next change of the hive.
  Key& Ensure(const std::vector<std::string>& path);
  // The index-th direct subkey of the key at parent, in creation order, or null.
  const Key* Child(const std::vector<std::string>& parent, std::size_t index) const;

  bool operator==(const Hive& other) const { return keys_ == other.keys_; }

 private:
  std::vector<Key> keys_;
  std::unordered_map<std::string, std::size_t> index_;  // folded joined path -> keys_ index
};

struct ParseResult {
  bool ok = false;
  Hive hive;             // what was read; empty when !ok
  std::size_t line = 0;  // 1-based line of the first fault when !ok
  std::string error;     // what was wrong there
};

// Reads the text form. Strict about structure (the header, sections, value lines, escapes,
// hex lists, the final line end), tolerant about blank lines, trailing blanks, CRLF line ends
// and ";" comment lines. Empty text is an empty hive.
ParseResult ParseRegistryText(std::string_view text);

// The text form of the hive: the header, then one section per key in creation order (the
// root only when it holds values), each followed by a blank line. Parsing it gives the hive
// back exactly.
std::string WriteRegistryText(const Hive& hive);

}  // namespace halvick::regfile
