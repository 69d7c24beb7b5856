// libFuzzer target: the link check (--check) on any page, in either code page.
// The page's links are read as the conversion reads them and looked up in a
// folder of a few names. The findings must be whole lines that name the page
// and a line the page has, as many as counted; and the same page checked right
// after, its URLs now known from the page before, must be reported exactly as
// the first time. The cuts, decodings and path resolutions behind it must not
// fault on any bytes. Build with -DHREFMEND_FUZZ=ON and clang; scripts/test
// runs it for a bounded time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LinkCheck.h"
#include "cli/LinkRead.h"
#include "conversion/LineModel.h"
#include "conversion/LinkData.h"

namespace {

class NoWriter final : public TextWriter {
public:
    void Begin() override {}
    void Write(std::string_view) override {}
};

const std::vector<std::string>& Keys()
{
    static const std::vector<std::string> keys = MakeLinkKeys(LinkKeywordList());
    return keys;
}

// A folder's names in UTF-8: plain, in another letter case, double-byte.
TLinkChecker::TListing Folder()
{
    TLinkChecker::TListing listing;
    listing.Read = true;
    listing.Names = TFolderListing({"a.gif", "Logo.GIF", "page.html", "\xe6\x97\xa5\xe6\x9c\xac.html", "x y.html", "dir"});
    return listing;
}

// The findings of one page, with the page's path cut off each line; aborts
// on a line that is not "PATH:LINE: message" with a line the page has.
std::vector<std::string> FindingsOf(const std::string& text, const std::string& path, std::size_t lines)
{
    std::vector<std::string> findings;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) std::abort();  // every finding ends its line
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (line.substr(0, path.size() + 1) != path + ":") std::abort();
        const std::string_view rest = line.substr(path.size() + 1);
        std::size_t digits = 0;
        std::size_t number = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 12)
            number = number * 10 + static_cast<std::size_t>(rest[digits++] - '0');
        if (digits == 0 || number == 0 || number > lines) std::abort();
        if (rest.substr(digits, 2) != ": " || rest.size() == digits + 2) std::abort();
        // Control characters are shown percent-encoded.
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
        findings.emplace_back(rest);
    }
    return findings;
}

void Check(std::string_view text, bool codePage932)
{
    const LeadBytes lead = codePage932 ? LeadBytes::CodePage932() : LeadBytes::None();
    TPageLinks links;
    NoWriter writer;
    ConvertText(text, Keys(), lead, writer, nullptr, &links);

    const TLinkChecker::TListing folder = Folder();
    TLinkChecker checker(codePage932, {"*.js"});
    checker.CheckLinks("site/p.html", folder, links, 0);
    const std::string first = checker.FindingsText();
    const std::size_t firstCount = checker.FindingCount();
    checker.CheckLinks("site/q.html", folder, links, 1);
    const std::string both = checker.FindingsText();

    std::size_t lines = 1 + CountLineBreaks(text, 0, text.size());
    const std::vector<std::string> onP = FindingsOf(first, "site/p.html", lines);
    if (onP.size() != firstCount) std::abort();
    // The second page's findings follow the first's in path order.
    if (both.substr(0, first.size()) != first) std::abort();
    if (FindingsOf(both.substr(first.size()), "site/q.html", lines) != onP) std::abort();
    if (checker.FindingCount() != 2 * firstCount) std::abort();

    // The cuts themselves, on the raw bytes as a URL.
    std::string scratch, path;
    const TLinkTarget target = TargetOfLink(text, text, codePage932, scratch);
    if (target.Kind == TLinkTarget::TKind::File && target.Name.empty()) std::abort();
    // The name's end and whether it is plain ASCII, byte by byte, against
    // the search eight bytes at a time: a plain name is the URL's own bytes.
    std::size_t end = 0;
    bool plain = true;
    for (; end < text.size() && text[end] != '?' && text[end] != '#'; ++end)
        plain &= static_cast<unsigned char>(text[end]) < 0x80 && text[end] != '%';
    if (target.Kind == TLinkTarget::TKind::Emptied && end != 0) std::abort();
    if (target.Kind == TLinkTarget::TKind::File &&
        (plain ? target.Name.data() != text.data() || target.Name.size() != end : target.Name.data() != scratch.data()))
        std::abort();
    PathOfLink(text, codePage932, path);
    (void)MatchesNamePattern(text.substr(0, 16), text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, true);
    Check(text, false);
    return 0;
}
