#include "cli/LinkRead.h"

#include <optional>

#include "conversion/LineModel.h"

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

void ForEachPageLink(std::string_view text, const std::vector<std::string>& keys, const LeadBytes& lead,
                     const std::function<void(const TPageLink&)>& found)
{
    std::vector<std::size_t> hits(keys.size());
    std::string current;
    std::vector<LinkCut> cuts;
    std::uint64_t number = 0;
    for (const std::string_view line : SplitLines(text)) {
        ++number;
        // Most lines hold no keyword: one pass over the line tells.
        FindKeywords(line, keys.data(), keys.size(), lead, hits.data());
        bool any = false;
        for (std::size_t hit : hits) any = any || hit != std::string_view::npos;
        if (!any) continue;
        current.assign(line);
        // The URLs are reported as the page has them: a position in the line
        // as cut so far is mapped back past the cuts before it.
        cuts.clear();
        for (const std::string& key : keys) {
            const std::size_t hit = FindKeyword(current, key, lead);
            if (hit == std::string_view::npos) continue;
            const std::optional<std::string_view> url = UrlAt(current, hit, key.size(), lead);
            if (!url) continue;
            const LinkCut cut = LinkCutAt(current, hit, key.size(), lead);
            std::size_t start = static_cast<std::size_t>(url->data() - current.data());
            for (auto c = cuts.rbegin(); c != cuts.rend(); ++c)
                if (start >= c->Start) start += c->Length;
            std::string_view page = line.substr(start, url->size());
            if (page != *url) page = *url;  // a URL that held an earlier keyword's cut: as the rule sees it
            found({.Line = number, .Url = page, .NewUrl = page.substr(cut.Length)});
            if (cut.Length == 0) continue;
            cuts.push_back(cut);
            current.erase(cut.Start, cut.Length);
        }
    }
}
