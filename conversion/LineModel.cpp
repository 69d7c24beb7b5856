#include "conversion/LineModel.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string JoinLinesCrlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> MakeLinkKeys(const std::vector<std::string>& keywords)
{
    std::vector<std::string> keys;
    for (std::string key : keywords) {
        std::transform(key.begin(), key.end(), key.begin(),
                       [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
        keys.push_back(key + "=");
    }
    return keys;
}

KeyEndFinder::KeyEndFinder(std::string_view text, const std::vector<std::string>& keys) : FText(text), FKeys(keys)
{
    // A key that holds a line break could match across lines: the search is for one line at a time.
    FUsable = !keys.empty() && std::all_of(keys.begin(), keys.end(), [](const std::string& k) {
        return !k.empty() && k.back() == '=' && k.find_first_of("\r\n") == std::string::npos;
    });
    for (const std::string& key : keys) {
        if (key.size() < 2) {
            FEveryEquals = true;
            continue;
        }
        const auto before = static_cast<unsigned char>(key[key.size() - 2]);
        FCanPrecede[before] = true;
        if (before >= 'A' && before <= 'Z') FCanPrecede[before + ('a' - 'A')] = true;
    }
    for (const std::string& key : keys) {
        TKeyWords words;
        // A lower-case letter in a key matches nothing (the text is compared
        // upper-cased): the byte-by-byte compare says so.
        words.Usable = std::endian::native == std::endian::little && key.size() <= 16 &&
                       std::none_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        for (std::size_t i = 0; words.Usable && i < key.size(); ++i) {
            const auto byte = static_cast<unsigned char>(key[key.size() - 1 - i]);
            const bool letter = byte >= 'A' && byte <= 'Z';
            const unsigned shift = 8 * (7 - i % 8);
            words.Pattern[i / 8] |= static_cast<std::uint64_t>(letter ? byte | 0x20 : byte) << shift;
            words.Fold[i / 8] |= static_cast<std::uint64_t>(letter ? 0x20 : 0) << shift;
            words.Mask[i / 8] |= std::uint64_t{0xFF} << shift;
        }
        FWords.push_back(words);
    }
}

[[gnu::always_inline]] inline bool KeyEndFinder::AnyKeyEndsAt(std::size_t eq) const
{
    if (!FEveryEquals && (eq == 0 || !FCanPrecede[static_cast<unsigned char>(FText[eq - 1])])) return false;
    for (std::size_t k = 0; k < FKeys.size(); ++k)
        if (KeyEndsAt(k, eq)) return true;
    return false;
}

bool KeyEndFinder::AnyKeyEndsAtPlain(std::size_t eq) const
{
    for (const std::string& key : FKeys)
        if (KeyEndsAtPlain(key, eq)) return true;
    return false;
}

bool KeyEndFinder::KeyEndsAtPlain(const std::string& key, std::size_t eq) const
{
    if (eq + 1 < key.size()) return false;
    // From the "=" backwards: most "=" end another attribute, and the byte
    // before them tells.
    const char* end = FText.data() + eq + 1;
    for (std::size_t i = 1; i <= key.size(); ++i) {
        char c = end[-static_cast<std::ptrdiff_t>(i)];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != key[key.size() - i]) return false;
    }
    return true;
}


std::size_t KeyEndFinder::NextPlain(std::size_t from) const
{
    while (from < FText.size()) {
        const void* hit = std::memchr(FText.data() + from, '=', FText.size() - from);
        if (!hit) return std::string_view::npos;
        const std::size_t eq = static_cast<const char*>(hit) - FText.data();
        if (AnyKeyEndsAtPlain(eq)) return eq;
        from = eq + 1;
    }
    return std::string_view::npos;
}

std::size_t KeyEndFinder::Next(std::size_t from) const
{
#if defined(__SSE2__)
    // Thirty-two bytes at a time, inline: a page has an "=" every few dozen
    // bytes, too often for a library call per "=" to pay.
    const char* text = FText.data();
    const __m128i equals = _mm_set1_epi8('=');
    const auto equalsAt = [&](std::size_t at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, equals)));
    };
    for (; from + 32 <= FText.size(); from += 32) {
        auto mask = equalsAt(from) | (equalsAt(from + 16) << 16);
        while (mask != 0) {
            const std::size_t eq = from + static_cast<std::size_t>(std::countr_zero(mask));
            if (AnyKeyEndsAt(eq)) return eq;
            mask &= mask - 1;
        }
    }
    for (; from + 16 <= FText.size(); from += 16) {
        auto mask = equalsAt(from);
        while (mask != 0) {
            const std::size_t eq = from + static_cast<std::size_t>(std::countr_zero(mask));
            if (AnyKeyEndsAt(eq)) return eq;
            mask &= mask - 1;
        }
    }
