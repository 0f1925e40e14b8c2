/*
 * Checks the text form of a registry hive in both directions: ParseRegistryText turns text into a
 * result holding a Hive, and WriteRegistryText turns a Hive back into text. Accepted input is
 * judged by looking up keys and values in the parsed hive, refused input by the line reported and
 * by what the hive holds after the error. The last test feeds the writer's output to the parser,
 * so a change to one side that the other does not follow shows up there.
 */
#include "platform/regfile/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvick::test {
namespace {

using regfile::Hive;
using regfile::Key;
using regfile::ParseRegistryText;
using regfile::ParseResult;
using regfile::WriteRegistryText;

// Paths start below the root: the three levels here match a section that the text spells with
// HKEY_CURRENT_USER in front.
const Key* SaverKey(const Hive& hive) {
  return hive.Find({"Software", "Halvick", "MazeScreenSaver"});
}

TEST(RegfileParser, ReadsWhatRegeditWritesWithItsTolerances) {
  const std::string text =
      "REGEDIT4\r\n"
      "\r\n"
      "; a comment\r\n"
      "   ; an indented comment\r\n"
      "[HKEY_CURRENT_USER\\Software\\Halvick\\MazeScreenSaver]   \r\n"
      "\"WallColor\"=\"6316128\"\r\n"
      "\t\r\n"
      "@=\"default\"\r\n"
      "\"Dword\"=dword:0000000A\r\n"
      "\"Short\"=dword:1f\r\n"
      "\"Blob\"=hex:00,01,\\\r\n"
      "  02,03\r\n"
      "\"Multi\"=hex(7):61,00,00\r\n"
      "\"Empty\"=hex(0):\r\n"
      "\"Esc\"=\"a\\\\b\\\"c\"\r\n";
  ParseResult parsed = ParseRegistryText(text);
  // The four keys counted next are the root, Software, Halvick and MazeScreenSaver, though the
  // text has a single section line.
  ASSERT_TRUE(parsed.Ok) << parsed.Line << ": " << parsed.Error;
  // The parents of the section exist as keys of their own, before it.
  ASSERT_EQ(parsed.Parsed.Keys().size(), 4u);
  const Key* key = SaverKey(parsed.Parsed);
  ASSERT_NE(key, nullptr);
  std::vector<std::string> names;
  for (const auto& value : key->Values) names.push_back(value.Name);
  // Values keep the order of the text, and the default value written as @ is stored under an empty
  // name.
  EXPECT_EQ(names, (std::vector<std::string>{"WallColor", "", "Dword", "Short", "Blob", "Multi",
                                             "Empty", "Esc"}));
  // The lookup ignores case. Text is stored with a closing zero byte, so seven digits make eight
  // bytes.
  EXPECT_EQ(key->FindValue("wallcolor")->Data,
            std::vector<std::uint8_t>({'6', '3', '1', '6', '1', '2', '8', 0}));
  // A dword is stored low byte first, and fewer than eight digits are allowed: 1f reads like
  // 0000001f.
  EXPECT_EQ(key->FindValue("Dword")->Data, std::vector<std::uint8_t>({10, 0, 0, 0}));
  EXPECT_EQ(key->FindValue("Short")->Data, std::vector<std::uint8_t>({0x1f, 0, 0, 0}));
  // Plain hex means type 3, while hex(7) carries its type in the parentheses. The continued line
  // joins the first, and its indentation adds no data.
  EXPECT_EQ(key->FindValue("Blob")->Type, 3u);
  EXPECT_EQ(key->FindValue("Blob")->Data, std::vector<std::uint8_t>({0, 1, 2, 3}));
  EXPECT_EQ(key->FindValue("Multi")->Type, 7u);
  EXPECT_TRUE(key->FindValue("Empty")->Data.empty());
  EXPECT_EQ(key->FindValue("Esc")->Data, std::vector<std::uint8_t>({'a', '\\', 'b', '"', 'c', 0}));
}

// Hand-edited files: a byte order mark, and a last line without its line end when its form
// shows where it ends.
TEST(RegfileParser, ReadsALastLineWithoutLineEndWhenItsFormIsComplete) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t values;  // of the key A
  };
  // Both bases end with a complete value X in key A. A last line that is read as a value therefore
  // makes the count 2, while a comment, a blank line or another key leaves it at 1.
  const std::string lf = "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=\"1\"\n";
  const std::string crlf = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"X\"=\"1\"\r\n";
  const std::vector<Case> cases = {
      {"text value, LF", lf + "\"V\"=\"a \\\"b\\\"\"", 2},
      {"text value, CRLF", crlf + "\"V\"=\"abc\"", 2},
      {"default value", lf + "@=\"abc\"", 2},
      {"text value with trailing blanks", crlf + "\"V\"=\"abc\"  ", 2},
      {"comment", crlf + "; the end", 1},
      {"blank line", lf + "   ", 1},
      {"key", lf + "[HKEY_CURRENT_USER\\A\\B]", 1},
      {"header only", "REGEDIT4", 0},
      {"byte order mark", "\xEF\xBB\xBF" + crlf, 1},
      {"byte order mark, no final line end", "\xEF\xBB\xBF" + lf + "\"V\"=\"x\"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParseResult parsed = ParseRegistryText(c.text);
    ASSERT_TRUE(parsed.Ok) << parsed.Line << ": " << parsed.Error;
    const Key* key = parsed.Parsed.Find({"A"});
    // With the header alone, key A never comes into being, so the case must end here, before the
    // key is dereferenced.
    if (c.values == 0) {
      EXPECT_EQ(key, nullptr);
      continue;
    }
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Values.size(), c.values);
    // Index 1 is the value from the unfinished last line. Its type and closing zero show that it
    // was stored like any other text.
    if (c.values == 2) {
      EXPECT_EQ(key->Values[1].Type, 1u);
      EXPECT_EQ(key->Values[1].Data.back(), 0);
    }
  }
  ParseResult parsed = ParseRegistryText(lf + "\"V\"=\"a \\\"b\\\"\"");
  ASSERT_TRUE(parsed.Ok);
  EXPECT_EQ(parsed.Parsed.Find({"A"})->FindValue("V")->Data,
            std::vector<std::uint8_t>({'a', ' ', '"', 'b', '"', 0}));
}

