/*
 * Keeps the key tree in flat arrays that refer to each other by index, with the value lists in a
 * vector of their own. A lookup goes down the path level by level, each step probing one hash
 * index for a parent and name; Ensure appends what is missing and enters it there. Keys are
 * appended and not removed, so their numbers stay valid and probing needs no marks for deleted
 * entries.
 */
#include "services/regfile/hive.h"

#include <algorithm>
#include <utility>

namespace halvick::regfile {

namespace {

// Bytes outside A to Z pass unchanged, so accented letters match only byte for byte.
char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasLineBreak(std::string_view text) {
  return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos;
}

}  // namespace

std::size_t NameHash(std::size_t owner, std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull ^ owner;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(FoldChar(c));
    hash *= 1099511628211ull;
  }
  // The child index uses only the low bits of the hash, so higher bits are folded into them.
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  }
  return true;
}

bool IsStorableKeyName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxKeyNameChars &&
         name.find('\\') == std::string_view::npos && !HasLineBreak(name);
}

bool IsStorableValueName(std::string_view name) {
  return name.size() <= kMaxValueNameChars && !HasLineBreak(name);
}

const std::vector<Value>& Hive::Values(const Key& key) const {
  static const std::vector<Value> kNone;
  return key.ValuesAt == 0 ? kNone : values_[key.ValuesAt - 1];
}

// A new list can make values_ reallocate, so references to lists obtained earlier may no longer be
// valid afterwards.
std::vector<Value>& Hive::ValuesToFill(Key& key) {
  if (key.ValuesAt == 0) {
    values_.emplace_back();
    key.ValuesAt = static_cast<std::uint32_t>(values_.size());
  }
  return values_[key.ValuesAt - 1];
}

const Value* Hive::FindValue(const Key& key, std::string_view valueName) const {
  for (const Value& value : Values(key)) {
    if (NamesEqual(value.Name, valueName)) return &value;
  }
  return nullptr;
}

bool Hive::SetValue(Key& key, std::string_view valueName, std::uint32_t type,
                    std::vector<std::uint8_t> data) {
  std::vector<Value>& values = ValuesToFill(key);
  for (Value& existing : values) {
    if (!NamesEqual(existing.Name, valueName)) continue;
    // Equal type and data count as no change, even if valueName differs in letter case from the
    // stored name.
    if (existing.Type == type && existing.Data == data) return false;
    existing.Type = type;
    existing.Data = std::move(data);
    return true;
  }
  values.push_back(Value{std::string(valueName), type, std::move(data)});
  return true;
}

bool Hive::DeleteValue(Key& key, std::string_view valueName) {
  // Reads ValuesAt directly, because ValuesToFill would create a list just to search it. A list
  // emptied below stays assigned to its key.
  if (key.ValuesAt == 0) return false;
  std::vector<Value>& values = values_[key.ValuesAt - 1];
  auto it = std::find_if(values.begin(), values.end(), [valueName](const Value& value) {
    return NamesEqual(value.Name, valueName);
  });
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

// Names are compared here with their letter case, unlike in lookups. Storage positions are left
// out, so a key with an emptied list equals one that never had values.
bool Hive::operator==(const Hive& other) const {
  if (keys_.size() != other.keys_.size()) return false;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const Key& mine = keys_[i];
    const Key& theirs = other.keys_[i];
    if (mine.Parent != theirs.Parent || Name(mine) != other.Name(theirs) ||
        Values(mine) != other.Values(theirs)) {
      return false;
    }
  }
  return true;
}

Hive::Hive() { keys_.push_back(Key{}); }

// A miss returns keys_.size(), which is also the number the next appended key gets. The mask works
// because the slot count is a power of two, and the loop ends because at least half of the slots
// are free.
std::size_t Hive::FindChild(std::size_t parent, std::string_view name) const {
  if (slots_.empty()) return keys_.size();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = NameHash(parent, name) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const Key& key = keys_[slots_[at]];
    if (key.Parent == parent && NamesEqual(Name(key), name)) return slots_[at];
  }
  return keys_.size();
}

// The key must already be in keys_ with its name in names_, since the hash is computed from both.
// Nothing here looks for duplicates; Ensure has done so through FindChild.
void Hive::AddToIndex(std::size_t key) {
  auto place = [this](std::size_t which) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = NameHash(keys_[which].Parent, Name(keys_[which])) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<std::uint32_t>(which);
  };
  // With 16 slots, the root and seven subkeys fit (2 * 8 = 16); the eighth subkey makes it 18, and
  // the table grows to 32.
  if (2 * keys_.size() > slots_.size()) {
    // Kept at most half full: twice as many slots, and every key but the root placed again.
    slots_.assign(std::max<std::size_t>(16, 2 * slots_.size()), 0);
    for (std::size_t other = 1; other < key; ++other) place(other);
  }
  place(key);
}

const Key* Hive::Find(const std::vector<std::string>& path) const {
  std::size_t at = 0;
  for (const std::string& level : path) {
    at = FindChild(at, level);
    if (at == keys_.size()) return nullptr;
  }
  return &keys_[at];
}

Key* Hive::Find(const std::vector<std::string>& path) {
  return const_cast<Key*>(std::as_const(*this).Find(path));
}

Key& Hive::Ensure(const std::vector<std::string>& path) {
  std::size_t at = 0;
  for (const std::string& level : path) {
    std::size_t next = FindChild(at, level);
    if (next == keys_.size()) {
      // The name's position is read before names_ grows. The key lands at index next, so next
      // stays right for the index and the following level.
      keys_.push_back(Key{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(names_.size()),
                          static_cast<std::uint32_t>(level.size()), 0});
      names_ += level;
      AddToIndex(next);
    }
    at = next;
  }
  return keys_[at];
}

std::vector<std::string> Hive::PathOf(const Key& key) const {
  std::vector<std::string> path;
  // The key must be an element of keys_, not a copy, as its number comes from its address. Parents
  // have lower numbers than their children, so the walk ends at the root.
  for (std::size_t at = static_cast<std::size_t>(&key - keys_.data()); at != 0;
       at = keys_[at].Parent) {
    path.emplace_back(Name(keys_[at]));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

const Key* Hive::Child(const Key& parent, std::size_t index) const {
  auto parentIndex = static_cast<std::size_t>(&parent - keys_.data());
  // Children come after their parent; the last answer is a shortcut for the next index.
  std::size_t at = parentIndex + 1;
  std::size_t skip = index;
  // With children at 3, 5 and 9, asking for index 1 remembers 5; index 2 then starts at 5 with
  // skip 1, passes it and returns 9. A childAt_ of 0 means no answer is kept. A smaller index than
  // the last one starts over.
  if (childAt_ != 0 && childParent_ == parentIndex && childIndex_ <= index &&
      childAt_ < keys_.size()) {
    at = childAt_;
    skip = index - childIndex_;
  }
  for (; at < keys_.size(); ++at) {
    if (keys_[at].Parent != parentIndex) continue;
    if (skip == 0) {
      childParent_ = parentIndex;
      childIndex_ = index;
      childAt_ = at;
      return &keys_[at];
    }
    --skip;
  }
  return nullptr;
}

}  // namespace halvick::regfile
