#include "cli/LinkCheck.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "cli/FolderNames.h"

namespace {

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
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

// ASCII without percent-encoding: a name as it is.
bool IsPlainAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7F || c == '%') return false;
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
    std::size_t end = 0;
    while (end < url.size() && url[end] != '?' && url[end] != '#') ++end;
    return url.substr(0, end);
}

// A scheme the rule's cut leaves a file name of ("http://host/dir/page.html"
// becomes "page.html"); any other ("mailto:", "javascript:", "data:") names no
// file. A single letter before ":" is a drive.
bool HasOtherScheme(std::string_view url)
{
    // A scheme is a letter, then letters, digits, "+", "-" and ".": a table
    // tells, as most URLs are looked at up to their first "/" or to their end.
    static constexpr std::array<std::uint8_t, 256> kSchemeBytes = [] {
        std::array<std::uint8_t, 256> bytes{};
        for (int c = 'a'; c <= 'z'; ++c) bytes[c] = bytes[c - 'a' + 'A'] = 1;
        for (int c = '0'; c <= '9'; ++c) bytes[c] = 2;
        bytes['+'] = bytes['-'] = bytes['.'] = 2;
        return bytes;
    }();
    if (url.empty() || kSchemeBytes[static_cast<unsigned char>(url[0])] != 1) return false;
    // Most names that start with a letter hold no ":" at all (a page's bare
    // names among them), and a search for it is quicker than the walk.
    if (std::memchr(url.data(), ':', url.size()) == nullptr) return false;
    std::size_t i = 1;
    while (i < url.size() && kSchemeBytes[static_cast<unsigned char>(url[i])] != 0) ++i;
    if (i < 2 || i >= url.size() || url[i] != ':') return false;
    const std::string_view scheme = url.substr(0, i);
    return !EqualFolded(scheme, "http") && !EqualFolded(scheme, "https") && !EqualFolded(scheme, "ftp") &&
           !EqualFolded(scheme, "file");
}

// Eight bytes of text in one word, searched all at once.
constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;

// Whether a byte of `word` is `c`: that byte alone is zero after the XOR.
bool WordHolds(std::uint64_t word, unsigned char c)
{
    const std::uint64_t x = word ^ (kOnes * c);
    return ((x - kOnes) & ~x & kHigh) != 0;
}

// Where a name ends (its query or fragment, or its end), and whether it is
// plain ASCII without percent-encoding, its own UTF-8 as it is. Eight bytes
// at a time while none of them is "?", "#", "%" or above 0x7F.
std::size_t NameEnd(std::string_view url, bool& plain)
{
    const auto clean = [](std::uint64_t word) {
        return (word & kHigh) == 0 && !WordHolds(word, '?') && !WordHolds(word, '#') && !WordHolds(word, '%');
    };
    plain = true;
    std::size_t end = 0;
    std::uint64_t word;
    for (; end + 8 <= url.size(); end += 8) {
        std::memcpy(&word, url.data() + end, 8);
        if (!clean(word)) break;
    }
    // When every whole word was clean, the bytes left are read as the last
    // eight of the name, over bytes seen clean already: most names end so,
    // with no walk byte by byte.
    if (end + 8 > url.size() && end < url.size() && url.size() >= 8) {
        std::memcpy(&word, url.data() + url.size() - 8, 8);
        if (clean(word)) return url.size();
    }
    for (; end < url.size() && url[end] != '?' && url[end] != '#'; ++end)
        plain &= static_cast<unsigned char>(url[end]) < 0x80 && url[end] != '%';
    return end;
}

// "." and ".." resolved without asking the file system, so that "img/a.gif"
// and "./img/a.gif" are one path and "../img/a.gif" another. Into `resolved`,
// whose room is used again from link to link.
void ResolvePath(std::string_view path, std::string& resolved)
{
    resolved.clear();
    std::size_t kept = 0;  // parts in `resolved`, joined by "/"
    const auto lastKept = [&resolved]() {
        const std::size_t slash = resolved.rfind('/');
        return std::string_view(resolved).substr(slash == std::string::npos ? 0 : slash + 1);
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string_view part = path.substr(start, i - start);
        start = i + 1;
        if (part == ".") continue;
        if (part == ".." && kept > 0 && lastKept() != ".." && !lastKept().empty()) {
            const std::size_t slash = resolved.rfind('/');
            resolved.resize(slash == std::string::npos ? 0 : slash);
            --kept;
            continue;
        }
        if (kept++ > 0) resolved += '/';
        resolved += part;
    }
}

