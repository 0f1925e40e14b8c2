/*
 * Checks the registry text format in both directions: texts are parsed into a hive and inspected,
 * and hives built in memory are written out, parsed back and compared. A parse answers with Ok,
 * the hive, and for a refused text also the line and a message. The two writer tests rest on the
 * parser, since they prove a written text by parsing it and then writing the result once more.
 */
#include "services/regfile/parser.h"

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

// Gives null when one of the three levels is missing, so the caller asserts before it dereferences
// the key.
const Key* SaverKey(const Hive& hive) {
  return hive.Find({"Software", "Halvick", "MazeScreenSaver"});
}

TEST(RegfileParser, ReadsWhatRegeditWritesWithItsTolerances) {
  // Besides plain values the text holds what the parser lets pass: CRLF line ends, indented
  // comments, blanks after a closing bracket, a line holding only a tab, a dword of fewer than
  // eight digits, and hex data carried on to an indented line by a comma and a backslash.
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
  ASSERT_TRUE(parsed.Ok) << parsed.Line << ": " << parsed.Error;
  // The parents of the section exist as keys of their own, before it.
  ASSERT_EQ(parsed.Parsed.Keys().size(), 4u);
  const Hive& hive = parsed.Parsed;
  const Key* key = SaverKey(hive);
  ASSERT_NE(key, nullptr);
  std::vector<std::string> names;
  for (const auto& value : hive.Values(*key)) names.push_back(value.Name);
  // The @ line is stored under the empty name and takes its place in the order like the others.
  EXPECT_EQ(names, (std::vector<std::string>{"WallColor", "", "Dword", "Short", "Blob", "Multi",
                                             "Empty", "Esc"}));
  // A quoted text gains a closing NUL, so seven digits become eight bytes.
  EXPECT_EQ(hive.FindValue(*key, "wallcolor")->Data,
            std::vector<std::uint8_t>({'6', '3', '1', '6', '1', '2', '8', 0}));
  // Dword digits are stored lowest byte first: 0000000A gives 0a 00 00 00. A short 1f is read as
  // 0000001f.
  EXPECT_EQ(hive.FindValue(*key, "Dword")->Data, std::vector<std::uint8_t>({10, 0, 0, 0}));
  EXPECT_EQ(hive.FindValue(*key, "Short")->Data, std::vector<std::uint8_t>({0x1f, 0, 0, 0}));
  // Plain hex: means type 3, while hex(7): carries its type in the parentheses.
  EXPECT_EQ(hive.FindValue(*key, "Blob")->Type, 3u);
  EXPECT_EQ(hive.FindValue(*key, "Blob")->Data, std::vector<std::uint8_t>({0, 1, 2, 3}));
  EXPECT_EQ(hive.FindValue(*key, "Multi")->Type, 7u);
  EXPECT_TRUE(hive.FindValue(*key, "Empty")->Data.empty());
  // In the text itself the value reads a\\b\"c. Each backslash pair or escaped quote becomes one
  // character, which leaves five bytes and the NUL.
  EXPECT_EQ(hive.FindValue(*key, "Esc")->Data,
            std::vector<std::uint8_t>({'a', '\\', 'b', '"', 'c', 0}));
}

