#include "conversion/LinkRule.h"

#include <cstdint>
#include <cstring>

LeadBytes LeadBytes::CodePage932()
{
    std::array<bool, 256> table{};
    for (int b = 0x81; b <= 0x9F; ++b) table[b] = true;
    for (int b = 0xE0; b <= 0xFC; ++b) table[b] = true;
    return LeadBytes(table);
}

LeadBytes LeadBytes::None()
{
    return LeadBytes(std::array<bool, 256>{});
}

std::string CutUrlToFileName(std::string_view url)
{
    const std::size_t slash = url.rfind('/');
    if (slash == std::string_view::npos) return std::string(url);
    return std::string(url.substr(slash + 1));
}

namespace {

inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

inline bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Does `key` (upper case) match `text` at `pos`, letters compared without case?
inline bool MatchesAt(std::string_view text, std::size_t pos, std::string_view key)
{
    if (text.size() - pos < key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (FoldAscii(static_cast<unsigned char>(text[pos + i])) != static_cast<unsigned char>(key[i]))
            return false;
    }
    return true;
}

// Tells whether successive, increasing offsets of one line start a character.
// It walks the line once, however many offsets are asked about.
class CharacterStarts {
public:
    CharacterStarts(std::string_view line, const LeadBytes& lead) : FLine(line), FLead(lead) {}

    bool IsStart(std::size_t pos)
    {
        if (!FLead.Any()) return true;
        while (FNext < pos) {
            // Runs of ASCII (no high bit) hold no lead byte: skip them eight at a time.
            while (FNext + 8 <= pos) {
                std::uint64_t word;
                std::memcpy(&word, FLine.data() + FNext, sizeof word);
                if (word & 0x8080808080808080ull) break;
                FNext += 8;
            }
            if (FNext >= pos) break;
            FNext += FLead.IsLead(static_cast<unsigned char>(FLine[FNext])) ? 2 : 1;
        }
        return FNext == pos;
    }

private:
    std::string_view FLine;
    const LeadBytes& FLead;
    std::size_t FNext = 0;  // the start of a character, never past a queried offset by more than one
};

// Next offset >= from at which `key` could start, by the key's last byte: a
// memchr over the line finds it far faster than a byte-by-byte compare.
std::size_t NextCandidate(std::string_view line, std::string_view key, std::size_t from)
{
    const std::size_t last = key.size() - 1;
    const unsigned char anchor = static_cast<unsigned char>(key[last]);
    if (IsAsciiLetter(anchor)) {
        for (std::size_t pos = from; pos + key.size() <= line.size(); ++pos)
            if (MatchesAt(line, pos, key)) return pos;
        return std::string_view::npos;
    }
    std::size_t scan = from + last;
    while (scan < line.size()) {
        const void* hit = std::memchr(line.data() + scan, anchor, line.size() - scan);
        if (!hit) break;
        const std::size_t at = static_cast<const char*>(hit) - line.data();
        if (MatchesAt(line, at - last, key)) return at - last;
        scan = at + 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::size_t FindKeyword(std::string_view line, std::string_view key, const LeadBytes& lead, std::size_t from)
{
    if (key.empty()) return std::string_view::npos;
    CharacterStarts starts(line, lead);
    for (std::size_t pos = NextCandidate(line, key, from); pos != std::string_view::npos;
         pos = NextCandidate(line, key, pos + 1)) {
        if (starts.IsStart(pos)) return pos;
    }
    return std::string_view::npos;
}

bool StartsCharacter(std::string_view text, std::size_t pos, const LeadBytes& lead, std::size_t from)
{
    if (!lead.Any()) return true;
    std::size_t run = 0;
    while (pos - run > from && lead.IsLead(static_cast<unsigned char>(text[pos - run - 1]))) ++run;
    return run % 2 == 0;
}

LinkCut FindLinkCut(std::string_view key, std::string_view line, const LeadBytes& lead)
{
    const std::size_t hit = FindKeyword(line, key, lead);
    if (hit == std::string_view::npos) return {};
    return LinkCutAt(line, hit, key.size(), lead);
}

void FindKeywords(std::string_view line, const std::string* keys, std::size_t count, const LeadBytes& lead,
                  std::size_t* hits)
{
    std::size_t missing = count;
    for (std::size_t k = 0; k < count; ++k) hits[k] = std::string_view::npos;
    CharacterStarts starts(line, lead);
    for (std::size_t from = 0; missing > 0 && from < line.size();) {
        const void* found = std::memchr(line.data() + from, '=', line.size() - from);
        if (!found) break;
        const std::size_t end = static_cast<const char*>(found) - line.data() + 1;
        for (std::size_t k = 0; k < count; ++k) {
            const std::string& key = keys[k];
            if (hits[k] != std::string_view::npos || end < key.size()) continue;
            const std::size_t at = end - key.size();
            if (MatchesAt(line, at, key) && starts.IsStart(at)) {
                hits[k] = at;
                --missing;
            }
        }
        from = end;
    }
}

LinkUrl LinkUrlAt(std::string_view line, std::size_t hit, std::size_t keyLength, const LeadBytes& lead)
{
    // The head runs through the one character after the keyword's "=" (in a
    // normal tag, the opening quote). A double-byte character there stays whole.
    std::size_t urlStart = hit + keyLength;
    if (urlStart >= line.size()) return {};
    urlStart += lead.IsLead(static_cast<unsigned char>(line[urlStart])) ? 2 : 1;
    if (urlStart >= line.size()) return {};

    const std::size_t quote = line.find('"', urlStart);
    if (quote == std::string_view::npos) return {};  // no closing quote: the URL is empty

    // The new URL is the text after the last "/": everything up to it goes.
    const std::size_t slash = line.substr(urlStart, quote - urlStart).rfind('/');
    return {.Found = true,
            .Start = urlStart,
            .End = quote,
            .CutLength = slash == std::string_view::npos ? 0 : slash + 1};
}

LinkCut LinkCutAt(std::string_view line, std::size_t hit, std::size_t keyLength, const LeadBytes& lead)
{
    const LinkUrl url = LinkUrlAt(line, hit, keyLength, lead);
    if (url.CutLength == 0) return {};  // no URL, or already a bare name
    return {url.Start, url.CutLength};
}

bool ConvertLinkLine(std::string_view key, std::string& line, const LeadBytes& lead)
{
    const LinkCut cut = FindLinkCut(key, line, lead);
    if (cut.Length == 0) return false;
    line.erase(cut.Start, cut.Length);
    return true;
}
