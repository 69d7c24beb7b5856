// libFuzzer target: the one-pass conversion must equal the line model, step by
// step, on any bytes, for both kinds of code page; and the key-end search with
// its vector filter must find exactly what the plain search finds. Build with
// -DHREFMEND_FUZZ=ON and clang; scripts/test runs it for a bounded time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/LineModel.h"
#include "conversion/LinkData.h"

namespace {

class StringWriter final : public TextWriter {
public:
    void Begin() override {}
    void Write(std::string_view bytes) override { Text.append(bytes); }
    std::string Text;
};

const std::vector<std::string>& Keys()
{
    static const std::vector<std::string> keys = MakeLinkKeys(LinkKeywordList());
    return keys;
}

void Check(std::string_view text, const LeadBytes& lead)
{
    std::vector<std::string> lines;
    bool changed = false;
    for (std::string_view view : SplitLines(text)) {
        std::string line(view);
        for (const std::string& key : Keys()) changed |= ConvertLinkLine(key, line, lead);
        lines.push_back(line);
    }
    StringWriter writer;
    const TextConversionResult result = ConvertText(text, Keys(), lead, writer);
    if (result.Changed != changed) std::abort();
    if (changed && writer.Text != JoinLinesCrlf(lines)) std::abort();
    if (!changed && !writer.Text.empty()) std::abort();
}

// Keys whose tails the filter compares without folding (space, digit,
// punctuation), beside letters, and one too short for the filter at all.
const std::vector<std::string>& OtherKeys()
{
    static const std::vector<std::string> keys = {"A-B=", "X 1=", "Q=", "DATA-SRC="};
    return keys;
}

void CheckKeyEnds(std::string_view text, const std::vector<std::string>& keys)
{
    const KeyEndFinder finder(text, keys);
    for (std::size_t from = 0;;) {
        const std::size_t fast = finder.Next(from);
        if (fast != finder.NextPlain(from)) std::abort();
        if (fast == std::string_view::npos) break;
        from = fast + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, LeadBytes::CodePage932());
    Check(text, LeadBytes::None());
    CheckKeyEnds(text, Keys());
    CheckKeyEnds(text, OtherKeys());
    const std::vector<std::string> filtered(OtherKeys().begin(), OtherKeys().begin() + 2);
    CheckKeyEnds(text, filtered);
    return 0;
}