#endif
    return NextPlain(from);
}

namespace {

inline bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Finds line breaks in increasing positions of [0, end). On x86-64 a vector
// search for either byte; elsewhere a memchr for each of CR and LF,
// remembered until passed, so a text with no LF at all (or no CR) is searched
// once, not once per line.
class BreakFinder {
public:
    BreakFinder(std::string_view text, std::size_t end) : FText(text), FEnd(end) {}

    // Offset of the first CR or LF in [from, end), or end. `from` never decreases.
    std::size_t Next(std::size_t from)
    {
#if defined(__SSE2__)
        // Lines are short: one inline pass over both bytes, thirty-two bytes at
        // a time, costs less than a library call per line.
        const char* text = FText.data();
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const auto breaksAt = [&](std::size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
        };
        for (; from + 32 <= FEnd; from += 32) {
            const unsigned mask = breaksAt(from) | (breaksAt(from + 16) << 16);
            if (mask != 0) return from + static_cast<std::size_t>(std::countr_zero(mask));
        }
        for (; from < FEnd; ++from)
            if (IsBreak(text[from])) return from;
        return FEnd;
#else
        if (Unknown(FNextLf, from)) FNextLf = Search('\n', from);
        if (Unknown(FNextCr, from)) FNextCr = Search('\r', from);
        return std::min(FNextLf, FNextCr);
#endif
    }

private:
    std::string_view FText;
    std::size_t FEnd;
#if !defined(__SSE2__)
    std::size_t Search(char c, std::size_t from) const
    {
        if (from >= FEnd) return FEnd;
        const void* hit = std::memchr(FText.data() + from, c, FEnd - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - FText.data()) : FEnd;
    }
    bool Unknown(std::size_t cached, std::size_t from) const { return cached == kUnknown || cached < from; }
    static constexpr std::size_t kUnknown = std::string_view::npos;
    std::size_t FNextLf = kUnknown;
    std::size_t FNextCr = kUnknown;
#endif
};

// Offset just after the line break that starts at `at` (CR LF counts as one).
std::size_t SkipBreak(std::string_view text, std::size_t at)
{
    if (at >= text.size()) return at;
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
    return at + 1;
}

// Writes whole lines of `text` with every line break made CR LF. A last line
// without a break gets one.
void WriteLinesCrlf(std::string_view text, TextWriter& writer)
{
    BreakFinder breaks(text, text.size());
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t brk = breaks.Next(i);
        if (brk == text.size()) break;
        if (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') {
            i = brk + 2;  // already CR LF: stays in the run
            continue;
        }
        writer.Write(text.substr(run, brk - run));
        writer.Write("\r\n");
        i = run = brk + 1;
    }
    writer.Write(text.substr(run));
    if (!text.empty() && !IsBreak(text.back())) writer.Write("\r\n");
}

// LinkUrlAt, with the closing quote and the last "/" before it found sixteen
// bytes at a time. The rule itself stays the plain one, which this must equal.
[[gnu::always_inline]] inline LinkUrl FastLinkUrlAt(std::string_view line, std::size_t hit, std::size_t keyLength, const LeadBytes& lead)
{
#if defined(__SSE2__)
    std::size_t urlStart = hit + keyLength;
    if (urlStart >= line.size()) return {};
    urlStart += lead.IsLead(static_cast<unsigned char>(line[urlStart])) ? 2 : 1;
    if (urlStart >= line.size()) return {};

    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t lastSlash = kNone;
    const auto url = [&](std::size_t quote) -> LinkUrl {
        return {.Found = true,
                .Start = urlStart,
                .End = quote,
                .CutLength = lastSlash == kNone ? 0 : lastSlash + 1 - urlStart};
    };
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8('/');
    std::size_t at = urlStart;
    for (; at + 16 <= line.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
        const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        auto slashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, slash)));
        if (quotes != 0) slashes &= (1u << std::countr_zero(quotes)) - 1;  // only those before the quote
        if (slashes != 0) lastSlash = at + static_cast<std::size_t>(std::bit_width(slashes)) - 1;
        if (quotes != 0) return url(at + static_cast<std::size_t>(std::countr_zero(quotes)));
    }
    const std::size_t close = line.find('"', at);
    if (close == kNone) return {};  // no closing quote: the URL is empty
    const std::size_t tailSlash = line.substr(at, close - at).rfind('/');
    if (tailSlash != kNone) lastSlash = at + tailSlash;
    return url(close);
