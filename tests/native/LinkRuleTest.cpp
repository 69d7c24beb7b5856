/*
 * Pins down how a line of HTML has the URL after a keyword cut to its file name. A table of lines
 * runs through ConvertLinkLine as a parameterized test that checks the returned flag and then the
 * line itself, which is changed in place. Single tests follow for the code page, for the line's
 * buffer, and for CutUrlToFileName and FindKeyword on their own. Keys are given in upper case with
 * their equals sign, while letters in the text may have either case.
 */
#include <gtest/gtest.h>

#include "conversion/LinkRule.h"

namespace {

using namespace std::string_literals;

struct RuleCase {
    const char* name;
    const char* key;
    // A std::string because one row holds NUL bytes, at which a C string would end.
    std::string line;
    std::string expected;  // the line afterwards
    bool changed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in RuleCase's namespace; a
// failure then shows the row's name instead of its raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ConvertLinkLineTest : public testing::TestWithParam<RuleCase> {};

TEST_P(ConvertLinkLineTest, RewritesAsTheRuleSays)
{
    const RuleCase& c = GetParam();
    std::string line = c.line;
    EXPECT_EQ(ConvertLinkLine(c.key, line, LeadBytes::CodePage932()), c.changed);
    EXPECT_EQ(line, c.expected);
}

const std::string kLong(5000, 'x');

// The URL begins one character after the key, whatever that character is, and runs to the next
// double quote. In the first row with single quotes it is therefore a/b.html' title= and the cut
// leaves b.html' title= in its place. Tests are named by index because the rows' names hold
// blanks, which a GoogleTest name may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertLinkLineTest,
    testing::Values(
        RuleCase{"relative path with fragment", "HREF=", R"(<A HREF="../dir/page.html#top">)", R"(<A HREF="page.html#top">)", true},
        RuleCase{"lower case keeps its case", "HREF=", R"(<a href="img/logo.gif">)", R"(<a href="logo.gif">)", true},
        RuleCase{"bare name left alone", "HREF=", R"(<a href="pic.gif">)", R"(<a href="pic.gif">)", false},
        RuleCase{"trailing slash gives empty quotes", "HREF=", R"(<a href="dir/">)", R"(<a href="">)", true},
        RuleCase{"blank before equals", "HREF=", R"(<a href ="a/b.html">)", R"(<a href ="a/b.html">)", false},
        RuleCase{"attribute between IMG and SRC", "IMG SRC=", R"(<img alt="" src="a/b.gif">)", R"(<img alt="" src="a/b.gif">)", false},
        RuleCase{"IMG SRC with one blank", "IMG SRC=", R"(<img src="a/b.gif">)", R"(<img src="b.gif">)", true},
        RuleCase{"only the first link", "HREF=", R"(<a href="a/1.html"><a href="b/2.html">)", R"(<a href="1.html"><a href="b/2.html">)", true},
        RuleCase{"no quote after keyword", "HREF=", "<a href=a/b.html>", "<a href=a/b.html>", false},
        RuleCase{"single quotes run to the next double quote", "HREF=", R"(<a href='a/b.html' title="x">)", R"(<a href='b.html' title="x">)", true},
        RuleCase{"single quotes without a double quote", "HREF=", "<a href='a/b.html'>", "<a href='a/b.html'>", false},
        RuleCase{"query with slash", "HREF=", R"(<a href="x.cgi?p=a/b">)", R"(<a href="b">)", true},
        RuleCase{"long line keeps every byte", "HREF=", kLong + R"(<a href="http://h/p/q.html">)" + kLong, kLong + R"(<a href="q.html">)" + kLong, true},
        RuleCase{"keyword at end of longer name", "HREF=", R"(<a xhref="a/b">)", R"(<a xhref="b">)", true},
        RuleCase{"keyword in plain text", "HREF=", R"(see HREF="x/y" here)", R"(see HREF="y" here)", true},
        RuleCase{"line ends at the equals sign", "HREF=", "<a href=", "<a href=", false},
        RuleCase{"line ends after the opening quote", "HREF=", "<a href=\"", "<a href=\"", false},
        RuleCase{"empty URL", "HREF=", R"(<a href="">)", R"(<a href="">)", false},
        RuleCase{"BACKGROUND", "BACKGROUND=", R"(<body background="img/bg.gif">)", R"(<body background="bg.gif">)", true},
        RuleCase{"no keyword", "HREF=", "plain text", "plain text", false},
        RuleCase{"empty line", "HREF=", "", "", false},
        // Double-byte text (code page 932).
        RuleCase{"Japanese around the link stays whole", "HREF=", "\x93\xfa\x96\x7b<a href=\"\x95\x5c/\x8c\xea.html\">\x8c\xea",
                 "\x93\xfa\x96\x7b<a href=\"\x8c\xea.html\">\x8c\xea", true},
        RuleCase{"keyword inside a double-byte character is no keyword", "HREF=", "\x83HREF=\"a/b\"", "\x83HREF=\"a/b\"", false},
        RuleCase{"a hit inside a character is skipped for the next", "HREF=", "\x83HREF=\"a/b\" HREF=\"c/d\"",
                 "\x83HREF=\"a/b\" HREF=\"d\"", true},
        RuleCase{"trail byte 'h' is not upper-cased into a match", "HREF=", "\x83href=\"a/b\"", "\x83href=\"a/b\"", false},
        RuleCase{"double-byte character after the equals sign stays whole", "HREF=", "HREF=\x82\xa0/x\"", "HREF=\x82\xa0x\"", true},
        RuleCase{"lead byte at the end of the line", "HREF=", "HREF=\x82", "HREF=\x82", false},
        RuleCase{"NUL is an ordinary byte", "HREF=", "a\0b HREF=\"x/y\"\0z"s, "a\0b HREF=\"y\"\0z"s, true}),
    [](const testing::TestParamInfo<RuleCase>& info) { return "case" + std::to_string(info.index); });

TEST(ConvertLinkLine, CodePageDecidesWhatIsACharacter)
{
    // In UTF-8 and single-byte pages every byte starts a character.
    std::string line = "\x83HREF=\"a/b\"";
    // With no lead bytes 0x83 is a character by itself, so the keyword is found at offset 1; the
    // table has the same bytes unchanged under code page 932.
    EXPECT_TRUE(ConvertLinkLine("HREF=", line, LeadBytes::None()));
    EXPECT_EQ(line, "\x83HREF=\"b\"");
}

TEST(ConvertLinkLine, DoesNotAllocateWithoutAMatch)
{
    std::string line(200, 'a');
    line += " href=\"pic.gif\"";
    // Taken after the append, which may itself move the text. The keyword does match here, but
    // pic.gif has no slash to cut at, so the buffer must stay the same one.
    const char* before = line.data();
    const std::size_t capacity = line.capacity();
    EXPECT_FALSE(ConvertLinkLine("HREF=", line, LeadBytes::CodePage932()));
    EXPECT_EQ(line.data(), before);
    EXPECT_EQ(line.capacity(), capacity);
}

// Everything up to the last slash goes, even when that slash is in a query: x.cgi?p=a/b leaves b,
// dir/ leaves nothing, and a URL without a slash comes back whole.
TEST(CutUrlToFileName, Table)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a/b/c.html", "c.html"}, {"c.html", "c.html"}, {"dir/", ""}, {"/", ""}, {"", ""},
        {"http://host/x.cgi?p=a/b", "b"}, {"//x", "x"}, {std::string(3000, 'a') + "/z", "z"},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(CutUrlToFileName(url), expected) << url;
}

// The result is the offset of the keyword's first byte, or npos. Two blanks in the text do not
// match the single one in the key.
TEST(FindKeyword, LettersIgnoreCaseOnlyOnCharacters)
{
    const LeadBytes sjis = LeadBytes::CodePage932();
    EXPECT_EQ(FindKeyword("x HrEf=", "HREF=", sjis), 2u);
    EXPECT_EQ(FindKeyword("img src=", "IMG SRC=", sjis), 0u);
    EXPECT_EQ(FindKeyword("img  src=", "IMG SRC=", sjis), std::string_view::npos);
    // 0x81 0x48 is one character; the 'H' after it is the keyword's.
    EXPECT_EQ(FindKeyword("\x81HHREF=", "HREF=", sjis), 2u);
    // Half-width katakana (0xA1-0xDF) are single bytes.
    EXPECT_EQ(FindKeyword("\xb1HREF=", "HREF=", sjis), 1u);
}

}  // namespace
