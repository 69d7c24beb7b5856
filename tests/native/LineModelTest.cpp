#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "conversion/LineModel.h"
#include "conversion/LinkData.h"

namespace {

using namespace std::literals;

class StringWriter final : public TextWriter {
public:
    void Begin() override { ++Begun; }
    void Write(std::string_view bytes) override { Text.append(bytes); }
    int Begun = 0;
    std::string Text;
};

const std::vector<std::string> kKeys = MakeLinkKeys(LinkKeywordList());

// The line model and the rule, step by step: what ConvertText must equal.
std::pair<bool, std::string> ConvertByLines(std::string_view text, const LeadBytes& lead)
{
    std::vector<std::string> lines;
    bool changed = false;
    for (std::string_view view : SplitLines(text)) {
        std::string line(view);
        for (const std::string& key : kKeys) changed |= ConvertLinkLine(key, line, lead);
        lines.push_back(line);
    }
    return {changed, changed ? JoinLinesCrlf(lines) : std::string()};
}

// The numbers of the lines reported changed.
class ChangedLines final : public ConversionObserver {
public:
    void LineChanged(std::uint64_t lineNumber, std::string_view, std::string_view) override { Numbers.push_back(lineNumber); }
    std::vector<std::uint64_t> Numbers;
};

// Every link handed out, as "LINE URL|NEW URL". A URL said to lie in the text
// must, and the new URL is always the URL's own end.
class LinkList final : public LinkObserver {
public:
    explicit LinkList(std::string_view text) : FText(text) {}
    void Link(const TextLink& link) override
    {
        if (link.InText) {
            EXPECT_TRUE(link.Url.data() >= FText.data() && link.Url.data() + link.Url.size() <= FText.data() + FText.size());
        }
        EXPECT_EQ(link.NewUrl.data() + link.NewUrl.size(), link.Url.data() + link.Url.size());
        Links.push_back(std::to_string(link.Line) + " " + std::string(link.Url) + "|" + std::string(link.NewUrl));
    }
    std::vector<std::string> Links;

private:
    std::string_view FText;
};

TEST(SplitLines, LineBreaks)
{
    using Lines = std::vector<std::string_view>;
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\0b\n"s, {"a\0b"sv}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(SplitLines(text), expected) << testing::PrintToString(text);
}

TEST(ConvertText, WritesEveryLineWithCrlfWhenALinkChanged)
{
    StringWriter writer;
    const auto result = ConvertText("<a href=\"x/a.html\">\nplain\rlast", kKeys, LeadBytes::CodePage932(), writer);
    EXPECT_TRUE(result.Changed);
    EXPECT_EQ(result.LinksRewritten, 1u);
    EXPECT_EQ(writer.Begun, 1);
    EXPECT_EQ(writer.Text, "<a href=\"a.html\">\r\nplain\r\nlast\r\n");
}

TEST(ConvertText, LeavesTheWriterAloneWhenNothingChanged)
{
    StringWriter writer;
    const auto result =
        ConvertText("<a href=\"a.html\">\n<img src=\"b.gif\">\nno links", kKeys, LeadBytes::CodePage932(), writer);
    EXPECT_FALSE(result.Changed);
    EXPECT_EQ(writer.Begun, 0);
    EXPECT_TRUE(writer.Text.empty());
}

TEST(ConvertText, UpToThreeLinksALine)
{
    StringWriter writer;
    const auto result = ConvertText(
        R"(<body background="i/bg.gif"><a href="a/1.html"><img src="i/p.gif"><a href="b/2.html">)", kKeys,
        LeadBytes::CodePage932(), writer);
    EXPECT_EQ(result.LinksRewritten, 3u);
    EXPECT_EQ(writer.Text, "<body background=\"bg.gif\"><a href=\"1.html\"><img src=\"p.gif\"><a href=\"b/2.html\">\r\n");
}

TEST(ConvertText, ReportsChangedLinesWithTheirNumbers)
{
    struct Recorder final : ConversionObserver {
        void LineChanged(std::uint64_t n, std::string_view before, std::string_view after) override
        {
            Seen.push_back(std::to_string(n) + ":" + std::string(before) + ">" + std::string(after));
        }
        std::vector<std::string> Seen;
    } recorder;
    StringWriter writer;
    ConvertText("a\r\nHREF=\"x/1\"\n\rb\rHREF=\"y/2\"", kKeys, LeadBytes::CodePage932(), writer, &recorder);
    EXPECT_EQ(recorder.Seen, (std::vector<std::string>{"2:HREF=\"x/1\">HREF=\"1\"", "5:HREF=\"y/2\">HREF=\"2\""}));
}

// Random texts built from the pieces that matter: keywords in both cases,
// quotes, slashes, every kind of line break, double-byte characters (whole and
// cut), NUL. The one-pass conversion must equal the line-by-line model, and
// with a LinkObserver convert the same and hand out exactly the links the
// plain reading finds.
TEST(ConvertText, EqualsTheLineModelOnRandomTexts)
{
    const std::vector<std::string> pieces = {
        "HREF=", "href=", "IMG SRC=", "img src=", "BACKGROUND=", "Background=", "\"", "'", "/", "a", "x.html", " ",
        "\r\n", "\r", "\n", "\n\r", "\x82\xa0", "\x83", "H", "=", "\x81", "\0"s, "\xe0\x40", "<a ", ">"};
    std::mt19937 random(12345);
    for (const LeadBytes& lead : {LeadBytes::CodePage932(), LeadBytes::None()}) {
        for (int round = 0; round < 20000; ++round) {
            std::string text;
            const int count = static_cast<int>(random() % 24);
            for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
            StringWriter writer;
            ChangedLines changedLines;
            const auto result = ConvertText(text, kKeys, lead, writer, &changedLines);
            const auto expected = ConvertByLines(text, lead);
            ASSERT_EQ(result.Changed, expected.first) << testing::PrintToString(text);
            ASSERT_EQ(writer.Text, expected.second) << testing::PrintToString(text);

            StringWriter linksWriter;
            ChangedLines changedWithLinks;
            LinkList links(text), plain(text);
            const auto withLinks = ConvertText(text, kKeys, lead, linksWriter, &changedWithLinks, &links);
            ASSERT_EQ(changedWithLinks.Numbers, changedLines.Numbers) << testing::PrintToString(text);
            ReadLinksPlain(text, kKeys, lead, plain);
            ASSERT_EQ(withLinks.LinksRewritten, result.LinksRewritten) << testing::PrintToString(text);
            ASSERT_EQ(linksWriter.Text, writer.Text) << testing::PrintToString(text);
            ASSERT_EQ(links.Links, plain.Links) << testing::PrintToString(text);
        }
    }
}

// Each link as "LINE URL|NEW URL", its line told afterwards from its offset
// alone, as an observer that counts lines itself does.
class UnnumberedLinks final : public LinkObserver {
public:
    explicit UnnumberedLinks(std::string_view text) : FText(text) {}
    bool NeedsLineNumbers() const override { return false; }
    void Link(const TextLink& link) override
    {
        EXPECT_EQ(link.Line, 0u);
        EXPECT_LT(link.At, FText.size());
        EXPECT_TRUE(FText[link.At] != '\r' && FText[link.At] != '\n');
        const std::uint64_t line = 1 + CountLineBreaks(FText, 0, link.At);
        Links.push_back(std::to_string(line) + " " + std::string(link.Url) + "|" + std::string(link.NewUrl));
    }
    std::vector<std::string> Links;

private:
    std::string_view FText;
};

// Links handed out without their line numbers are numbered from their
// offsets to the lines the plain reading gives; the texts are long enough for
// the vector count (blocks of 16 and 64 bytes, and the rest).
TEST(ConvertText, LinksNumberedFromTheirOffsets)
{
    const std::vector<std::string> pieces = {
        "HREF=\"d/x.gif\"", "img src=\"a/b\"", "BACKGROUND=\"q\"", "\"", "/", "abcdefghijklmnopqrstuvwxyz",
        "\r\n", "\r", "\n", "\n\r", "\r\r\n", "\x82\xa0", "\x83", " ", "="};
    std::mt19937 random(4242);
    for (const LeadBytes& lead : {LeadBytes::CodePage932(), LeadBytes::None()}) {
        for (int round = 0; round < 1500; ++round) {
            // Every other text without a CR, as most LF pages are.
            std::string text;
            const int count = static_cast<int>(random() % 120);
            for (int i = 0; i < count; ++i) {
                const std::string& piece = pieces[random() % pieces.size()];
                if (round % 2 == 0 || piece.find('\r') == std::string::npos) text += piece;
            }
            StringWriter writer, plainWriter;
            UnnumberedLinks links(text);
            LinkList plain(text);
            const auto result = ConvertText(text, kKeys, lead, writer, nullptr, &links);
            const auto expected = ConvertText(text, kKeys, lead, plainWriter);
            ReadLinksPlain(text, kKeys, lead, plain);
            ASSERT_EQ(links.Links, plain.Links) << testing::PrintToString(text);
            ASSERT_EQ(writer.Text, plainWriter.Text) << testing::PrintToString(text);
            ASSERT_EQ(result.LinksRewritten, expected.LinksRewritten) << testing::PrintToString(text);
            // Between any two places that are no break's second byte: the
            // breaks are those SplitLines ends its lines at.
            std::vector<std::size_t> breaks;
            for (const std::string_view line : SplitLines(text)) {
                const auto end = static_cast<std::size_t>(line.data() + line.size() - text.data());
                if (end < text.size()) breaks.push_back(end);
            }
            const auto breaksBefore = [&breaks](std::size_t at) {
                return static_cast<std::size_t>(std::lower_bound(breaks.begin(), breaks.end(), at) - breaks.begin());
            };
            const auto inCrlf = [&text](std::size_t at) {
                return at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n';
            };
            for (std::size_t from = 0; from <= text.size(); from += 1 + random() % 5) {
                if (inCrlf(from)) continue;
                for (std::size_t to = from; to <= text.size(); to += 1 + random() % 13) {
                    if (inCrlf(to)) continue;
                    ASSERT_EQ(CountLineBreaks(text, from, to), breaksBefore(to) - breaksBefore(from))
                        << testing::PrintToString(text) << " " << from << " " << to;
                    if (text.find('\r') == std::string::npos) {
                        ASSERT_EQ(CountLineFeeds(text, from, to), breaksBefore(to) - breaksBefore(from))
                            << testing::PrintToString(text) << " " << from << " " << to;
                    }
                }
            }
        }
    }
}

// Keys the key-end search can't take (one without "="): every line is
// looked at with FindKeyword, and the links are still those of the plain reading.
TEST(ConvertText, HandsOutTheLinksWithAnyKeys)
{
    const std::vector<std::string> keys = {"HREF", "SRC=\"", "X="};
    const std::vector<std::string> pieces = {"href", "SRC=\"", "x=", "\"", "/", "a", "\r\n", "\n", "\r", "\x83", " "};
    std::mt19937 random(777);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        StringWriter writer;
        LinkList links(text), plain(text);
        ConvertText(text, keys, LeadBytes::CodePage932(), writer, nullptr, &links);
        ReadLinksPlain(text, keys, LeadBytes::CodePage932(), plain);
        ASSERT_EQ(links.Links, plain.Links) << testing::PrintToString(text);
    }
}

// The vector filter of the key-end search against the plain search, on texts
// long enough for it, with keys of every kind: letters, a tail of a space and a
// digit, the link keys, and a set with one key too short for the filter.
TEST(KeyEndFinder, FindsWhatThePlainSearchFinds)
{
    const std::vector<std::vector<std::string>> keySets = {
        kKeys, {"A-B=", "X 1="}, {"A-B=", "X 1=", "Q="}, {"HREF=", "SRC=", "ID=", "DATA-SRC=", "ALT="}};
    const std::vector<std::string> pieces = {"href=", "HrEf=", "img src=", "Background=", "a-b=", "A-b=", "x 1=",
                                             "X!1=", "q=", "Q=", "id=", "data-src=", "=", "==", "a", "\r\n",
                                             "\x81=", "\xe0", "\xc8\xc5", "\x83="};
    std::mt19937 random(2468);
    for (const auto& keys : keySets) {
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            const int count = static_cast<int>(random() % 40);
            for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
            const KeyEndFinder finder(text, keys);
            for (std::size_t from = 0; from <= text.size(); ++from)
                ASSERT_EQ(finder.Next(from), finder.NextPlain(from)) << testing::PrintToString(text) << " from " << from;
        }
    }
}

}  // namespace