// Where the first control character (below 0x20, or DEL) of `text` lies at
// or after `from`, or its size. Eight bytes at a time while none is one: a
// byte below 0x20 borrows in `word - 0x20...` with its high bit clear; a word
// with one is looked at byte by byte.
std::size_t FirstControl(std::string_view text, std::size_t from)
{
    std::size_t at = from;
    for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
        std::memcpy(&word, text.data() + at, 8);
        if (((word - kOnes * 0x20) & ~word & kHigh) != 0 || WordHolds(word, 0x7F)) break;
    }
    for (; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) return at;
    }
    return at;
}

// `part` added to `text` with each control character percent-encoded. A
// page's names may hold them (a "%0A" decoded, an escape sequence typed into
// a URL): so shown, each finding stays one line, and nothing a page holds
// reaches a terminal as a control. No byte of a double-byte character in
// code page 932 or UTF-8 is one.
void AppendWithoutControls(std::string& text, std::string_view part)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t from = 0;;) {
        const std::size_t control = FirstControl(part, from);
        text.append(part.data() + from, control - from);
        if (control == part.size()) return;
        const auto byte = static_cast<unsigned char>(part[control]);
        const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 15]};
        text.append(encoded, 3);
        from = control + 1;
    }
}

}  // namespace

TLinkTarget TargetOfLink(std::string_view url, std::string_view newUrl, bool codePage932, std::string& scratch)
{
    TLinkTarget target;
    if (url.empty() || url[0] == '#' || url[0] == '?' || HasOtherScheme(url)) return target;
    // The name ends at the query or fragment; most names are plain ASCII and
    // are their own UTF-8. Both are seen in one pass.
    bool plain = true;
    const std::string_view name = newUrl.substr(0, NameEnd(newUrl, plain));
    if (name.empty()) {
        target.Kind = TLinkTarget::TKind::Emptied;
        return target;
    }
    target.Kind = TLinkTarget::TKind::File;
    if (plain) {
        target.Name = name;
    } else {
        scratch = Utf8Of(name, codePage932);
        target.Name = scratch;
    }
    return target;
}

