#include "cli/LinkRead.h"

#include "conversion/LineModel.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The URL after a keyword found at `hit`: from the character after the one
// that follows "=" (in a normal tag, the opening quote) up to the next double
// quote. None where the rule finds no URL (the line ends first, or no quote
// closes it). This is where LinkCutAt starts and ends its cut.
std::optional<std::string_view> UrlAt(std::string_view line, std::size_t hit, std::size_t keyLength,
                                      const LeadBytes& lead)
{
    std::size_t start = hit + keyLength;
    if (start >= line.size()) return std::nullopt;
    start += lead.IsLead(static_cast<unsigned char>(line[start])) ? 2 : 1;
    if (start >= line.size()) return std::nullopt;
    const std::size_t quote = line.find('"', start);
    if (quote == std::string_view::npos) return std::nullopt;
    return line.substr(start, quote - start);
}

}  // namespace

namespace {

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Line breaks in [from, to), which starts and ends at the start of a line: CR
// LF is one, a lone CR and a lone LF are each one, as the line model has them.
std::uint64_t CountBreaks(std::string_view text, std::size_t from, std::size_t to)
{
    const char* begin = text.data() + from;
    const char* end = text.data() + to;
    const auto feeds = static_cast<std::uint64_t>(std::count(begin, end, '\n'));
    if (std::find(begin, end, '\r') == end) return feeds;  // most text has one kind of break
    std::uint64_t breaks = 0;
    for (const char* c = begin; c < end; ++c) {
        if (!IsBreak(*c)) continue;
        ++breaks;
        if (*c == '\r' && c + 1 < end && c[1] == '\n') ++c;
    }
    return breaks;
}

bool HasLoneReturn(std::string_view text)
{
    // CR LF pages have a CR on every line: sixteen bytes are looked at a time
    // rather than a call made for each CR.
    const char* c = text.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i returns = _mm_set1_epi8('\r'), feeds = _mm_set1_epi8('\n');
    for (; i + 17 <= text.size(); i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i + 1));
        if (_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(next, feeds), _mm_cmpeq_epi8(here, returns))) != 0)
            return true;
    }
#endif
    for (; i < text.size(); ++i)
        if (c[i] == '\r' && (i + 1 == text.size() || c[i + 1] != '\n')) return true;
    return false;
}

// Whether one of the keys ends with the "=" at `at`.
bool KeyEndsAt(std::string_view text, std::size_t at, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        if (at + 1 < key.size()) continue;
        const std::size_t start = at + 1 - key.size();
        bool same = true;
        for (std::size_t i = 0; same && i + 1 < key.size(); ++i) {
            char c = text[start + i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            same = c == key[i];
        }
        if (same) return true;
    }
    return false;
}

// Offset of the first "=" at or after `from` at which a key ends, or npos.
std::size_t NextKeyEnd(std::string_view text, std::size_t from, const std::vector<std::string>& keys)
{
    while (from < text.size()) {
        const void* equals = std::memchr(text.data() + from, '=', text.size() - from);
        if (!equals) return std::string_view::npos;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(equals) - text.data());
        if (KeyEndsAt(text, at, keys)) return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

}  // namespace

