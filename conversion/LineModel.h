// The line model of a converted file and the whole-text conversion built on it.
// Portable: no platform headers.
#pragma once

#include <cstdint>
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

struct TextConversionResult {
    bool Changed = false;
    std::uint64_t LinksRewritten = 0;
};

// Applies the rule with every key, in order, to every line of `text`. When a
// line changed, the writer receives the whole new text: every line followed by
// CR LF. When nothing changed, the writer is never called. Equivalent to
// SplitLines, ConvertLinkLine for each key on each line, and JoinLinesCrlf, but
// it scans the text once and copies only lines that hold a keyword.
TextConversionResult ConvertText(std::string_view text, const std::vector<std::string>& keys,
                                 const LeadBytes& lead, TextWriter& writer,
                                 ConversionObserver* observer = nullptr);
