// The one quoting of messages: names as ls shows them (checked against ls
// itself), command-line words and tokens always in quotes, the shown text
// of an excerpt with each byte's column; and the front end's names and
// character set.
#include "tree-traversal/quoting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "tree-traversal/front_end.h"

using namespace tree_traversal;  // the library under test

namespace {

struct QuoteCase {
  const char* name;
  std::string bytes;
  std::string name_;  // quotedName in ASCII
  std::string token;  // quotedToken in ASCII
  std::string utf8;   // quotedName in UTF-8
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class Quoted : public testing::TestWithParam<QuoteCase> {};

TEST_P(Quoted, AsLsDoes) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(quotedName(c.bytes), c.name_);
  EXPECT_EQ(quotedToken(c.bytes), c.token);
  EXPECT_EQ(quotedName(c.bytes, Charset::kUtf8), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    ,
    Quoted,
    testing::Values(
        QuoteCase{"Plain", "sheet-2.txt", "sheet-2.txt", "'sheet-2.txt'", "sheet-2.txt"},
        QuoteCase{"Path", "/tmp/a_b/c", "/tmp/a_b/c", "'/tmp/a_b/c'", "/tmp/a_b/c"},
        QuoteCase{"Blank", "a b", "'a b'", "'a b'", "'a b'"},
        QuoteCase{"Glob", "ab+c*", "'ab+c*'", "'ab+c*'", "'ab+c*'"},
        QuoteCase{"Quote", "it's", "\"it's\"", "\"it's\"", "\"it's\""},
        QuoteCase{"QuoteAndDollar", "a'b$c", "'a'\\''b$c'", "'a'\\''b$c'", "'a'\\''b$c'"},
        QuoteCase{"LoneQuote", "'", "\"'\"", "\"'\"", "\"'\""},
        QuoteCase{"Newline", "a\nb", "'a'$'\\n''b'", "'a'$'\\n''b'", "'a'$'\\n''b'"},
        QuoteCase{"Tab", "\t", "''$'\\t'", "$'\\t'", "''$'\\t'"},
        // A name that would clear the screen.
        QuoteCase{"Escape",
                  "+++\x1b[2J",
                  "'+++'$'\\033''[2J'",
                  "'+++'$'\\033''[2J'",
                  "'+++'$'\\033''[2J'"},
        QuoteCase{"Delete", "a\x7f", "'a'$'\\177'", "'a'$'\\177'", "'a'$'\\177'"},
        // A C1 control, CSI, in UTF-8 or alone, is never raw.
        QuoteCase{"C1", "\xc2\x9b", "''$'\\302\\233'", "$'\\302\\233'", "''$'\\302\\233'"},
        QuoteCase{"LoneC1", "\x9b", "''$'\\233'", "$'\\233'", "''$'\\233'"},
        QuoteCase{"NotUtf8", "\xc3", "''$'\\303'", "$'\\303'", "''$'\\303'"},
        QuoteCase{"Utf8", "\xc3\xa9", "''$'\\303\\251'", "$'\\303\\251'", "\xc3\xa9"},
        QuoteCase{"Overlong", "\xc0\xaf", "''$'\\300\\257'", "$'\\300\\257'", "''$'\\300\\257'"},
        QuoteCase{"Empty", "", "''", "''", "''"}),
    [](const testing::TestParamInfo<QuoteCase>& p) { return std::string(p.param.name); });

// quotedName shows every name as ls shows it, in either character set: ls
// lists a folder with one file of each name.
TEST(QuotedByLs, Names) {
  const std::vector<std::string> names = {"it's",
                                          "a b",
                                          "a\tb",
                                          "+++\x1b[2J",
                                          "a\x7f",
                                          "\xc2\x9b",
                                          "\xc3",
                                          "\xc3\xa9",
                                          "\xe4\xb8\xad",
                                          "a'b$c",
                                          "x\"y",
                                          "x!y",
                                          "sheet-2.txt",
                                          "\x01x",
                                          "a\nb\xff"};
  char folder[] = "/tmp/quoting-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (const std::string& name : names) {
    std::ofstream(std::string(folder) + "/" + name).put('x');
  }
  for (const auto& [locale, charset] :
       {std::pair{"C", Charset::kAscii}, std::pair{"C.UTF-8", Charset::kUtf8}}) {
    support::ChildOptions options;
    options.args = {"-c", std::string("cd ") + folder + " && ls -1 --quoting-style=shell-escape"};
    options.environment = {std::string("LC_ALL=") + locale};
    const support::ChildResult ls = support::runChild("/bin/sh", "", options);
    ASSERT_EQ(ls.status, 0) << ls.err;
    std::vector<std::string> quoted;
    quoted.reserve(names.size());
    for (const std::string& name : names) {
      quoted.push_back(quotedName(name, charset));
    }
    // ls sorts by bytes in C and by the locale's order in C.UTF-8: compare
    // as sets of lines.
    std::vector<std::string> listed;
    std::size_t start = 0;
    for (std::size_t end = 0; (end = ls.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      listed.push_back(ls.out.substr(start, end - start));
    }
    std::sort(listed.begin(), listed.end());
    std::sort(quoted.begin(), quoted.end());
    EXPECT_EQ(quoted, listed) << locale;
  }
  for (const std::string& name : names) {
    std::remove((std::string(folder) + "/" + name).c_str());
  }
  rmdir(folder);
}

TEST(QuotedWord, AlwaysInQuotes) {
  EXPECT_EQ(quotedWord("b"), "'b'");
  EXPECT_EQ(quotedWord("\t-3"), "''$'\\t''-3'");
  EXPECT_EQ(quotedByte('\r'), "$'\\r'");
}

// A long token in a message: its first 64 bytes, never half a character,
// and its size.
TEST(QuotedShort, Bounded) {
  const std::string sixtyFour(64, 'x');
  EXPECT_EQ(quotedTokenShort(sixtyFour), "'" + sixtyFour + "'");
  EXPECT_EQ(quotedTokenShort(sixtyFour + "y"), "'" + sixtyFour + "'... (65 bytes)");
  const std::string huge(std::size_t{10} << 20, 'z');
  EXPECT_EQ(quotedTokenShort(huge, Charset::kUtf8),
            "'" + std::string(64, 'z') + "'\xE2\x80\xA6 (10485760 bytes)");
  // An e with an acute accent (two bytes) across byte 64 is left out whole.
  const std::string accents = std::string(63, 'x') + "\xC3\xA9\xC3\xA9";
  EXPECT_EQ(quotedTokenShort(accents, Charset::kUtf8),
            "'" + std::string(63, 'x') + "'\xE2\x80\xA6 (67 bytes)");
}

// Each byte's column, under which a caret stands, and a character of two
// columns.
TEST(Shown, ColumnsOfEachPiece) {
  const ShownText s = shownText("a\tb\xe4\xb8\xad!", Charset::kUtf8);
  EXPECT_EQ(s.text, "a$'\\t'b\xe4\xb8\xad!");
  std::vector<std::size_t> bytes;
  std::vector<std::size_t> columns;
  for (const ShownPiece& p : s.pieces) {
    bytes.push_back(p.byte);
    columns.push_back(p.column);
  }
  EXPECT_EQ(bytes, (std::vector<std::size_t>{0, 1, 2, 3, 6, 7}));
  EXPECT_EQ(columns, (std::vector<std::size_t>{0, 1, 6, 7, 9, 10}));
  EXPECT_EQ(shown("\xe4\xb8\xad"), "$'\\344'$'\\270'$'\\255'");
}

// The columns that a terminal gives each character, as the C library's
// wcwidth counts them in a UTF-8 locale: none for a combining mark or a
// zero-width space or joiner, two for a wide one.
TEST(Shown, ColumnsAsWcwidth) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    GTEST_SKIP() << "no C.UTF-8 locale";
  }
  for (const char32_t code : {U'a',
                              U'\u00e9',
                              U'\u0301',
                              U'\u20d7',
                              U'\u200b',
                              U'\u200c',
                              U'\u200d',
                              U'\u2060',
                              U'\ufeff',
                              U'\u4e2d',
                              U'\uac00',
                              U'\uff21',
                              U'\u03b1',
                              U'\U0001f600',
                              U'\u2212',
                              U'\u00d7'}) {
    std::string bytes;  // the code point in UTF-8
    if (code < 0x80) {
      bytes = {static_cast<char>(code)};
    } else if (code < 0x800) {
      bytes = {static_cast<char>(0xc0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3f))};
    } else if (code < 0x10000) {
      bytes = {static_cast<char>(0xe0 | (code >> 12)),
               static_cast<char>(0x80 | ((code >> 6) & 0x3f)),
               static_cast<char>(0x80 | (code & 0x3f))};
    } else {
      bytes = {static_cast<char>(0xf0 | (code >> 18)),
               static_cast<char>(0x80 | ((code >> 12) & 0x3f)),
               static_cast<char>(0x80 | ((code >> 6) & 0x3f)),
               static_cast<char>(0x80 | (code & 0x3f))};
    }
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(code));
    const ShownText s = shownText("x" + bytes, Charset::kUtf8);
    EXPECT_EQ(s.text, "x" + bytes);
    EXPECT_EQ(static_cast<int>(s.pieces.back().column) - 1, ::wcwidth(static_cast<wchar_t>(code)));
  }
  std::setlocale(LC_CTYPE, "C");
}