void PathOfLink(std::string_view url, bool codePage932, std::string& path)
{
    const std::string_view raw = WithoutQuery(url);
    if (IsPlainAscii(raw))
        ResolvePath(raw, path);
    else
        ResolvePath(Utf8Of(raw, codePage932), path);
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

TLinkChecker::TLinkChecker(bool codePage932, const std::vector<std::string>& ignored) : FCodePage932(codePage932)
{
    for (const std::string& pattern : ignored) FIgnored.push_back(ShownToUtf8(pattern));
}

TLinkChecker::TListing& TLinkChecker::ListingOf(const TFilePath& folder)
{
    // Held while the folder is read: a page of it checked on another thread
    // meanwhile waits for its names, not a listing that isn't there yet.
    const std::lock_guard lock(FFoldersLock);
    const auto [place, added] = FFolders.try_emplace(FolderKey(folder));
    TListing& listing = place->second;
    if (!added) return listing;
    std::vector<std::string> names;
    if (!ReadFolderNames(folder, names, listing.Error)) return listing;
    listing.Read = true;
    listing.Names = TFolderListing(std::move(names));
    return listing;
}

bool TLinkChecker::Ignored(std::string_view name) const
{
    return !FIgnored.empty() && std::any_of(FIgnored.begin(), FIgnored.end(),
                       [name](const std::string& pattern) { return MatchesNamePattern(pattern, name); });
}

void TLinkChecker::ForgetFolder()
{
    FKnown.Clear();
    FNames.Clear();
    FKept.Clear();
    FKnownMessages.clear();
}

void TLinkChecker::Report(std::string& text, TMessages& messages, std::initializer_list<std::string_view> parts)
{
    // Kept, not yet written: the URL's findings are written from here at
    // each line that links it, the first one too.
    for (const std::string_view part : parts) AppendWithoutControls(text, part);
    text += '\n';
    messages.Length = text.size() - messages.Start;
    ++messages.Count;
}

void TLinkChecker::Write(std::uint64_t line, const TKnownUrl& known)
{
    const std::size_t count = known.OnPage.Count + known.Folder.Count;
    if (count == 0) return;
    // "PATH:LINE: " is made once, in FHead after the page's path, and put
    // before each message; the messages lie in their strings ended by their
    // line feeds, so that a URL with one message (the most) is two copies.
    // Links that share a line (a fifth of them, on the benchmark's pages) share its head.
    if (line != FHeadLine) {
        char* const number = FHead.data() + FPrefixSize;
        char* const end = std::to_chars(number, number + 20, line).ptr;
        end[0] = ':';
        end[1] = ' ';
        FHeadSize = static_cast<std::size_t>(end + 2 - FHead.data());
        FHeadLine = line;
    }
    const std::size_t headSize = FHeadSize;
    const std::string_view onPage = std::string_view(FPageMessages).substr(known.OnPage.Start, known.OnPage.Length);
    const std::string_view folder =
        std::string_view(FKnownMessages).substr(known.Folder.Start, known.Folder.Length);
    char* const start = FFindings.Reserve(count * headSize + onPage.size() + folder.size());
    char* out = start;
    const auto put = [&out, headSize, this](std::string_view messages, std::size_t many) {
        for (std::size_t at = 0; at < messages.size();) {
            const std::size_t next = many == 1 ? messages.size() : messages.find('\n', at) + 1;
            std::memcpy(out, FHead.data(), headSize);
            out += headSize;
            std::memcpy(out, messages.data() + at, next - at);
            out += next - at;
            at = next;
        }
    };
    put(onPage, known.OnPage.Count);
    put(folder, known.Folder.Count);
    FFindings.Commit(static_cast<std::size_t>(out - start));
    FFindingCount += count;
}

const TLinkChecker::TListing* TLinkChecker::ListingFor(const TFilePath& page)
{
    const TFilePath folder = FolderOfPage(page);
    TListing& listing = ListingOf(folder);
    if (listing.Read) return &listing;
    // Reported is the run's thread's alone: no other asks for a report.
    if (!listing.Reported && FolderFailed) FolderFailed(folder, listing.Error);
    listing.Reported = true;
    return nullptr;
}

const TLinkChecker::TListing* TLinkChecker::ListingWithoutReport(const TFilePath& page)
{
    const TListing& listing = ListingOf(FolderOfPage(page));
    return listing.Read ? &listing : nullptr;
}

void TLinkChecker::CheckPage(const TFilePath& page, const TPageLinks& links)
{
    if (const TListing* listing = ListingFor(page)) CheckLinks(page, *listing, links);
}

namespace {

// What the URLs of one folder's pages may hold before they are let go: the
// pages of a large folder are checked with bounded memory.
constexpr std::size_t kKnownUrls = 1 << 16;
constexpr std::size_t kKnownBytes = 4 << 20;

}  // namespace

void TLinkChecker::CheckLinks(const TFilePath& page, const TListing& listing, const TPageLinks& links,
                              std::size_t serial)
{
    // What is known of the folder before holds for this page only when it is
    // the same folder's.
    if (&listing != FKnownListing || FKnown.Size() > kKnownUrls || FKept.Size() + FKnownMessages.size() > kKnownBytes) {
        ForgetFolder();
        FKnownListing = &listing;
    }
    ++FPage;
    FPagePath = page.Shown();
    FHead = FPagePath;
    FHead += ':';
    FPrefixSize = FHead.size();
    FHead.resize(FPrefixSize + 22);  // a line number (20 digits hold any) and ": "
    FHeadLine = 0;  // no line of a page is 0
    const std::size_t counted = FFindingCount;
    try {
        FFindings.BeginPage(FPagePath, serial);
        LookUpLinks(listing, links);
        FFindings.EndPage();
    } catch (...) {
        // Nothing of the page is kept, and nothing of what its folder's URLs
        // were found to be: the look-up that failed may have been one of them.
        FFindings.AbandonPage();
        FFindingCount = counted;
        FPageMessages.clear();
        ForgetFolder();
        FKnownListing = nullptr;
        throw;
    }
    FPageMessages.clear();
}

void TLinkChecker::LookUpLinks(const TListing& listing, const TPageLinks& links)
{
    links.ForEach([this, &listing](const TextLink& link) {
        bool added = false;
        TKnownUrl& known = FKnown.FindOrAdd(
            TextHash(link.Url), [&link](const TKnownUrl& other) { return other.Url == link.Url; },
            [&link, this]() {
                TKnownUrl entry;
                entry.Url = FKept.Keep(link.Url);
                return entry;
            },
            added);
        if (added) LookUp(link, listing, known);
        if (known.Page != FPage) CompareWithPage(link.Line, known);
        Write(link.Line, known);
    });
}

void TLinkChecker::LookUp(const TextLink& link, const TListing& listing, TKnownUrl& known)
{
    known.Folder.Start = FKnownMessages.size();
    TLinkTarget target = TargetOfLink(link.Url, link.NewUrl, FCodePage932, FScratch);
    if (target.Kind == TLinkTarget::TKind::NotLookedUp) return;
    if (target.Kind == TLinkTarget::TKind::Emptied) {
        // URLs are shown as the system shows text, whatever the page's code page.
        Report(FKnownMessages, known.Folder,
               {Utf8ToShown(PageNameToUtf8(link.Url, FCodePage932)), " becomes an empty link"});
        return;
    }
    if (Ignored(target.Name)) return;
    const std::uint64_t hash = FoldedHash(target.Name);
    bool added = false;
    TName& name = FNames.FindOrAdd(
        hash, [&target](const TName& other) { return other.Name == target.Name; },
        [&]() {
            // The name lies in the URL (kept) or in the scratch (kept too).
            TName entry;
            entry.Name = target.Name.data() == FScratch.data()
                             ? FKept.Keep(target.Name)
                             : known.Url.substr(static_cast<std::size_t>(target.Name.data() - link.Url.data()),
                                                target.Name.size());
            return entry;
        },
        added);
    known.Named = true;
    known.Name = static_cast<std::uint32_t>(FNames.PlaceOf(name));
    const TFolderListing::TMatch match = listing.Names.Find(name.Name, hash);
    if (match.Exact) return;
    if (match.Similar)
        Report(FKnownMessages, known.Folder,
               {Utf8ToShown(name.Name, FShown), " differs in letter case from ",
                Utf8ToShown(*match.Similar, FOtherShown)});
    else
        Report(FKnownMessages, known.Folder, {"missing ", Utf8ToShown(name.Name, FShown)});
}

void TLinkChecker::CompareWithPage(std::uint64_t line, TKnownUrl& known)
{
    known.Page = FPage;
    known.OnPage = {.Start = FPageMessages.size(), .Length = 0, .Count = 0};
    if (!known.Named) return;
    TName& first = FNames.At(known.Name);
    if (first.Page != FPage) {
        // The page's first link of the name.
        first.Page = FPage;
        first.Url = known.Url;
        first.Line = line;
        first.Path.clear();
        return;
    }
    if (first.Url == known.Url) return;
    if (first.Path.empty()) PathOfLink(first.Url, FCodePage932, first.Path);
    PathOfLink(known.Url, FCodePage932, FPath);
    if (first.Path == FPath) return;
    char number[20];
    const char* end = std::to_chars(number, number + sizeof number, first.Line).ptr;
    Report(FPageMessages, known.OnPage,
           {Utf8ToShown(first.Name, FShown), " also stands for ", Utf8ToShown(PageNameToUtf8(first.Url, FCodePage932)),
            " (line ", std::string_view(number, static_cast<std::size_t>(end - number)), ")"});
}

void TLinkChecker::SetLanes(std::size_t lanes)
{
    while (FLanes.size() + 1 < lanes) {
        auto lane = std::make_unique<TLinkChecker>(FCodePage932, std::vector<std::string>());
        lane->FIgnored = FIgnored;  // in UTF-8 already
        FLanes.push_back(std::move(lane));
    }
}

std::size_t TLinkChecker::FindingCount() const
{
    std::size_t count = FFindingCount;
    for (const auto& lane : FLanes) count += lane->FFindingCount;
    return count;
}

void TLinkChecker::WriteFindings(const TFindingsStore::TWrite& write) const
{
    std::vector<const TFindingsStore*> stores{&FFindings};
    for (const auto& lane : FLanes) stores.push_back(&lane->FFindings);
    TFindingsStore::Write(stores, write);
}

void TLinkChecker::WriteFindingsBefore(std::string_view bound, const TFindingsStore::TWrite& write)
{
    std::vector<TFindingsStore*> stores{&FFindings};
    for (const auto& lane : FLanes) stores.push_back(&lane->FFindings);
    TFindingsStore::WriteBefore(stores, bound, write);
}

std::string TLinkChecker::FindingsText() const
{
    std::string text;
    WriteFindings([&text](std::string_view piece) { text += piece; });
    return text;
}
