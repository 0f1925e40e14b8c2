#pragma once

// The user's hive in memory: keys and values as the Win32 registry holds them. Key and value
// names compare without regard to ASCII letter case and keep the case they were created
// with; keys and values keep the order of their creation, and a value written again keeps
// its place. Nothing here reads or writes text or files (parser.h, hive_file.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvick::regfile {

// Name limits of the Win32 registry.
inline constexpr std::size_t kMaxKeyNameChars = 255;    // one level of a key path
inline constexpr std::size_t kMaxKeyPathChars = 32767;  // a whole path below the root
inline constexpr std::size_t kMaxKeyDepth = 512;        // levels below the root
inline constexpr std::size_t kMaxValueNameChars = 16383;

// ASCII case-insensitive comparison, as the registry compares key and value names.
bool NamesEqual(std::string_view a, std::string_view b);

// Whether a name can be stored in the hive: key names 1..255 characters without a backslash,
// value names up to 16383 characters (empty: the default value); neither may hold CR or LF,
// which the line-based text form cannot carry.
bool IsStorableKeyName(std::string_view name);
bool IsStorableValueName(std::string_view name);

struct Value {
  std::string Name;  // empty for the key's default value
  std::uint32_t Type = 0;
  std::vector<std::uint8_t> Data;

  bool operator==(const Value&) const = default;
};

// One key: its parent and where its name and values are kept in its Hive, which reads them
// (Hive::Name, Hive::Values). Sixteen bytes, so that a file of deep paths of short names costs
// a small multiple of its size.
struct Key {
  std::uint32_t Parent = 0;  // index of the parent key in Hive::Keys(); the root's own index
  std::uint32_t NameAt = 0;  // this level's name in the hive's name store (empty for the root)
  std::uint32_t NameSize = 0;
  std::uint32_t ValuesAt = 0;  // 1 + the index of its value list; 0 while it has no values
};

// Every key of the hive in creation order. The root key (HKEY_CURRENT_USER itself) always
// exists and comes first; every other key's parent comes before it. Keys hold only their own
// level's name, so memory grows with the number of keys, not with the depth of their paths;
// children are found through an open-addressing index of key numbers.
class Hive {
 public:
  Hive();

  const std::vector<Key>& Keys() const { return keys_; }
  std::string_view Name(const Key& key) const {
    return std::string_view(names_).substr(key.NameAt, key.NameSize);
  }
  // The key's values in creation order.
  const std::vector<Value>& Values(const Key& key) const;

  // The key at path (levels below the root, any letter case), or null.
  const Key* Find(const std::vector<std::string>& path) const;
  Key* Find(const std::vector<std::string>& path);
  // The key at path, created with every missing level (appended in order) when needed.
  // The reference is valid until the next change of the hive.
  Key& Ensure(const std::vector<std::string>& path);
  // The levels of a key of this hive, in the case they were created with.
  std::vector<std::string> PathOf(const Key& key) const;
  // The index-th direct subkey of parent, in creation order, or null. Asking for the next
  // index after the last answer continues from it, so an enumeration is linear.
  const Key* Child(const Key& parent, std::size_t index) const;

  // The value of that name (any letter case), or null.
  const Value* FindValue(const Key& key, std::string_view valueName) const;
  // Replaces the type and data of an existing value in place (its name keeps the case it was
  // created with) or appends a new one; false when the value already held them.
  bool SetValue(Key& key, std::string_view valueName, std::uint32_t type,
                std::vector<std::uint8_t> data);
  // Removes the value; false when there was none.
  bool DeleteValue(Key& key, std::string_view valueName);
  // The key's value list to fill (the parser appends to it directly).
  std::vector<Value>& ValuesToFill(Key& key);

  // Same keys in the same order with the same names and values.
  bool operator==(const Hive& other) const;

 private:
  std::size_t FindChild(std::size_t parent, std::string_view name) const;
  void AddToIndex(std::size_t key);

  std::vector<Key> keys_;
  std::string names_;                       // every key's name, one after another
  std::vector<std::vector<Value>> values_;  // the value lists of the keys that have values
  // Open addressing on the parent and folded name; 0 is a free slot (the root is no child).
  std::vector<std::uint32_t> slots_;
  // The last answer of Child: its parent, index and key.
  mutable std::size_t childParent_ = 0;
  mutable std::size_t childIndex_ = 0;
  mutable std::size_t childAt_ = 0;
};

// The hash of a name folded to lower case, with the index of the key it belongs to: the
// hive's index of children, and the parser's index of the values it has read.
std::size_t NameHash(std::size_t owner, std::string_view name);

}  // namespace halvick::regfile
