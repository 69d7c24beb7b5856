/*
 * Finds separators in text where the second byte of a double-byte character can equal "\". Both
 * helpers share one forward scan from the first byte, with the lead-byte table telling where each
 * character starts.
 */
#include "conversion/SystemCodePage.h"

#ifdef _WIN32
#include <windows.h>

const LeadBytes& SystemLeadBytes()
{
    static const LeadBytes lead = [] {
        std::array<bool, 256> table{};
        for (int b = 0; b < 256; ++b) table[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE;
        return LeadBytes::FromTable(table);
    }();
    return lead;
}
#endif

namespace {

// Offset of the last character of `text` and whether it is the given byte.
template <typename Pred>
std::size_t LastCharacterWhere(const std::string& text, const LeadBytes& lead, Pred pred)
{
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (lead.IsLead(c)) {
            // A lead byte at the very end takes i past the size, which just ends the loop.
            i += 2;
            continue;
        }
        if (pred(c)) found = i;
        ++i;
    }
    return found;
}

}  // namespace

std::size_t LastPathSeparator(const std::string& path, const LeadBytes& lead)
{
    return LastCharacterWhere(path, lead, [](unsigned char c) { return c == '\\' || c == '/'; });
}

bool EndsWithBackslash(const std::string& text, const LeadBytes& lead)
{
    // Without this, size() - 1 would wrap to npos, equal the not-found result and answer true.
    if (text.empty()) return false;
    const std::size_t last = LastCharacterWhere(text, lead, [](unsigned char c) { return c == '\\'; });
    return last == text.size() - 1;
}
