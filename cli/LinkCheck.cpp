#include "cli/LinkCheck.h"

#include <algorithm>
#include <charconv>

#include "cli/FolderNames.h"
#include "cli/LinkRead.h"

namespace {

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string Folded(std::string_view text)
{
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    return folded;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" becomes the byte it stands for; a "%" not followed by two hex digits stays.
std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7F) return false;
    return true;
}

// A URL's text as UTF-8, the form names are compared in. As browsers do, the
// characters the page holds are read in its code page and percent-encoded
// bytes are UTF-8; bytes that are no UTF-8 are taken in the page's code page
// too, as servers on Windows take them (old pages encode Shift_JIS so).
std::string Utf8Of(std::string_view text, bool codePage932)
{
    std::string decoded = PercentDecoded(PageNameToUtf8(text, codePage932));
    if (IsUtf8(decoded)) return decoded;
    return PageNameToUtf8(PercentDecoded(text), codePage932);
}

// The URL without its query and fragment.
std::string_view WithoutQuery(std::string_view url)
{
    return url.substr(0, std::min(url.find('?'), url.find('#')));
}

// A scheme the rule's cut leaves a file name of ("http://host/dir/page.html"
// becomes "page.html"); any other ("mailto:", "javascript:", "data:") names no
// file. A single letter before ":" is a drive.
bool HasOtherScheme(std::string_view url)
{
    std::size_t i = 0;
    while (i < url.size() &&
           ((url[i] >= 'A' && url[i] <= 'Z') || (url[i] >= 'a' && url[i] <= 'z') ||
            (i > 0 && ((url[i] >= '0' && url[i] <= '9') || url[i] == '+' || url[i] == '-' || url[i] == '.'))))
        ++i;
    if (i < 2 || i >= url.size() || url[i] != ':') return false;
    const std::string scheme = Folded(url.substr(0, i));
    return scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "file";
}

// "." and ".." resolved without asking the file system, so that "img/a.gif"
// and "./img/a.gif" are one path and "../img/a.gif" another.
std::string ResolvedPath(std::string_view path)
{
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string_view part = path.substr(start, i - start);
        start = i + 1;
        if (part == ".") continue;
        if (part == ".." && !kept.empty() && kept.back() != ".." && !kept.back().empty()) {
            kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string resolved;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) resolved += '/';
        resolved += kept[i];
    }
    return resolved;
}

}  // namespace

TLinkTarget TargetOfLink(std::string_view url, std::string_view newUrl, bool codePage932, std::string& scratch)
{
    TLinkTarget target;
    if (url.empty() || url[0] == '#' || url[0] == '?' || HasOtherScheme(url)) return target;
    const std::string_view name = WithoutQuery(newUrl);
    if (name.empty()) {
        target.Kind = TLinkTarget::TKind::Emptied;
        return target;
    }
    target.Kind = TLinkTarget::TKind::File;
    // Most names are plain ASCII and are their own UTF-8.
    if (IsAscii(name) && name.find('%') == std::string_view::npos) {
        target.Name = name;
    } else {
        scratch = Utf8Of(name, codePage932);
        target.Name = scratch;
    }
    return target;
}

std::string PathOfLink(std::string_view url, bool codePage932)
{
    return ResolvedPath(Utf8Of(WithoutQuery(url), codePage932));
}