#else
    return LinkUrlAt(line, hit, keyLength, lead);
#endif
}

}  // namespace

#if defined(__SSE2__)
namespace {

// The bytes of [from, to) that `match` marks, counted sixteen at a time:
// match(at) gives -1 in each byte of the block at `at` that counts, and may
// read `reach` bytes past the block. The byte counts are added up before any
// can overflow; the last few bytes are one more block, those past `to`
// masked off, where the text goes on far enough. Returns the count and moves
// `from` to where the caller counts the rest byte by byte.
template <typename TMatch>
std::size_t CountMatches(std::size_t size, std::size_t& from, std::size_t to, std::size_t reach, const TMatch& match)
{
    alignas(16) static constexpr std::uint8_t kFirst[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i zero = _mm_setzero_si128();
    std::size_t count = 0;
    const auto flush = [&count, zero](__m128i sums) {
        const __m128i total = _mm_sad_epu8(sums, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(total)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total)));
    };
    __m128i sums = zero;
    int blocks = 0;
    // Four blocks a step while they fit, then one: the byte sums take 255 blocks at most.
    for (; from + 64 <= to && from + 64 + reach <= size; from += 64) {
        const __m128i two = _mm_add_epi8(match(from), match(from + 16));
        sums = _mm_sub_epi8(sums, _mm_add_epi8(two, _mm_add_epi8(match(from + 32), match(from + 48))));
        if ((blocks += 4) >= 248) {
            flush(sums);
            sums = zero;
            blocks = 0;
        }
    }
    for (; from + 16 <= to && from + 16 + reach <= size; from += 16) sums = _mm_sub_epi8(sums, match(from));
    if (from < to && from + 16 + reach <= size) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirst + 16 - (to - from)));
        sums = _mm_sub_epi8(sums, _mm_and_si128(match(from), first));
        from = to;
    }
    flush(sums);
    return count;
}

}  // namespace
#endif

std::size_t CountLineBreaks(std::string_view text, std::size_t from, std::size_t to)
{
    // Every CR and every LF, less each CR that an LF follows. `to` is on no
    // break's second byte, so a CR LF is inside the range or outside it.
    std::size_t count = 0;
    const char* bytes = text.data();
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // The byte after each is read too.
    count = CountMatches(text.size(), from, to, 1, [bytes, cr, lf](std::size_t at) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
        const __m128i lone = _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(here, cr));
        return _mm_or_si128(_mm_cmpeq_epi8(here, lf), lone);
    });
#endif
    for (; from < to; ++from) {
        if (bytes[from] == '\n') ++count;
        if (bytes[from] == '\r' && !(from + 1 < text.size() && bytes[from + 1] == '\n')) ++count;
    }
    return count;
}

std::size_t CountLineFeeds(std::string_view text, std::size_t from, std::size_t to)
{
    std::size_t count = 0;
    const char* bytes = text.data();
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    count = CountMatches(text.size(), from, to, 0, [bytes, lf](std::size_t at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), lf);
    });
#endif
    for (; from < to; ++from) count += bytes[from] == '\n';
    return count;
}

