// The browser's INI parser against Debian's libinih (linked statically here): every input in the
// table must give the same handler calls, in order, and the same return value from both.
#include "media/web/ini_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini_calls.h"

namespace {

using namespace std::string_literals;

// Each entry pairs a label, which SCOPED_TRACE shows on failure, with the raw input. The input is
// a std::string rather than a C string so that embedded NULs survive; the "a NUL inside a line"
// case builds its text with the s literal for this reason.
struct Case {
    const char* what;
    std::string text;
};

// Builds the long runs used near the line-length limits. For example, "a = " followed by 195 'x'
// makes the 199-byte line named in its case, and its newline comes after that.
std::string repeated(char c, size_t n) { return std::string(n, c); }

// Each entry goes through both parsers unchanged. The groups probe BOM handling, comment rules,
// continuation lines, line ends, error ordering and long lines that fall just inside or just past
// the cut.
const std::vector<Case> kCases = {
    {"empty input", ""},
    {"one blank line", "\n"},
    {"sections and pairs", "[sound]\nmusic_volume = 7\neffects_volume=10\n[keys]\ndash = X\n"},
    {"pairs before any section", "a = 1\n[s]\nb = 2\n"},
    {"name: value as configparser writes it", "[s]\na: 1\nb :2\nc = d: e\nf: g = h\n"},
    {"UTF-8 BOM before the first line", "\xEF\xBB\xBF[s]\na = 1\n"},
    {"UTF-8 BOM before a pair",
     "\xEF\xBB\xBF"
     "a = 1\n"},
    {"UTF-8 BOM then indentation", "\xEF\xBB\xBF  a = 1\n  b\n"},
    {"UTF-8 BOM on the second line",
     "[s]\n\xEF\xBB\xBF"
     "a = 1\n"},
    {"a cut BOM",
     "\xEF\xBB"
     "a = 1\n"},
    {"comments at the start of lines", "; one\n# two\n  ; three\n\t# four\n[s]\n;a = 1\n"},
    {"inline comments after whitespace", "a = 1 ; one\nb = 2\t; two\nc = 3;three\nd=;four\n"},
    {"a '#' is not an inline comment", "a = 1 # one\nb = #2\n"},
    {"inline comment in a section line", "[s] ; note\n[t ; u]\n[v;w]\n"},
    {"inline comment in a name", "a ;b = 1\nc;d = 2\n"},
    {"whitespace around names and values", "  a   =   1  \n\tb\t=\t2\t\n c = \v3\f\n"},
    {"empty values and empty names", "a =\nb = \n= 3\n : 4\n=\n"},
    {"lines without '=' or ':'", "[s]\na = 1\nno value here\nb = 2\nanother\n"},
    {"a missing ']'", "[s\na = 1\n[t]\nb = 2\n"},
    {"unusual section lines", "[]\na = 1\n[ spaced ]\nb = 2\n[x]]\nc = 3\n[y] tail\nd = 4\n"},
    {"a '[' after an indented pair", "a = 1\n  [s]\n"},
    {"duplicate keys and sections", "[s]\na = 1\na = 2\n[t]\na = 3\n[s]\na = 4\nA = 5\n"},
    {"values continued on indented lines",
     "[s]\na = 1\n  two\n\tthree ; comment\n    ; only a comment\n\n  after a blank\nb = 2\n"},
    {"an indented line before any name", "  a\n[s]\n  b\n"},
    {"an indented line after a section", "[s]\n  a = 1\n"},
    {"CR LF line ends", "[s]\r\na = 1\r\nb = 2 ; c\r\n\r\n  more\r\n"},
    {"a lone CR inside a line", "a = 1\rb = 2\n[s\r]\n"},
    {"no newline at the end", "[s]\na = 1"},
    {"handler refusals give their line", "a = 1\nrefused = 2\nb = 3\nrefused_too = 4\n"},
    {"a refused continuation", "refuse = 1\n  two\n"},
    {"the first of several errors", "a = 1\nbad\nrefused = 2\n[open\n"},
    {"a refusal after a bad line", "bad\nrefused = 1\n"},
    {"bytes that are not ASCII whitespace",
     "a\xC2\xA0= 1\xA0\n\x85"
     "b = 2\n"},
    {"a NUL inside a line", "a = 1\0tail\nb\0 = 2\n"s},
    {"a line just fitting the buffer", "a = " + repeated('x', 194) + "\nb = 1\n"},
    {"a line of 199 bytes and its newline", "a = " + repeated('x', 195) + "\nb = 1\n"},
    {"a line one byte over", "a = " + repeated('x', 196) + "\nb = 1\n"},
    {"a very long value", "a = " + repeated('v', 450) + "\nb = 1\n"},
    {"a '=' beyond the buffer", repeated('n', 230) + " = 1\n"},
    {"a long line ending in a pair", repeated('c', 190) + "\n" + repeated('x', 196) + "z = 1\n"},
    {"a long section name", "[" + repeated('s', 70) + "]\na = 1\n"},
    {"a section name at the cut",
     "[" + repeated('s', 49) + "]\na = 1\n[" + repeated('t', 50) + "]\nb = 2\n"},
    {"a long name continued",
     repeated('n', 60) + " = 1\n  more\n" + repeated('m', 49) + " = 2\n  more\n"},
};

// The same table is run through both parsers. Each run is compared on the return value first, then
// on the number of handler calls, and then call by call.
TEST(IniParser, GivesLibinihsCallsAndResult) {
    size_t calls = 0, errors = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Both runs use runIniParser with the same text, so the only difference between them is
        // the parse function passed in.
        const IniRun expected = runIniParser(ini_parse_stream, c.text);
        const IniRun got = runIniParser(parseIniStream, c.text);
        EXPECT_EQ(got.result, expected.result);
        // This is an ASSERT, so a count mismatch ends the whole test here. That keeps the loop
        // below from indexing past the shorter vector, but it also means the remaining cases go
        // unchecked.
        ASSERT_EQ(got.calls.size(), expected.calls.size());
        for (size_t i = 0; i < got.calls.size(); ++i) {
            EXPECT_EQ(got.calls[i].section, expected.calls[i].section) << "call " << i;
            EXPECT_EQ(got.calls[i].name, expected.calls[i].name) << "call " << i;
            EXPECT_EQ(got.calls[i].value, expected.calls[i].value) << "call " << i;
        }
        // The totals count libinih's expected runs only. They measure what the table exercises,
        // whatever the parser under test does.
        calls += expected.calls.size();
        errors += expected.result != 0;
    }
    // The table reaches libinih's pairs and its errors, not only empty runs.
    EXPECT_GT(calls, kCases.size());
    EXPECT_GT(errors, 5u);
}

}  // namespace
