#include "conversion/LineModel.h"

#include <algorithm>
#include <cstring>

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

namespace {

inline bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Finds line breaks in increasing positions of [0, end): a memchr for each of
// CR and LF, remembered until passed, so a text with no LF at all (or no CR)
// is searched once, not once per line.
class BreakFinder {
public:
    BreakFinder(std::string_view text, std::size_t end) : FText(text), FEnd(end) {}

    // Offset of the first CR or LF in [from, end), or end. `from` never decreases.
    std::size_t Next(std::size_t from)
    {
        if (Unknown(FNextLf, from)) FNextLf = Search('\n', from);
        if (Unknown(FNextCr, from)) FNextCr = Search('\r', from);
        return std::min(FNextLf, FNextCr);
    }

private:
    std::size_t Search(char c, std::size_t from) const
    {
        if (from >= FEnd) return FEnd;
        const void* hit = std::memchr(FText.data() + from, c, FEnd - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - FText.data()) : FEnd;
    }

    std::string_view FText;
    std::size_t FEnd;
    bool Unknown(std::size_t cached, std::size_t from) const { return cached == kUnknown || cached < from; }
    static constexpr std::size_t kUnknown = std::string_view::npos;
    std::size_t FNextLf = kUnknown;
    std::size_t FNextCr = kUnknown;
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

// Finds, from `from` on, the start of the next keyword hit of any key, by the
// keys' shared last byte "=" (each key ends with it). The hit need not start on
// a character: the caller checks that within its line.
class KeywordScanner {
public:
    KeywordScanner(std::string_view text, const std::vector<std::string>& keys) : FText(text), FKeys(keys)
    {
        FAllEndInEquals = !keys.empty() && std::all_of(keys.begin(), keys.end(), [](const std::string& k) {
            return !k.empty() && k.back() == '=';
        });
    }

    // Offset of the end of the next hit (the "=") at or after `from`, or npos.
    std::size_t NextHitLineCandidate(std::size_t from) const
    {
        if (!FAllEndInEquals) return from < FText.size() ? from : std::string_view::npos;
        while (from < FText.size()) {
            const void* hit = std::memchr(FText.data() + from, '=', FText.size() - from);
            if (!hit) return std::string_view::npos;
            const std::size_t eq = static_cast<const char*>(hit) - FText.data();
            for (const std::string& key : FKeys) {
                if (eq + 1 >= key.size() && EndsWithKey(eq + 1, key)) return eq;
            }
            from = eq + 1;
        }
        return std::string_view::npos;
    }

private:
    bool EndsWithKey(std::size_t end, const std::string& key) const
    {
        const char* p = FText.data() + end - key.size();
        for (std::size_t i = 0; i < key.size(); ++i) {
            char c = p[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (c != key[i]) return false;
        }
        return true;
    }

    std::string_view FText;
    const std::vector<std::string>& FKeys;
    bool FAllEndInEquals = false;
};

// Number of line breaks in [from, to), both ends line starts (CR LF is one).
std::size_t CountLineBreaks(std::string_view text, std::size_t from, std::size_t to)
{
    std::size_t count = 0;
    BreakFinder breaks(text, to);
    for (std::size_t brk = breaks.Next(from); brk < to; brk = breaks.Next(from)) {
        ++count;
        from = SkipBreak(text, brk);
    }
    return count;
}

// Bytes scanned between two calls of the observer's KeepAlive.
constexpr std::size_t kKeepAliveEveryBytes = 1 << 20;

}  // namespace

TextConversionResult ConvertText(std::string_view text, const std::vector<std::string>& keys,
                                 const LeadBytes& lead, TextWriter& writer, ConversionObserver* observer)
{
    TextConversionResult result;
    if (keys.empty()) return result;
    const KeywordScanner scanner(text, keys);

    BreakFinder lineEnds(text, text.size());
    std::size_t pending = 0;    // start of the lines not yet written (once writing began)
    std::size_t looked = 0;     // start of the line after the last one looked at
    std::size_t lineNumber = 1;  // number of the line at `counted`
    std::size_t counted = 0;
    std::size_t nextKeepAlive = kKeepAliveEveryBytes;
    std::string line;
    std::vector<std::size_t> hits;

    for (std::size_t from = 0;;) {
        const std::size_t eq = scanner.NextHitLineCandidate(from);
        if (eq == std::string_view::npos) break;
        if (observer && eq >= nextKeepAlive) {
            observer->KeepAlive();
            nextKeepAlive = eq + kKeepAliveEveryBytes;
        }
        // The line that holds the hit: back to the break before it (at most
        // to the line after the last one looked at), on to the break after it.
        std::size_t lineStart = eq;
        while (lineStart > looked && !IsBreak(text[lineStart - 1])) --lineStart;
        const std::size_t lineEnd = lineEnds.Next(eq);

        const std::string_view original = text.substr(lineStart, lineEnd - lineStart);
        // Most lines with a keyword are already right: look at them in place,
        // and copy a line only from the key that first changes it.
        bool changed = false;
        hits.resize(keys.size());
        FindKeywords(original, keys.data(), keys.size(), lead, hits.data());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::string& key = keys[k];
            if (!changed) {
                if (hits[k] == std::string_view::npos) continue;
                const LinkCut cut = LinkCutAt(original, hits[k], key.size(), lead);
                if (cut.Length == 0) continue;
                line.assign(original);
                line.erase(cut.Start, cut.Length);
                changed = true;
                ++result.LinksRewritten;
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
                lineNumber += CountLineBreaks(text, counted, lineStart);
                counted = lineStart;
                observer->LineChanged(lineNumber, original, line);
                observer->KeepAlive();
            }
            pending = SkipBreak(text, lineEnd);
        }
        looked = from = SkipBreak(text, lineEnd);
        if (from >= text.size()) break;
    }
    if (result.Changed) WriteLinesCrlf(text.substr(pending), writer);
    return result;
}
