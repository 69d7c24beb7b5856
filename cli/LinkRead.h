// The links of a page as the link rule reads them: for each line, the URL
// after the first occurrence of each keyword, and the URL the rule makes of
// it. Read-only: the page is not changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/LinkRule.h"

struct TPageLink {
    std::uint64_t Line = 0;   // 1-based, as the line model counts lines
    std::string_view Url;     // as the page has it
    std::string_view NewUrl;  // what the rule leaves of it: the end of Url
};

// Calls `found` for each link of `text`, line by line, in the order of `keys`
// (as MakeLinkKeys gives them). Each keyword is looked for in the line as the
// keywords before it left it, as the conversion does.
void ForEachPageLink(std::string_view text, const std::vector<std::string>& keys, const LeadBytes& lead,
                     const std::function<void(const TPageLink&)>& found);
