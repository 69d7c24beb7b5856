// libFuzzer target: the one-pass conversion must equal the line model, step by
// step, on any bytes, for both kinds of code page, and hand out the links the
// plain reading finds (also when the links' lines are told from their
// offsets afterwards); and the key-end search with its vector filter must find
// exactly what the plain search finds. Build with
// -DHREFMEND_FUZZ=ON and clang; scripts/test runs it for a bounded time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/LineModel.h"
#include "conversion/LinkData.h"

namespace {

class StringWriter final : public TextWriter {
public:
    void Begin() override {}
    void Write(std::string_view bytes) override { Text.append(bytes); }
    std::string Text;
};

// Every link handed out, as line, URL and new URL. A URL said to lie in the
// text must, and the new URL is always the URL's own end.
class LinkList final : public LinkObserver {
public:
    explicit LinkList(std::string_view text) : FText(text) {}
    void Link(const TextLink& link) override
    {
        if (link.InText && (link.Url.data() < FText.data() || link.Url.data() + link.Url.size() > FText.data() + FText.size()))
            std::abort();
        if (link.NewUrl.data() + link.NewUrl.size() != link.Url.data() + link.Url.size()) std::abort();
        Links.push_back(std::to_string(link.Line) + " " + std::string(link.Url) + "|" + std::string(link.NewUrl));
    }
    std::vector<std::string> Links;

private:
    std::string_view FText;
};

// The same, each link's line told afterwards from its offset, as an observer
// that counts lines itself does (the offset never on a line break).
class UnnumberedLinks final : public LinkObserver {
public:
    explicit UnnumberedLinks(std::string_view text) : FText(text) {}
    bool NeedsLineNumbers() const override { return false; }
    void Link(const TextLink& link) override
    {
        if (link.Line != 0 || link.At >= FText.size() || FText[link.At] == '\r' || FText[link.At] == '\n') std::abort();
        const std::size_t line = 1 + CountLineBreaks(FText, 0, link.At);
        Links.push_back(std::to_string(line) + " " + std::string(link.Url) + "|" + std::string(link.NewUrl));
    }
    std::vector<std::string> Links;

private:
    std::string_view FText;
};

const std::vector<std::string>& Keys()
{
    static const std::vector<std::string> keys = MakeLinkKeys(LinkKeywordList());
    return keys;
}

void Check(std::string_view text, const LeadBytes& lead)
{
    std::vector<std::string> lines;
    bool changed = false;
    for (std::string_view view : SplitLines(text)) {
        std::string line(view);
        for (const std::string& key : Keys()) changed |= ConvertLinkLine(key, line, lead);
        lines.push_back(line);
    }
    StringWriter writer;
    const TextConversionResult result = ConvertText(text, Keys(), lead, writer);
    if (result.Changed != changed) std::abort();
    if (changed && writer.Text != JoinLinesCrlf(lines)) std::abort();
    if (!changed && !writer.Text.empty()) std::abort();

    // With the links handed out in the same pass: the same conversion, and
    // exactly the links the plain reading finds.
    StringWriter linksWriter;
    LinkList links(text), plain(text);
    const TextConversionResult withLinks = ConvertText(text, Keys(), lead, linksWriter, nullptr, &links);
    ReadLinksPlain(text, Keys(), lead, plain);
    if (withLinks.Changed != result.Changed || withLinks.LinksRewritten != result.LinksRewritten) std::abort();
    if (linksWriter.Text != writer.Text || links.Links != plain.Links) std::abort();

    // With the lines told from the links' offsets: the same links.
    StringWriter unnumberedWriter;
    UnnumberedLinks unnumbered(text);
    ConvertText(text, Keys(), lead, unnumberedWriter, nullptr, &unnumbered);
    if (unnumberedWriter.Text != writer.Text || unnumbered.Links != plain.Links) std::abort();
}

// Keys whose tails the filter compares without folding (space, digit,
// punctuation), beside letters, and one too short for the filter at all.
const std::vector<std::string>& OtherKeys()
{
    static const std::vector<std::string> keys = {"A-B=", "X 1=", "Q=", "DATA-SRC="};
    return keys;
}

void CheckKeyEnds(std::string_view text, const std::vector<std::string>& keys)
{
    const KeyEndFinder finder(text, keys);
    for (std::size_t from = 0;;) {
        const std::size_t fast = finder.Next(from);
        if (fast != finder.NextPlain(from)) std::abort();
        if (fast == std::string_view::npos) break;
        from = fast + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, LeadBytes::CodePage932());
    Check(text, LeadBytes::None());
    CheckKeyEnds(text, Keys());
    CheckKeyEnds(text, OtherKeys());
    const std::vector<std::string> filtered(OtherKeys().begin(), OtherKeys().begin() + 2);
    CheckKeyEnds(text, filtered);
    return 0;
}