TEST(RegfileParser, RefusesBrokenStructure) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t line;
  };
  const std::string header = "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n";
  std::string deep = "REGEDIT4\n[HKEY_CURRENT_USER";
  // 513 levels below the root are one more than the limit of 512.
  for (int i = 0; i < 513; ++i) deep += "\\k";
  deep += "]\n";
  // A fault inside a hex continuation is reported on the line where the value starts: 4, not 5.
  // The NUL case passes its length of 10, because a string built from the bare literal would stop
  // at the zero byte.
  const std::vector<Case> cases = {
      {"deeper than 512 levels", deep, 2},
      {"garbage", "this is not a registry file\n", 1},
      {"other header", "Windows Registry Editor Version 5.00\n", 1},
      {"no final line end after dword digits", header + "\"V\"=dword:0000", 4},
      {"no final line end after hex data", header + "\"V\"=hex:00,01", 4},
      {"no final line end after a hex comma", header + "\"V\"=hex(2):00,", 4},
      {"no final line end in a hex continuation", header + "\"V\"=hex:00,\\\n  01", 4},
      {"no final line end, CRLF, dword", "REGEDIT4\r\n[HKEY_CURRENT_USER]\r\n\"V\"=dword:1", 3},
      {"cut in a quoted text at the end", header + "\"V\"=\"abc", 4},
      {"cut in a key at the end", header + "[HKEY_CURRENT_USER\\B", 4},
      {"cut in the header", "REGEDI", 1},
      {"byte order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBFREGEDIT4\n", 1},
      {"cut in a string", header + "\"V\"=\"abc\n", 4},
      {"cut in hex continuation", header + "\"V\"=hex:00,\\\n", 4},
      {"value before a key", "REGEDIT4\n\"V\"=\"x\"\n", 2},
      {"other root", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n", 2},
      {"key deletion", "REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n", 2},
      {"empty level", "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2},
      {"trailing backslash", "REGEDIT4\n[HKEY_CURRENT_USER\\A\\]\n", 2},
      {"unclosed section", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n", 2},
      {"long key name", "REGEDIT4\n[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n", 2},
      {"no equals", header + "\"V\" \"x\"\n", 4},
      {"text after string", header + "\"V\"=\"x\" y\n", 4},
      {"unknown escape", header + "\"V\"=\"a\\nb\"\n", 4},
      {"value deletion", header + "\"V\"=-\n", 4},
      {"dword too long", header + "\"V\"=dword:000000001\n", 4},
      {"dword not hex", header + "\"V\"=dword:0000000g\n", 4},
      {"one-digit byte", header + "\"V\"=hex:0,01\n", 4},
      {"trailing comma", header + "\"V\"=hex:00,\n", 4},
      {"spaces in hex", header + "\"V\"=hex:00, 01\n", 4},
      {"bad hex type", header + "\"V\"=hex(x):00\n", 4},
      {"indented value", header + "  \"V\"=\"x\"\n", 4},
      {"stray carriage return", header + "\"V\"=\"a\rb\"\n", 4},
      {"NUL byte", header + std::string("\"V\"=\"a\0b\"\n", 10), 4},
      {"line of 100 kB", header + "\"V\"=\"" + std::string(100000, 'x') + "\"\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParseResult parsed = ParseRegistryText(c.text);
    EXPECT_FALSE(parsed.Ok);
    EXPECT_EQ(parsed.Line, c.line) << parsed.Error;
    EXPECT_FALSE(parsed.Error.empty());
    // Only the root is left after an error, even when the section for A had been read before the
    // bad line.
    EXPECT_EQ(parsed.Parsed.Keys().size(), 1u);
  }
}

TEST(RegfileParser, WriterWrapsHexAndRoundTripsAwkwardData) {
  Hive hive;
  Key& key = hive.Ensure({"Software", "Halvick", "MazeScreenSaver"});
  // 300 bytes run through all 256 byte values and start again, ending at 43, and are long enough
  // to need several hex lines.
  std::vector<std::uint8_t> blob(300);
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i);
  key.SetValue("Blob", 3, blob);
  key.SetValue(std::string(100, 'N'), 0x20, blob);  // name longer than a hex line
  // Type 1 without a closing zero. It must come back without one, unlike the long string below,
  // which has it.
  key.SetValue("Long text", 1, std::vector<std::uint8_t>(70000, 'x'));
  std::vector<std::uint8_t> longSz(70000, 'y');
  longSz.push_back(0);
  key.SetValue("Long string", 1, longSz);
  key.SetValue("Quote \" and \\", 1, {'\\', '"', 0});
  // A key without values has to survive the round trip too.
  hive.Ensure({"Empty"});

  std::string text = WriteRegistryText(hive);
  std::size_t start = 0;
  // The walk relies on each line, the last included, ending in a line feed.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line(text.data() + start, end - start);
    // Hex data shows either by its =hex start or by the two blanks that indent a continuation.
    if (line.find("=hex") != std::string_view::npos || line.starts_with("  ")) {
      // The name of 100 letters alone passes 80 columns, so its first line is exempt. Its
      // continuation lines are still measured.
      if (!line.starts_with("\"NNNN")) {
        EXPECT_LE(line.size(), 80u) << line;
      }
    }
    EXPECT_LE(line.size(), regfile::kMaxLineBytes);
    start = end + 1;
  }
  ParseResult parsed = ParseRegistryText(text);
  ASSERT_TRUE(parsed.Ok) << parsed.Line << ": " << parsed.Error;
  // Equal hives show that no data was lost. Writing the parsed hive again must also give the same
  // text, so order and wrapping depend on the content alone.
  EXPECT_TRUE(parsed.Parsed == hive);
  EXPECT_EQ(WriteRegistryText(parsed.Parsed), text);
}

}  // namespace
}  // namespace halvick::test