namespace {

// Bytes scanned between two calls of the observer's KeepAlive.
constexpr std::size_t kKeepAliveEveryBytes = 1 << 20;

// Where the URLs of a line that a key's cut changed lie in the text: the
// cuts made so far tell.
class CutLine {
public:
    // `line`: the converted line, as the rule has it.
    CutLine(std::string_view text, const std::string& line) : FText(text), FLine(line) {}
    // A new line, that starts at `start` in the text.
    void Begin(std::size_t start)
    {
        FStart = start;
        FCuts.clear();
    }
    void Cut(std::size_t start, std::size_t length) { FCuts.push_back({start, length}); }
    // The link of the URL at [start, end) of the line: in the text where the
    // text holds the same bytes there, else in the line.
    TextLink Link(std::uint64_t number, std::size_t start, std::size_t end, std::size_t cutLength) const
    {
        std::size_t inText = start;
        for (auto cut = FCuts.rbegin(); cut != FCuts.rend(); ++cut)
            if (inText >= cut->Start) inText += cut->Length;
        const std::string_view read = std::string_view(FLine).substr(start, end - start);
        std::string_view url = FText.substr(FStart + inText, read.size());
        const bool same = url == read;
        if (!same) url = read;
        return {.Line = number, .Url = url, .NewUrl = url.substr(cutLength), .InText = same};
    }

private:
    std::string_view FText;
    const std::string& FLine;
    std::size_t FStart = 0;
    std::vector<LinkCut> FCuts;
};

// ConvertText, with (kLinks) or without a LinkObserver: the plain conversion
// is compiled without any of the links' work. With kLines the links get their
// line numbers here; without, only their offsets, and no line is passed that
// the plain conversion would not look at.
template <bool kLinks, bool kLines>
TextConversionResult Convert(std::string_view text, const std::vector<std::string>& keys, const LeadBytes& lead,
                             TextWriter& writer, ConversionObserver* observer, LinkObserver* links)
{
    TextConversionResult result;
    if (keys.empty()) return result;
    const KeyEndFinder finder(text, keys);

    BreakFinder lineEnds(text, text.size());
    std::size_t pending = 0;     // start of the lines not yet written (once writing began)
    std::uint64_t lineNumber = 1;  // number of the line at `counted`
    std::size_t counted = 0;     // never inside a CR LF
    const auto numberAt = [&](std::size_t at) {
        lineNumber += CountLineBreaks(text, counted, at);
        counted = at;
        return lineNumber;
    };
    std::size_t nextKeepAlive = kKeepAliveEveryBytes;
    std::string line;
    CutLine cuts(text, line);
    const std::size_t keyCount = keys.size();
    std::vector<std::size_t> hits(keyCount);
    std::size_t* const hit = hits.data();

    // Key ends are found ahead of the line being looked at; the first one past
    // that line is kept for the next.
    std::size_t next = finder.Usable() ? finder.Next(0) : 0;
    for (std::size_t from = 0;;) {
        // Without the finder (an odd key), every line is looked at.
        const std::size_t eq = finder.Usable() ? next : from;
        if (eq == std::string_view::npos || eq >= text.size()) break;
        if (observer && eq >= nextKeepAlive) {
            observer->KeepAlive();
            nextKeepAlive = eq + kKeepAliveEveryBytes;
        }
        // The line that holds the hit runs on to the next break. Its start is
        // looked for only when the line changes: until then, offsets count
        // from `from`, the start of a line at or before it. The links need
        // every line's number: the lines before the hit are passed one by one,
        // which also finds the hit's line start and end.
        std::size_t lineEnd;
        if constexpr (kLinks && kLines) {
            for (lineEnd = lineEnds.Next(from); lineEnd < eq; lineEnd = lineEnds.Next(from)) {
                from = SkipBreak(text, lineEnd);
                ++lineNumber;
            }
            counted = from;
        } else {
            lineEnd = lineEnds.Next(eq);
        }
        const std::string_view upToEnd = text.substr(0, lineEnd);

        // The first match of each key on the line that starts on a character:
        // the key ends on the line, in increasing order.
        std::fill(hit, hit + keyCount, std::string_view::npos);
        if (finder.Usable()) {
            std::size_t missing = keyCount;
            for (next = eq; next < lineEnd; next = finder.Next(next + 1)) {
                for (std::size_t k = 0; k < keyCount && missing > 0; ++k) {
                    if (hit[k] != std::string_view::npos || !finder.KeyEndsAt(k, next)) continue;
                    const std::size_t at = next + 1 - keys[k].size();
                    if (!StartsCharacter(text, at, lead, from)) continue;
                    hit[k] = at;
                    --missing;
                }
                if (missing == 0) {
                    next = finder.Next(lineEnd);
                    break;
                }
            }
        } else {
            const std::string_view line = upToEnd.substr(from);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::size_t at = FindKeyword(line, keys[k], lead);
                if (at != std::string_view::npos) hit[k] = from + at;
            }
        }

        // Most lines with a keyword are already right: look at them in place,
        // and copy a line only from the key that first changes it.
        bool changed = false;
        std::size_t lineStart = from;
        std::uint64_t number = 0;  // of this line, once known
        if constexpr (kLinks && kLines) number = lineNumber;
        std::size_t lineAt = 0;  // where the line's first changed URL starts in the text
        for (std::size_t k = 0; k < keyCount; ++k) {
            const std::string& key = keys[k];
            if (!changed) {
                if (hit[k] == std::string_view::npos) continue;
                const LinkUrl url = FastLinkUrlAt(upToEnd, hit[k], key.size(), lead);
                if constexpr (kLinks) {
                    if (url.Found) {
                        const std::string_view read = text.substr(url.Start, url.End - url.Start);
                        links->Link(
                            {.Line = number, .Url = read, .NewUrl = read.substr(url.CutLength), .At = url.Start});
                    }
                }
                if (url.CutLength == 0) continue;
                lineStart = hit[k];
                while (lineStart > from && !IsBreak(text[lineStart - 1])) --lineStart;
                line.assign(text.substr(lineStart, lineEnd - lineStart));
                line.erase(url.Start - lineStart, url.CutLength);
                changed = true;
                ++result.LinksRewritten;
                if constexpr (kLinks) {
                    lineAt = url.Start;
                    cuts.Begin(lineStart);
                    cuts.Cut(url.Start - lineStart, url.CutLength);
                }
            } else if constexpr (kLinks) {
                // Each key in the line as the cuts before it left it, its URL
                // told where it lies in the text.
                const std::size_t at = FindKeyword(line, key, lead);
                if (at == std::string_view::npos) continue;
                const LinkUrl url = LinkUrlAt(line, at, key.size(), lead);
                if (!url.Found) continue;
                TextLink link = cuts.Link(number, url.Start, url.End, url.CutLength);
                link.At = lineAt;
                links->Link(link);
                if (url.CutLength == 0) continue;
                line.erase(url.Start, url.CutLength);
                ++result.LinksRewritten;
                cuts.Cut(url.Start, url.CutLength);
            } else if (ConvertLinkLine(key, line, lead)) {
                ++result.LinksRewritten;
            }
        }
        if (changed) {
            if (!result.Changed) {
                writer.Begin();
                result.Changed = true;
            }
            WriteLinesCrlf(text.substr(pending, lineStart - pending), writer);
            writer.Write(line);
            writer.Write("\r\n");
            if (observer) {
                observer->LineChanged(numberAt(eq), text.substr(lineStart, lineEnd - lineStart), line);
                observer->KeepAlive();
            }
            pending = SkipBreak(text, lineEnd);
        }
        from = SkipBreak(text, lineEnd);
        if constexpr (kLinks && kLines) {
            ++lineNumber;
            counted = from;
        }
        if (from >= text.size()) break;
    }
    if (result.Changed) WriteLinesCrlf(text.substr(pending), writer);
    return result;
}

}  // namespace