// Hand-edited files: a byte order mark, and a last line without its line end when its form
// shows where it ends.
TEST(RegfileParser, ReadsALastLineWithoutLineEndWhenItsFormIsComplete) {
  // The count includes X, which the base texts already hold. So 2 means the last line was read as
  // the value V, 1 that it added no value to A, and 0 that the text has no key A at all.
  struct Case {
    const char* what;
    std::string text;
    std::size_t values;  // of the key A
  };
  // Both base texts end with a line end, so whatever a case appends stands alone on the last line.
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
      {"a text line of 4 MiB", lf + "\"V\"=\"" + std::string(4 << 20, 't') + "\"\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParseResult parsed = ParseRegistryText(c.text);
    ASSERT_TRUE(parsed.Ok) << parsed.Line << ": " << parsed.Error;
    const Key* key = parsed.Parsed.Find({"A"});
    if (c.values == 0) {
      EXPECT_EQ(key, nullptr);
      continue;
    }
    ASSERT_NE(key, nullptr);
    const std::vector<regfile::Value>& values = parsed.Parsed.Values(*key);
    EXPECT_EQ(values.size(), c.values);
    // V follows X, so it is at index 1. Its data must end with the NUL even where the line had no
    // line end.
    if (c.values == 2) {
      EXPECT_EQ(values[1].Type, 1u);
      EXPECT_EQ(values[1].Data.back(), 0);
    }
  }
  // The first case again, now byte by byte: the escaped quotes belong to the text and must not be
  // taken for its end.
  ParseResult parsed = ParseRegistryText(lf + "\"V\"=\"a \\\"b\\\"\"");
  ASSERT_TRUE(parsed.Ok);
  EXPECT_EQ(parsed.Parsed.FindValue(*parsed.Parsed.Find({"A"}), "V")->Data,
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
  for (int i = 0; i < 513; ++i) deep += "\\k";
  deep += "]\n";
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
      {"a text over 16 MiB", header + ";" + std::string(regfile::kMaxFileBytes, 'c') + "\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParseResult parsed = ParseRegistryText(c.text);
    EXPECT_FALSE(parsed.Ok);
    EXPECT_EQ(parsed.Line, c.line) << parsed.Error;
    EXPECT_FALSE(parsed.Error.empty());
    EXPECT_EQ(parsed.Parsed.Keys().size(), 1u);
  }
}

TEST(RegfileParser, WriterWrapsHexAndRoundTripsAwkwardData) {
  Hive hive;
  Key& key = hive.Ensure({"Software", "Halvick", "MazeScreenSaver"});
  std::vector<std::uint8_t> blob(300);
  // The cast keeps the low byte, so 300 bytes run through all 256 values and begin again.
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i);
  hive.SetValue(key, "Blob", 3, blob);
  hive.SetValue(key, std::string(100, 'N'), 0x20, blob);  // name longer than a hex line
  // A text without a closing NUL. Quoted, it would come back one byte longer, so the comparison
  // below fails if the writer picks that form.
  hive.SetValue(key, "Long text", 1, std::vector<std::uint8_t>(70000, 'x'));
  std::vector<std::uint8_t> longSz(70000, 'y');
  longSz.push_back(0);
  hive.SetValue(key, "Long string", 1, longSz);
  hive.SetValue(key, "Quote \" and \\", 1, {'\\', '"', 0});
  hive.Ensure({"Empty"});

  std::string text = WriteRegistryText(hive);
  std::size_t start = 0;
  while (start < text.size()) {
    // The walk needs a line end after every line, the last one too; without it end would be npos.
    std::size_t end = text.find('\n', start);
    std::string_view line(text.data() + start, end - start);
    // Only hex lines have the limit of 80. Lines that start with two blanks are their
    // continuations.
    if (line.find("=hex") != std::string_view::npos || line.starts_with("  ")) {
      // This name and its quotes take 102 columns, so the first line of that value cannot fit. Its
      // continuation lines are still checked.
      if (!line.starts_with("\"NNNN")) {
        EXPECT_LE(line.size(), 80u) << line;
      }
    }
    start = end + 1;
  }
  ParseResult parsed = ParseRegistryText(text);
  ASSERT_TRUE(parsed.Ok) << parsed.Line << ": " << parsed.Error;
  EXPECT_TRUE(parsed.Parsed == hive);
  // Writing the parsed hive must give the same bytes, so loading and saving without a change
  // leaves the text as it was.
  EXPECT_EQ(WriteRegistryText(parsed.Parsed), text);
}

// The writer names a section only where the parse needs one: an empty key is made by its
// child's section when that comes next, so a deep path is written once, not once per level.
TEST(RegfileParser, WriterNamesOnlyTheSectionsAParseNeeds) {
  // The order of these calls is the test. Software and Halvick are made on the way to Maze, and
  // Later comes between Empty and its child, so Empty needs a section of its own.
  Hive hive;
  hive.SetValue(hive.Ensure({"Software", "Halvick", "Maze"}), "V", 1, {'1', 0});
  hive.Ensure({"Software", "Other"});
  hive.Ensure({"Empty"});
  hive.Ensure({"Later"});
  hive.Ensure({"Empty", "Child"});
  // Software was made first, so its section leads the text although W is set late. The value is
  // what makes the section necessary.
  hive.SetValue(hive.Ensure({"Software"}), "W", 1, {'2', 0});
  std::vector<std::string> deep;
  std::string deepSection = "[HKEY_CURRENT_USER";
  // The deepest path the format takes, with no value at any level: one section has to bring back
  // all of its keys.
  for (std::size_t i = 0; i < regfile::kMaxKeyDepth; ++i) {
    deep.push_back("L" + std::to_string(i));
    deepSection += "\\" + deep.back();
  }
  hive.Ensure(deep);

  const std::string text = WriteRegistryText(hive);
  EXPECT_EQ(text,
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\"W\"=\"2\"\n\n"
            "[HKEY_CURRENT_USER\\Software\\Halvick\\Maze]\n\"V\"=\"1\"\n\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\n\n"
            "[HKEY_CURRENT_USER\\Empty]\n\n"
            "[HKEY_CURRENT_USER\\Later]\n\n"
            "[HKEY_CURRENT_USER\\Empty\\Child]\n\n" +
                deepSection + "]\n\n");
  ParseResult parsed = ParseRegistryText(text);
  ASSERT_TRUE(parsed.Ok) << parsed.Line << ": " << parsed.Error;
  EXPECT_TRUE(parsed.Parsed == hive);  // every key, in the same order
  EXPECT_EQ(WriteRegistryText(parsed.Parsed), text);
}

}  // namespace
}  // namespace halvick::test
