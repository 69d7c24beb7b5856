// The line model of a converted file and the whole-text conversion built on it.
// Portable: no platform headers.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/LinkRule.h"

// Splits text into lines at every line break, the breaks not kept: CR LF is one
// break, a lone CR and a lone LF are each a break (so LF CR gives an empty line
// between), a last line without a break is kept, a break at the very end adds
// no empty line, and empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// The text of a line list as it is saved: every line followed by CR LF.
std::string JoinLinesCrlf(const std::vector<std::string>& lines);

// The search keys for a list of keywords: each keyword upper-cased, "=" appended.
std::vector<std::string> MakeLinkKeys(const std::vector<std::string>& keywords);

// Finds where link keys end in a text: the offsets of the "=" bytes at which
// one of the keys ends, ASCII letters compared without regard to case. Whether
// the key starts on a character is left to the caller, who knows the line.
// On x86-64 it looks for "=" sixteen bytes at a time with vector compares.
class KeyEndFinder {
public:
    KeyEndFinder(std::string_view text, const std::vector<std::string>& keys);

    // Whether every key ends in "=" and holds no line break, which the search relies on.
    bool Usable() const { return FUsable; }
    // Offset of the first key end at or after `from`, or npos.
    std::size_t Next(std::size_t from) const;
    // The same, found with memchr "=" by "=": what Next must equal.
    std::size_t NextPlain(std::size_t from) const;
    // Whether key number `k` ends at the "=" at `eq`: a compare of whole words
    // where the key fits in sixteen bytes. Inline: it runs for every key end
    // the search finds.
    [[gnu::always_inline]] bool KeyEndsAt(std::size_t k, std::size_t eq) const
    {
        const TKeyWords& words = FWords[k];
        if (!words.Usable || eq < 15) return KeyEndsAtPlain(FKeys[k], eq);
        // (Not "near" and "far": the Windows headers make those words macros.)
        std::uint64_t closer = 0, further = 0;
        std::memcpy(&closer, FText.data() + eq - 7, 8);
        std::memcpy(&further, FText.data() + eq - 15, 8);
        return ((closer | words.Fold[0]) & words.Mask[0]) == words.Pattern[0] &&
               ((further | words.Fold[1]) & words.Mask[1]) == words.Pattern[1];
    }
    // The same, byte by byte.
    bool KeyEndsAtPlain(const std::string& key, std::size_t eq) const;

private:
    bool AnyKeyEndsAt(std::size_t eq) const;
    bool AnyKeyEndsAtPlain(std::size_t eq) const;

    std::string_view FText;
    const std::vector<std::string>& FKeys;
    bool FUsable = false;
    // The bytes that may come just before a key's "=", both cases of a letter:
    // most "=" end another attribute, and this tells at once.
    std::array<bool, 256> FCanPrecede{};
    bool FEveryEquals = false;  // a key that is "=" alone
    // Each key's last sixteen bytes as two words, as they lie in memory, the
    // first ending at the "=": a text word matches where (word | Fold) & Mask
    // equals Pattern (Fold sets the lower-case bit of each letter).
    struct TKeyWords {
        std::uint64_t Pattern[2]{}, Fold[2]{}, Mask[2]{};
        bool Usable = false;  // sixteen bytes or fewer, and a little-endian machine
    };
    std::vector<TKeyWords> FWords;
};

// Receives the converted text, from its first byte, once a line has changed.
class TextWriter {
public:
    virtual ~TextWriter() = default;
    virtual void Begin() = 0;  // called once, before the first Write
    virtual void Write(std::string_view bytes) = 0;
};

// Hears about the run of one conversion.
class ConversionObserver {
public:
    virtual ~ConversionObserver() = default;
    // Called often (after each changed line and every so many bytes scanned),
    // so that a caller can keep its window alive.
    virtual void KeepAlive() {}
    // A line that the rule rewrote: its 1-based number, old and new text.
    virtual void LineChanged(std::uint64_t /*lineNumber*/, std::string_view /*before*/,
                             std::string_view /*after*/) {}
};

// A link as the rule reads it: the URL after the first occurrence of a key on
// a line, each key looked for in the line as the keys before it left it.
struct TextLink {
    std::uint64_t Line = 0;   // 1-based, as SplitLines counts lines
    std::string_view Url;     // as the rule reads it
    std::string_view NewUrl;  // what the rule leaves of it: the end of Url
    // Whether Url lies in the text. Otherwise (an earlier key's cut fell inside
    // it) it lies in the converter's copy of the line, and lasts only as long
    // as the call that hands it out.
    bool InText = true;
    // An offset in the text on the link's line, never on a line break: the
    // line's number for an observer that counts lines itself.
    std::size_t At = 0;
};

// Number of line breaks in [from, to) of `text` (CR LF counts as one), neither
// end inside a CR LF: with `from` on line N, `to` is on line N + the count.
// On x86-64 sixteen bytes at a time.
std::size_t CountLineBreaks(std::string_view text, std::size_t from, std::size_t to);
// The LF bytes in [from, to): the same as CountLineBreaks where the text holds
// no CR, in fewer steps.
std::size_t CountLineFeeds(std::string_view text, std::size_t from, std::size_t to);

// Hears about every link the conversion reads, changed or not, line by line,
// in the order of the keys.
class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    // Called once, before the first link: the whole text.
    virtual void Begin(std::string_view /*text*/) {}
    virtual void Link(const TextLink& link) = 0;
    // False: each link's Line is left 0, and the observer tells it from the
    // link's At (CountLineBreaks), later or elsewhere; the conversion then
    // passes no line it need not look at.
    virtual bool NeedsLineNumbers() const { return true; }
};

// The links of `text` read the plain way: SplitLines, then for each line each
// key in turn (FindKeyword, LinkUrlAt) in the line as the cuts before it left
// it. What ConvertText hands its LinkObserver must equal this.
void ReadLinksPlain(std::string_view text, const std::vector<std::string>& keys, const LeadBytes& lead,
                    LinkObserver& links);

struct TextConversionResult {
    bool Changed = false;
    std::uint64_t LinksRewritten = 0;
};

// Applies the rule with every key, in order, to every line of `text`. When a
// line changed, the writer receives the whole new text: every line followed by
// CR LF. When nothing changed, the writer is never called. Equivalent to
// SplitLines, ConvertLinkLine for each key on each line, and JoinLinesCrlf, but
// it scans the text once and copies only lines that hold a keyword. With
// `links`, every link read is handed to it in the same pass; without, the
// scan does nothing more than the conversion needs.
TextConversionResult ConvertText(std::string_view text, const std::vector<std::string>& keys,
                                 const LeadBytes& lead, TextWriter& writer,
                                 ConversionObserver* observer = nullptr, LinkObserver* links = nullptr);
