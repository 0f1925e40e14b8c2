#include "services/regfile/parser.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace halvick::regfile {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr std::uint32_t kTypeSz = 1;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hex number of 1..8 digits filling all of text.
std::optional<std::uint32_t> ParseHex32(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::string_view TrimBlanksRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string_view TrimBlanksLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The file split into physical lines, each without its line end and trailing blanks.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // The next line, or nullopt at the end. The last line may lack its line end.
  std::optional<std::string_view> Next() {
    if (pos_ >= text_.size()) return std::nullopt;
    std::size_t end = text_.find('\n', pos_);
    unterminated_ = end == std::string_view::npos;
    if (unterminated_) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++number_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return TrimBlanksRight(line);
  }

  std::size_t number() const { return number_; }
  // Whether the line Next gave last is the end of the text without a line end.
  bool unterminated() const { return unterminated_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
  bool unterminated_ = false;
};

constexpr std::string_view kCutShort = "the last line has no line end (the file was cut short)";

struct Fault {
  std::string what;
};

// Reads a quoted string with \\ and \" escapes starting at text[pos] == '"'; pos ends past the
// closing quote.
std::optional<std::string> ReadQuoted(std::string_view text, std::size_t& pos, Fault& fault) {
  std::string out;
  ++pos;  // opening quote
  while (pos < text.size()) {
    char c = text[pos++];
    if (c == '"') return out;
    if (c == '\\') {
      if (pos >= text.size()) break;
      char escaped = text[pos++];
      if (escaped != '\\' && escaped != '"') {
        fault.what = "unknown escape \\" + std::string(1, escaped) + " in a quoted text";
        return std::nullopt;
      }
      out += escaped;
    } else {
      out += c;
    }
  }
  fault.what = "a quoted text has no closing quote";
  return std::nullopt;
}

// Parses "xx,xx,..." (possibly empty) into bytes.
bool ParseHexList(std::string_view list, std::vector<std::uint8_t>& bytes, Fault& fault) {
  bytes.clear();
  if (list.empty()) return true;
  std::size_t pos = 0;
  while (true) {
    if (pos + 2 > list.size() || HexDigit(list[pos]) < 0 || HexDigit(list[pos + 1]) < 0) {
      fault.what = "hex data is not a list of two-digit bytes separated by commas";
      return false;
    }
    bytes.push_back(
        static_cast<std::uint8_t>((HexDigit(list[pos]) << 4) | HexDigit(list[pos + 1])));
    pos += 2;
    if (pos == list.size()) return true;
    if (list[pos] != ',' || pos + 1 == list.size()) {
      fault.what = "hex data is not a list of two-digit bytes separated by commas";
      return false;
    }
    ++pos;
  }
}

bool ParseSection(std::string_view line, std::vector<std::string>& path, Fault& fault) {
  if (line.size() < 2 || line.back() != ']') {
    fault.what = "a key line does not end with ']'";
    return false;
  }
  std::string_view inner = line.substr(1, line.size() - 2);
  if (!inner.empty() && inner.front() == '-') {
    fault.what = "key deletion lines are not supported";
    return false;
  }
  path.clear();
  std::size_t slash = inner.find('\\');
  std::string_view root = inner.substr(0, slash);
  if (!NamesEqual(root, kRootName)) {
    fault.what = "a key outside HKEY_CURRENT_USER";
    return false;
  }
  if (slash == std::string_view::npos) return true;
  std::string_view rest = inner.substr(slash + 1);
  if (rest.size() > kMaxKeyPathChars) {
    fault.what = "a key path is too long";
    return false;
  }
  while (true) {
    std::size_t next = rest.find('\\');
    std::string_view level = rest.substr(0, next);
    if (!IsStorableKeyName(level)) {
      fault.what = level.empty() ? "a key path has an empty level" : "a key name is too long";
      return false;
    }
    if (path.size() == kMaxKeyDepth) {
      fault.what = "a key path is deeper than 512 levels";
      return false;
    }
    path.emplace_back(level);
    if (next == std::string_view::npos) return true;
    rest.remove_prefix(next + 1);
  }
}

// Where each value read so far sits, by its key and folded name, so that reading many values
// stays linear. Open addressing, at most half full; a slot holds 1 + the key's index (0: a
// free slot), the value's place in the key's list and the hash.
class ValueIndex {
 public:
  // The place of the value called name among values, the list of the key of that index;
  // true when it is new and is to be appended there.
  std::pair<std::size_t, bool> Place(std::size_t key, const std::vector<Value>& values,
                                     std::string_view name) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    const auto hash = static_cast<std::uint32_t>(NameHash(key, name));
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    for (; slots_[at].Key != 0; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.Hash == hash && slot.Key == key + 1 &&
          NamesEqual(values[slot.Position].Name, name)) {
        return {slot.Position, false};
      }
    }
    slots_[at] =
        Slot{static_cast<std::uint32_t>(key + 1), static_cast<std::uint32_t>(values.size()), hash};
    ++used_;
    return {values.size(), true};
  }

 private:
  struct Slot {
    std::uint32_t Key = 0;
    std::uint32_t Position = 0;
    std::uint32_t Hash = 0;
  };
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.Key == 0) continue;
      std::size_t at = slot.Hash & mask;
      while (slots_[at].Key != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// Stores a value read for the key of that index, whose list is values: a value named again
// keeps its first place and takes the later data.
void StoreValue(std::vector<Value>& values, std::size_t key, ValueIndex& index, std::string name,
                std::uint32_t type, std::vector<std::uint8_t> data) {
  auto [at, added] = index.Place(key, values, name);
  if (added) {
    values.push_back(Value{std::move(name), type, std::move(data)});
  } else {
    values[at].Type = type;
    values[at].Data = std::move(data);
  }
}

// Parses one value line (with its continuation lines for hex data) into values, the list of
// the key of index key.
bool ParseValue(std::string_view line, LineReader& reader, std::vector<Value>& values,
                std::size_t key, ValueIndex& index, Fault& fault) {
  std::string name;
  std::size_t pos = 0;
  if (line[0] == '@') {
    pos = 1;
  } else {
    std::optional<std::string> quoted = ReadQuoted(line, pos, fault);
    if (!quoted) return false;
    name = std::move(*quoted);
    if (!IsStorableValueName(name)) {
      fault.what = "a value name is too long";
      return false;
    }
  }
  if (pos >= line.size() || line[pos] != '=') {
    fault.what = "a value name is not followed by '='";
    return false;
  }
  ++pos;
  std::string_view data = line.substr(pos);

  if (!data.empty() && data.front() == '"') {
    std::size_t textPos = 0;
    std::optional<std::string> text = ReadQuoted(data, textPos, fault);
    if (!text) return false;
    if (textPos != data.size()) {
      fault.what = "text after the closing quote of a value";
      return false;
    }
    std::vector<std::uint8_t> bytes(text->begin(), text->end());
    bytes.push_back(0);
    StoreValue(values, key, index, std::move(name), kTypeSz, std::move(bytes));
    return true;
  }

  constexpr std::string_view kDword = "dword:";
  if (data.starts_with(kDword)) {
    std::optional<std::uint32_t> number = ParseHex32(data.substr(kDword.size()));
    if (!number) {
      fault.what = "a dword value is not 1 to 8 hex digits";
      return false;
    }
    if (reader.unterminated()) {
      // A cut among the digits cannot be told from a complete number.
      fault.what = kCutShort;
      return false;
    }
    std::vector<std::uint8_t> bytes(4);
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(*number >> (8 * i));
    StoreValue(values, key, index, std::move(name), kTypeDword, std::move(bytes));
    return true;
  }

  std::uint32_t type = kTypeBinary;
  if (data.starts_with("hex:")) {
    data.remove_prefix(4);
  } else if (data.starts_with("hex(")) {
    std::size_t close = data.find("):");
    std::optional<std::uint32_t> number =
        close == std::string_view::npos ? std::nullopt : ParseHex32(data.substr(4, close - 4));
    if (!number) {
      fault.what = "a hex(type) prefix is malformed";
      return false;
    }
    type = *number;
    data.remove_prefix(close + 2);
  } else {
    fault.what = "a value's data is none of \"text\", dword: or hex:";
    return false;
  }

  std::string list(data);
  while (!list.empty() && list.back() == '\\') {
    list.pop_back();
    std::optional<std::string_view> next = reader.Next();
    if (!next) {
      fault.what = "hex data continues past the end of the file";
      return false;
    }
    list += TrimBlanksLeft(*next);
  }
  if (reader.unterminated()) {
    // A cut among the digits or at a comma cannot be told from complete data.
    fault.what = kCutShort;
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!ParseHexList(list, bytes, fault)) return false;
  StoreValue(values, key, index, std::move(name), type, std::move(bytes));
  return true;
}

std::string EscapeQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Whether REG_SZ data can be written as "text" and read back byte for byte.
bool IsPlainText(const Value& value) {
  if (value.Type != kTypeSz || value.Data.empty() || value.Data.back() != 0) return false;
  auto bodyEnd = value.Data.end() - 1;
  return std::none_of(value.Data.begin(), bodyEnd,
                      [](std::uint8_t b) { return b == 0 || b == '\r' || b == '\n'; });
}

void WriteHexData(const Value& value, std::string& line, std::string& out) {
  char prefix[24];
  if (value.Type == kTypeBinary) {
    std::snprintf(prefix, sizeof prefix, "hex:");
  } else {
    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.Type);
  }
  line += prefix;
  out += line;
  std::size_t column = line.size();
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < value.Data.size(); ++i) {
    // Room for "xx," and the continuation backslash.
    if (column + 4 > kHexLineWidth) {
      out += "\\\n  ";
      column = 2;
    }
    out += kDigits[value.Data[i] >> 4];
    out += kDigits[value.Data[i] & 0xf];
    column += 2;
    if (i + 1 < value.Data.size()) {
      out += ',';
      ++column;
    }
  }
  out += '\n';
}