bool MatchesNamePattern(std::string_view pattern, std::string_view name)
{
    // Greedy match with one point to go back to: the last "*".
    std::size_t p = 0, n = 0, star = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

TLinkChecker::TLinkChecker(const std::vector<std::string>& keys, const LeadBytes& lead, bool codePage932,
                           const std::vector<std::string>& ignored)
    : FKeys(keys), FLead(lead), FCodePage932(codePage932)
{
    for (const std::string& pattern : ignored) FIgnored.push_back(ShownToUtf8(pattern));
}

const TLinkChecker::TListing& TLinkChecker::ListingOf(const TFilePath& folder)
{
    const auto [place, added] = FFolders.try_emplace(FolderKey(folder));
    TListing& listing = place->second;
    if (!added) return listing;
    int error = 0;
    if (!ReadFolderNames(folder, listing.Names, error)) {
        if (FolderFailed) FolderFailed(folder, error);
        return listing;
    }
    listing.Read = true;
    std::sort(listing.Names.begin(), listing.Names.end());
    for (const std::string& name : listing.Names) listing.Folded.emplace_back(Folded(name), name);
    std::sort(listing.Folded.begin(), listing.Folded.end());
    return listing;
}

bool TLinkChecker::Ignored(std::string_view name) const
{
    return std::any_of(FIgnored.begin(), FIgnored.end(),
                       [name](const std::string& pattern) { return MatchesNamePattern(pattern, name); });
}

void TLinkChecker::Report(TPageFindings& page, std::uint64_t line, std::initializer_list<std::string_view> parts)
{
    char number[24];
    const auto [end, error] = std::to_chars(number, number + sizeof number, line);
    (void)error;  // 24 digits hold any 64-bit number
    page.Text += page.Path;
    page.Text += ':';
    page.Text.append(number, end);
    page.Text += ": ";
    for (const std::string_view part : parts) page.Text += part;
    page.Text += '\n';
    ++FFindingCount;
}

void TLinkChecker::CheckPage(const TFilePath& page, std::string_view text)
{
    const TListing& listing = ListingOf(FolderOfPage(page));
    if (!listing.Read) return;
    TPageFindings found{.Path = page.Shown(), .Text = {}};
    FFirstOfName.clear();
    FNameArena.clear();
    std::string scratch, folded;
    // URLs and names are shown as the system shows text, whatever the page's code page.
    const auto shownUrl = [this](std::string_view url) { return Utf8ToShown(PageNameToUtf8(url, FCodePage932)); };
    ForEachPageLink(text, FKeys, FLead, [&](const TPageLink& link) {
        TLinkTarget target = TargetOfLink(link.Url, link.NewUrl, FCodePage932, scratch);
        if (target.Kind == TLinkTarget::TKind::NotLookedUp) return;
        if (target.Kind == TLinkTarget::TKind::Emptied) {
            Report(found, link.Line, {shownUrl(link.Url), " becomes an empty link"});
            return;
        }
        if (Ignored(target.Name)) return;
        if (target.Name.data() == scratch.data()) target.Name = FNameArena.emplace_back(scratch);
        const auto [first, added] = FFirstOfName.try_emplace(target.Name, TFirst{.Url = link.Url, .Line = link.Line});
        if (!added && first->second.Url != link.Url) {
            TFirst& other = first->second;
            if (other.Path.empty()) other.Path = PathOfLink(other.Url, FCodePage932);
            if (other.Path != PathOfLink(link.Url, FCodePage932))
                Report(found, link.Line,
                       {Utf8ToShown(target.Name), " also stands for ", shownUrl(other.Url), " (line ",
                        std::to_string(other.Line), ")"});
        }
        if (std::binary_search(listing.Names.begin(), listing.Names.end(), target.Name, std::less<>())) return;
        folded.assign(target.Name);
        std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
        const auto similar = std::lower_bound(
            listing.Folded.begin(), listing.Folded.end(), folded,
            [](const std::pair<std::string, std::string>& entry, const std::string& key) { return entry.first < key; });
        if (similar != listing.Folded.end() && similar->first == folded)
            Report(found, link.Line,
                   {Utf8ToShown(target.Name), " differs in letter case from ", Utf8ToShown(similar->second)});
        else
            Report(found, link.Line, {"missing ", Utf8ToShown(target.Name)});
    });
    if (!found.Text.empty()) FPages.push_back(std::move(found));
}

std::string TLinkChecker::FindingsText() const
{
    std::vector<const TPageFindings*> sorted;
    for (const TPageFindings& page : FPages) sorted.push_back(&page);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TPageFindings* a, const TPageFindings* b) { return a->Path < b->Path; });
    std::string text;
    for (const TPageFindings* page : sorted) text += page->Text;
    return text;
}
