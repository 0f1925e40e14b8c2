#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "services/regfile/hive.h"

// The hive's text form, the regedit export format:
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

// The parser refuses a text larger than this (a line may be as long); the store writes none.
inline constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
// Hex data lines are wrapped with a trailing backslash to at most this many characters.
inline constexpr std::size_t kHexLineWidth = 80;

struct ParseResult {
  bool Ok = false;
  Hive Parsed;           // what was read; empty when !Ok
  std::size_t Line = 0;  // 1-based line of the first fault when !Ok
  std::string Error;     // what was wrong there
};

// Reads the text form (at most kMaxFileBytes). Strict about structure (the header, sections, value
// lines, escapes, hex lists), tolerant about blank lines, trailing blanks, CRLF line ends, ";"
// comment lines and a leading UTF-8 byte order mark. The last line may lack its line end unless it
// holds dword or hex data (a file cut among digits would look complete). Empty text is an empty
// hive.
ParseResult ParseRegistryText(std::string_view text);

// The text form of the hive: the header, then one section per key in creation order, each
// followed by a blank line, except the root when it holds no values and a key without values
// whose next key is its child (that child's section creates it, in the same place). Parsing
// it gives the hive back exactly; its size is linear in the hive's.
std::string WriteRegistryText(const Hive& hive);

}  // namespace halvick::regfile