// From the locale's name, as LC_ALL, LC_CTYPE and LANG take turns.
TEST(Charset, FromTheLocalesName) {
  EXPECT_EQ(charsetNamed(nullptr, nullptr, nullptr), Charset::kAscii);
  EXPECT_EQ(charsetNamed(nullptr, nullptr, "en_GB.UTF-8"), Charset::kUtf8);
  EXPECT_EQ(charsetNamed(nullptr, nullptr, "de_DE.utf8@euro"), Charset::kUtf8);
  EXPECT_EQ(charsetNamed("C", nullptr, "en_GB.UTF-8"), Charset::kAscii);
  EXPECT_EQ(charsetNamed("", "C.UTF-8", "C"), Charset::kUtf8);
  EXPECT_EQ(charsetNamed(nullptr, nullptr, "en_GB.ISO-8859-1"), Charset::kAscii);
  EXPECT_EQ(charsetNamed(nullptr, nullptr, "POSIX"), Charset::kAscii);
}

// One table of names, for tree-walk and the page alike.
TEST(FrontEnd, Names) {
  EXPECT_EQ(notationNamed("infix"), Notation::kInfix);
  EXPECT_FALSE(notationNamed("Infix").has_value());
  EXPECT_EQ(notationNames(), "postfix, infix or prefix");
  EXPECT_EQ(unknownNotation("x", FrontEnd::kPage),
            "no notation 'x' for Read as: it is postfix, infix or prefix");
  ASSERT_TRUE(traceNamed("level").has_value());
  EXPECT_EQ(traceNamed("level")->walk, Walk::kLevelorder);
  EXPECT_TRUE(traceNamed("build")->build);
  EXPECT_FALSE(traceNamed("").has_value());
  EXPECT_EQ(traceNames(),
            "build, convert, value, post, post:two-stacks, post:last-visited, pre, in and level");
  EXPECT_TRUE(traceNamed("convert")->build && traceNamed("convert")->convert);
  EXPECT_EQ(traceTitle(*traceNamed("convert")), "the conversion to postfix");
  for (const auto& [name, by] : {std::pair{"post", PostorderBy::kMarker},
                                 std::pair{"post:two-stacks", PostorderBy::kTwoStacks},
                                 std::pair{"post:last-visited", PostorderBy::kLastVisited}}) {
    ASSERT_TRUE(traceNamed(name).has_value()) << name;
    EXPECT_EQ(traceNamed(name)->walk, Walk::kPostorder);
    EXPECT_EQ(traceNamed(name)->by, by);
  }
  EXPECT_EQ(traceTitle(*traceNamed("post:two-stacks")), "the postorder walk on two stacks");
  EXPECT_FALSE(traceNamed("post:").has_value());
  EXPECT_EQ(gradedViewNamed("infix"), Answering::kInfix);
  EXPECT_FALSE(gradedViewNamed("draw").has_value());
  EXPECT_EQ(gradedViewOptions(), "--pre, --in, --post, --level, --infix, --postfix or --prefix");
}

// Every form of a message line.
TEST(FrontEnd, MessageLines) {
  const Source file{"a.txt", true};
  const Source input{"standard input", false};
  EXPECT_EQ(messageLine("tw", &file, {2, 4}, Severity::kWarning, "w"), "a.txt:2:4: warning: w\n");
  EXPECT_EQ(messageLine("tw", &file, {}, Severity::kError, "gone"), "tw: a.txt: gone\n");
  EXPECT_EQ(messageLine("tw", &input, {1, 2}, Severity::kError, "e"),
            "tw: standard input:1:2: e\n");
  EXPECT_EQ(messageLine("tw", &input, {1, 2}, Severity::kWarning, "w"),
            "tw: standard input:1:2: warning: w\n");
  EXPECT_EQ(messageLine("tw", nullptr, {}, Severity::kNote, "n"), "tw: note: n\n");
  EXPECT_EQ(messageLine("tw", nullptr, {}, Severity::kError, "run"), "tw: run\n");
}

}  // namespace
