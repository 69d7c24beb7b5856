// The link rule: cuts the quoted URL after an attribute keyword down to a bare
// file name. Portable: no platform headers, so it is tested and fuzzed natively.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Which bytes start a double-byte character in the ANSI code page in force.
// The search never matches inside a double-byte character.
class LeadBytes {
public:
    // Code page 932: lead bytes 0x81-0x9F and 0xE0-0xFC.
    static LeadBytes CodePage932();
    // UTF-8 and single-byte code pages: no double-byte pairs.
    static LeadBytes None();
    static LeadBytes FromTable(const std::array<bool, 256>& table) { return LeadBytes(table); }

    bool IsLead(unsigned char byte) const { return FTable[byte]; }
    // Whether any byte starts a double-byte character (every lead byte is above 0x7F).
    bool Any() const { return FAny; }

private:
    explicit LeadBytes(const std::array<bool, 256>& table) : FTable(table)
    {
        for (bool lead : table) FAny = FAny || lead;
    }
    std::array<bool, 256> FTable;
    bool FAny = false;
};

// Returns the part of `url` after its last "/": a URL without "/" comes back
// unchanged, one that ends in "/" gives the empty string.
std::string CutUrlToFileName(std::string_view url);

// Byte offset of the first match of `key` in `line` that starts on a character,
// comparing ASCII letters without regard to case (what upper-casing the line
// and the key would give: the keys are ASCII, and a single-byte character that
// upper-cases to an ASCII letter is one already). npos when there is none.
std::size_t FindKeyword(std::string_view line, std::string_view key, const LeadBytes& lead,
                        std::size_t from = 0);

// Whether offset `pos` of `text` starts a character, given that offset `from`
// (a line's start, say) does. It looks back only over the lead bytes just
// before `pos`: a byte that can't lead ends a character, and after it each
// second byte of a run of lead bytes starts one. FindKeyword walks the line
// forward instead; the two must agree.
bool StartsCharacter(std::string_view text, std::size_t pos, const LeadBytes& lead, std::size_t from = 0);

// What the rule cuts from a line: `length` bytes from `start` (the URL up to and
// including its last "/"). Length 0: the line stays as it is.
struct LinkCut {
    std::size_t Start = 0;
    std::size_t Length = 0;
};
LinkCut FindLinkCut(std::string_view key, std::string_view line, const LeadBytes& lead);
// The same, given where the first match of a key of `keyLength` bytes starts.
LinkCut LinkCutAt(std::string_view line, std::size_t hit, std::size_t keyLength, const LeadBytes& lead);

// The URL that the rule reads after a key: from the character after the one
// that follows "=" (in a normal tag, the opening quote) up to the closing
// quote, [Start, End) of the line. Found is false where the rule reads none
// (the line ends first, or no quote closes it). CutLength: the bytes the rule
// cuts from its start, through its last "/"; 0 for a bare name.
struct LinkUrl {
    bool Found = false;
    std::size_t Start = 0;
    std::size_t End = 0;
    std::size_t CutLength = 0;
};
// Given where the first match of a key of `keyLength` bytes starts; LinkCutAt is its cut.
LinkUrl LinkUrlAt(std::string_view line, std::size_t hit, std::size_t keyLength, const LeadBytes& lead);

// The first match of each key in `line`, as FindKeyword gives it (npos when
// none), found in one pass; every key must end in "=".
void FindKeywords(std::string_view line, const std::string* keys, std::size_t count, const LeadBytes& lead,
                  std::size_t* hits);

// Rewrites the quoted URL after the first occurrence of `key` (a keyword with
// "=" appended, upper case) in `line`. Returns true when the line changed; the
// line is then shorter by the cut-off part. Returns false and leaves the line
// untouched otherwise. Allocates nothing.
bool ConvertLinkLine(std::string_view key, std::string& line, const LeadBytes& lead);