void ForEachPageLink(std::string_view text, const std::vector<std::string>& keys, const LeadBytes& lead,
                     const std::function<void(const TPageLink&)>& found)
{
    std::vector<std::size_t> hits(keys.size());
    std::string current;
    std::vector<LinkCut> cuts;
    std::uint64_t number = 1;  // of the line that starts at `lineStart`
    std::size_t lineStart = 0;
    // Text whose breaks are LF or CR LF (nearly all) is read a line at a time with memchr.
    const bool hasLoneReturns = HasLoneReturn(text);
    // Most lines hold no keyword: only the lines where a key's "=" is found
    // (letter case ignored) are read through; the others are only counted.
    // The conversion's search finds the key ends: a page has an "=" every few
    // dozen bytes, too many for a call and a compare of every key at each.
    const KeyEndFinder finder(text, keys);
    // The first key end past the line last read, when the search for that line already found it.
    std::optional<std::size_t> ahead;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t at = ahead ? *ahead : finder.Usable() ? finder.Next(from) : NextKeyEnd(text, from, keys);
        ahead.reset();
        if (at == std::string_view::npos) break;
        from = at + 1;
        // The line around the "=", and the breaks between it and the last line read.
        std::size_t start = lineStart, end;
        if (!hasLoneReturns) {
            for (const char* feed;
                 (feed = static_cast<const char*>(std::memchr(text.data() + start, '\n', at - start)));) {
                start = static_cast<std::size_t>(feed - text.data()) + 1;
                ++number;
            }
            const void* feed = std::memchr(text.data() + at, '\n', text.size() - at);
            end = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) : text.size();
            if (end > at && text[end - 1] == '\r') --end;
        } else {
            start = at;
            while (start > lineStart && !IsBreak(text[start - 1])) --start;
            number += CountBreaks(text, lineStart, start);
            end = at;
            while (end < text.size() && !IsBreak(text[end])) ++end;
        }
        const std::string_view line = text.substr(start, end - start);
        lineStart = end < text.size()
                        ? end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1)
                        : end;
        from = lineStart;

        if (finder.Usable()) {
            // As the conversion finds them: each key's first end on the line
            // among the key ends the search gives, where the key starts a character.
            std::fill(hits.begin(), hits.end(), std::string_view::npos);
            std::size_t missing = keys.size();
            for (std::size_t eq = at;;) {
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    if (hits[k] != std::string_view::npos || !finder.KeyEndsAt(k, eq)) continue;
                    const std::size_t keyStart = eq + 1 - keys[k].size();
                    if (!StartsCharacter(text, keyStart, lead, start)) continue;
                    hits[k] = keyStart - start;
                    --missing;
                }
                if (missing == 0) break;
                // Past the line's end, it is the next line's first (only breaks lie between).
                eq = finder.Next(eq + 1);
                if (eq >= end) {
                    ahead = eq;
                    break;
                }
            }
        } else {
            FindKeywords(line, keys.data(), keys.size(), lead, hits.data());
        }
        bool any = false;
        for (std::size_t hit : hits) any = any || hit != std::string_view::npos;
        if (any) {
            // Until the rule cuts the line, the line it reads is the page's,
            // and FindKeywords found each key's first match in it. After a cut
            // the later keys are looked for in the line as cut, as the rule
            // does; their URLs are reported as the page has them, a position
            // in the cut line mapped back past the cuts before it.
            std::string_view read = line;
            cuts.clear();
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::string& key = keys[k];
                const std::size_t hit = cuts.empty() ? hits[k] : FindKeyword(read, key, lead);
                if (hit == std::string_view::npos) continue;
                const std::optional<std::string_view> url = UrlAt(read, hit, key.size(), lead);
                if (!url) continue;
                // The rule cuts the URL up to its last "/" (LinkCutAt, without a second search for the quote).
                std::size_t urlStart = static_cast<std::size_t>(url->data() - read.data());
                const std::size_t slash = url->rfind('/');
                const LinkCut cut = slash == std::string_view::npos ? LinkCut{} : LinkCut{urlStart, slash + 1};
                for (auto c = cuts.rbegin(); c != cuts.rend(); ++c)
                    if (urlStart >= c->Start) urlStart += c->Length;
                std::string_view page = line.substr(urlStart, url->size());
                if (page != *url) page = *url;  // a URL that held an earlier keyword's cut: as the rule sees it
                found({.Line = number, .Url = page, .NewUrl = page.substr(cut.Length)});
                if (cut.Length == 0 || k + 1 == keys.size()) continue;
                if (cuts.empty()) current.assign(line);
                cuts.push_back(cut);
                current.erase(cut.Start, cut.Length);
                read = current;
            }
        }
        if (end < text.size()) ++number;
    }
}
