// The file list's texts: extension filter, size and date.
#include <gtest/gtest.h>

#include "conversion/LinkData.h"
#include "shell/FileTexts.h"
#include "vcl/StringList.h"

namespace {

// Members in order: the thousands separator of a size, the separator of date parts, the separator
// of time parts.
const TLocaleSeparators kSeparators{",", "/", ":"};

// Sizes round to the nearest KB, a half going up: 1535 gives 1 and 1536 gives 2. The number is
// padded on the left to eight characters before "KB". The largest DWORD must round up to
// 4,194,304, so adding the half in 32 bits would wrap round to 0.
TEST(SizeTextTest, KilobytesRoundedHalfUpAndPadded)
{
    const struct {
        DWORD Size;
        const char* Text;
    } cases[] = {
        {0, "       0KB"},       {511, "       0KB"},      {512, "       1KB"},
        {1535, "       1KB"},    {1536, "       2KB"},     {2560, "       3KB"},
        {1048576, "   1,024KB"}, {0xFFFFFFFF, "4,194,304KB"},  // longer than 8: not cut
    };
    for (const auto& c : cases) EXPECT_EQ(SizeText(c.Size, kSeparators), c.Text) << c.Size;
    EXPECT_EQ(SizeText(1048576, {".", "/", ":"}), "   1.024KB");
}

FILETIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    // The third member is the day of the week, which SystemTimeToFileTime ignores, so 0 does for
    // any date.
    SYSTEMTIME time{year, month, 0, day, hour, minute, second, 0};
    FILETIME result{};
    SystemTimeToFileTime(&time, &result);
    return result;
}

TEST(DateTextTest, LocalTimeWithTheLocalesSeparatorsSecondsDropped)
{
    // The tests run with TZ=UTC: local time is UTC.
    EXPECT_EQ(DateText(Utc(2001, 3, 4, 5, 6, 59), kSeparators), "01/03/04 05:06");
    // Rounding the 58 seconds up instead of dropping them would carry this time into 2000.
    EXPECT_EQ(DateText(Utc(1999, 12, 31, 23, 59, 58), kSeparators), "99/12/31 23:59");
    EXPECT_EQ(DateText(Utc(2001, 3, 4, 5, 6, 59), {",", "-", "."}), "01-03-04 05.06");
    // Outside what a DOS date holds, the calendar still gives the date.
    EXPECT_EQ(DateText(Utc(1970, 1, 2, 3, 4, 5), kSeparators), "70/01/02 03:04");
    // Only the last two digits of the year are shown, so 2110 reads as 10.
    EXPECT_EQ(DateText(Utc(2110, 6, 7, 8, 9, 10), kSeparators), "10/06/07 08:09");
    // A FILETIME with its top bit set has no calendar date; the text is then empty.
    EXPECT_EQ(DateText(FILETIME{0xFFFFFFFF, 0xFFFFFFFF}, kSeparators), "");
}

TEST(ExtensionTest, LastDotNotFollowedBySeparatorCountingWholeCharacters)
{
    const struct {
        const char* Name;
        // A byte offset, not a character count: the dot after one double-byte character is at 2.
        // npos means no extension.
        std::size_t Start;
    } cases[] = {
        {"index.html", 5},
        {"c.html.bak", 6},
        {"readme", std::string::npos},
        {"C:\\a.b\\file", std::string::npos},
        {"a.b:stream", std::string::npos},
        {"表.html", 2},              // 表 is 95 5C: its second byte is no "\"
        {"a.b\\表", std::string::npos},
        {"ソ.", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtensionStart(c.Name), c.Start) << c.Name;
    EXPECT_EQ(LastPartStart("C:\\dir\\表.html"), 7u);
    EXPECT_EQ(LastPartStart("表"), 0u);  // no separator, though its second byte is 5C
    // The colon counts as a separator too, so the last part starts at the end of the text and is
    // empty.
    EXPECT_EQ(LastPartStart("C:"), 2u);
}

TEST(MaskTest, ExtensionsCompareUpperCasedFoldersAlwaysPass)
{
    TStringList mask;
    for (const char* entry : kPageExtensions) mask.Add(entry);
    const struct {
        const char* Name;
        bool Listed;
    } cases[] = {
        {"C:\\x\\INDEX.HTML", true}, {"a.Htm", true},  {"b.shtml", true}, {"c.html.bak", false},
        {"readme", false},           {"d.txt", false}, {"html", false},   {"表示.html", true},
        {"予定表", false},           {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PassesMask(mask, false, c.Name), c.Listed) << c.Name;
    // The second argument marks a folder, which passes although its name has no extension.
    EXPECT_TRUE(PassesMask(mask, true, "folder"));
    // An empty mask filters nothing.
    EXPECT_TRUE(PassesMask(TStringList(), false, "anything.bin"));

    // Entries are compared as whole extensions, dot included: neither a wildcard nor a bare "html"
    // equals ".html".
    TStringList wildcard;
    wildcard.Add("*.html");
    wildcard.Add("html");
    EXPECT_FALSE(PassesMask(wildcard, false, "a.html"));
}

}  // namespace