void WriteValueLine(const Value& value, std::string& out) {
  std::string line = value.Name.empty() ? std::string("@") : EscapeQuoted(value.Name);
  line += '=';
  if (IsPlainText(value)) {
    std::string text = EscapeQuoted(
        std::string_view(reinterpret_cast<const char*>(value.Data.data()), value.Data.size() - 1));
    out += line;
    out += text;
    out += '\n';
    return;
  }
  if (value.Type == kTypeDword && value.Data.size() == 4) {
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < 4; ++i) number |= std::uint32_t{value.Data[i]} << (8 * i);
    char text[24];
    std::snprintf(text, sizeof text, "dword:%08x\n", number);
    out += line;
    out += text;
    return;
  }
  WriteHexData(value, line, out);
}

}  // namespace

ParseResult ParseRegistryText(std::string_view text) {
  ParseResult result;
  // Some editors start a UTF-8 file with a byte order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (text.empty()) {
    result.Ok = true;
    return result;
  }

  // Checks of the whole text first, so the line loop can rely on them.
  auto fail = [&result](std::size_t line, std::string what) {
    result.Ok = false;
    result.Parsed = Hive();
    result.Line = line;
    result.Error = std::move(what);
    return result;
  };
  if (text.size() > kMaxFileBytes) return fail(1, "the text is larger than 16 MiB");
  {
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\0') return fail(line, "a NUL byte in the text");
      if (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
        return fail(line, "a carriage return that does not end a line");
      }
      if (c == '\n') ++line;
    }
  }

  LineReader reader(text);
  std::optional<std::string_view> first = reader.Next();
  if (!first || *first != kHeader) return fail(1, "the first line is not REGEDIT4");

  Key* current = nullptr;
  ValueIndex index;
  std::vector<std::string> path;
  Fault fault;
  while (std::optional<std::string_view> line = reader.Next()) {
    std::string_view content = TrimBlanksLeft(*line);
    if (content.empty() || content.front() == ';') continue;
    std::size_t number = reader.number();
    switch ((*line)[0]) {
      case '[':
        if (!ParseSection(*line, path, fault)) return fail(number, fault.what);
        current = &result.Parsed.Ensure(path);
        break;
      case '"':
      case '@': {
        if (current == nullptr) return fail(number, "a value before the first key");
        const auto key = static_cast<std::size_t>(current - result.Parsed.Keys().data());
        if (!ParseValue(*line, reader, result.Parsed.ValuesToFill(*current), key, index, fault)) {
          return fail(number, fault.what);
        }
        break;
      }
      default:
        return fail(number, "a line that is neither a key, a value nor a comment");
    }
  }
  result.Ok = true;
  return result;
}

std::string WriteRegistryText(const Hive& hive) {
  std::string out(kHeader);
  out += "\n\n";
  const std::vector<Key>& keys = hive.Keys();
  std::vector<std::size_t> levels;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Key& key = keys[i];
    const std::vector<Value>& values = hive.Values(key);
    if (values.empty() && (i == 0 || (i + 1 < keys.size() && keys[i + 1].Parent == i))) {
      continue;  // the root, or a key that the next key's section creates
    }
    levels.clear();
    for (std::size_t at = i; at != 0; at = keys[at].Parent) levels.push_back(at);
    out += '[';
    out += kRootName;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
      out += '\\';
      out += hive.Name(keys[*level]);
    }
    out += "]\n";
    for (const Value& value : values) WriteValueLine(value, out);
    out += '\n';
  }
  return out;
}

}  // namespace halvick::regfile
