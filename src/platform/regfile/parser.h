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
inline constexpr std::size_t kMaxKeyDepth = 512;        // levels below the root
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
  std::string Name;  // empty for the key's default value
  std::uint32_t Type = 0;
  std::vector<std::uint8_t> Data;

  bool operator==(const Value&) const = default;
};

struct Key {
  std::string Name;           // this level's name; empty for the root
  std::size_t Parent = 0;     // index of the parent key in Hive::Keys(); the root's own index
  std::vector<Value> Values;  // in creation order

  bool operator==(const Key&) const = default;

  // The value of that name (any letter case), or null.
  const Value* FindValue(std::string_view valueName) const;
  Value* FindValue(std::string_view valueName);
  // Replaces the type and data of an existing value in place (its name keeps the case it was
  // created with) or appends a new one.
  void SetValue(std::string_view valueName, std::uint32_t type, std::vector<std::uint8_t> data);
  // Removes the value; false when there was none.
  bool DeleteValue(std::string_view valueName);
};

// Every key of the hive in creation order. The root key (HKEY_CURRENT_USER itself) always
// exists and comes first; every other key's parent comes before it. Keys hold only their own
// level's name, so memory grows with the number of keys, not with the depth of their paths.
class Hive {
 public:
  Hive();

  const std::vector<Key>& Keys() const { return keys_; }

  // The key at path (levels below the root, any letter case), or null.
  const Key* Find(const std::vector<std::string>& path) const;
  Key* Find(const std::vector<std::string>& path);
  // The key at path, created with every missing level (appended in order) when needed.
  // The reference is valid until the next change of the hive.
  Key& Ensure(const std::vector<std::string>& path);
  // The levels of a key of this hive, in the case they were created with.
  std::vector<std::string> PathOf(const Key& key) const;
  // The index-th direct subkey of parent, in creation order, or null.
  const Key* Child(const Key& parent, std::size_t index) const;

  bool operator==(const Hive& other) const { return keys_ == other.keys_; }

 private:
  std::size_t FindChild(std::size_t parent, std::string_view name) const;

  std::vector<Key> keys_;
  std::unordered_map<std::string, std::size_t> index_;  // parent index + folded name -> index
};

struct ParseResult {
  bool Ok = false;
  Hive Parsed;           // what was read; empty when !Ok
  std::size_t Line = 0;  // 1-based line of the first fault when !Ok
  std::string Error;     // what was wrong there
};

// Reads the text form. Strict about structure (the header, sections, value lines, escapes,
// hex lists), tolerant about blank lines, trailing blanks, CRLF line ends, ";" comment lines
// and a leading UTF-8 byte order mark. The last line may lack its line end unless it holds
// dword or hex data (a file cut among digits would look complete). Empty text is an empty
// hive.
ParseResult ParseRegistryText(std::string_view text);

// The text form of the hive: the header, then one section per key in creation order (the
// root only when it holds values), each followed by a blank line. Parsing it gives the hive
// back exactly.
std::string WriteRegistryText(const Hive& hive);

}  // namespace halvick::regfile
