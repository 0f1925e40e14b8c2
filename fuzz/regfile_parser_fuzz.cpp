// Feeds arbitrary bytes to the registry file parser. Whatever parses must write back to a
// text that parses to the same hive, and writing that hive again must give the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/regfile/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using halvick::regfile::ParseRegistryText;
  using halvick::regfile::WriteRegistryText;

  std::string_view text(reinterpret_cast<const char*>(data), size);
  halvick::regfile::ParseResult parsed = ParseRegistryText(text);
  if (!parsed.Ok) {
    if (parsed.Line == 0 || parsed.Error.empty()) std::abort();  // a fault names its place
    return 0;
  }
  std::string written = WriteRegistryText(parsed.Parsed);
  halvick::regfile::ParseResult again = ParseRegistryText(written);
  if (!again.Ok || !(again.Parsed == parsed.Parsed)) std::abort();
  if (WriteRegistryText(again.Parsed) != written) std::abort();
  return 0;
}