TextConversionResult ConvertText(std::string_view text, const std::vector<std::string>& keys,
                                 const LeadBytes& lead, TextWriter& writer, ConversionObserver* observer,
                                 LinkObserver* links)
{
    if (links) {
        links->Begin(text);
        if (links->NeedsLineNumbers()) return Convert<true, true>(text, keys, lead, writer, observer, links);
        return Convert<true, false>(text, keys, lead, writer, observer, links);
    }
    return Convert<false, false>(text, keys, lead, writer, observer, nullptr);
}

void ReadLinksPlain(std::string_view text, const std::vector<std::string>& keys, const LeadBytes& lead,
                    LinkObserver& links)
{
    links.Begin(text);
    std::uint64_t number = 0;
    std::string line;
    for (const std::string_view page : SplitLines(text)) {
        ++number;
        line.assign(page);
        for (const std::string& key : keys) {
            const std::size_t at = FindKeyword(line, key, lead);
            if (at == std::string_view::npos) continue;
            const LinkUrl url = LinkUrlAt(line, at, key.size(), lead);
            if (!url.Found) continue;
            const std::string_view read = std::string_view(line).substr(url.Start, url.End - url.Start);
            links.Link({.Line = number, .Url = read, .NewUrl = read.substr(url.CutLength), .InText = false});
            line.erase(url.Start, url.CutLength);
        }
    }
}
