// The link check (--check): each link the rule reads is looked up as the bare
// name it becomes, in the page's own folder, as that folder's listing has it.
// Findings name the page and line as compilers do (PATH:LINE: message), so
// editors and CI pick them up.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "conversion/FileStorePath.h"
#include "conversion/LinkRule.h"

struct TLinkFinding {
    std::string Path;
    std::uint64_t Line = 0;
    std::string Text;  // after "PATH:LINE: "
};

// What a link's URL comes to once the rule has cut it.
struct TLinkTarget {
    enum class TKind {
        NotLookedUp,  // another scheme (mailto:, javascript:), a place in the same page, an empty URL
        Emptied,      // the rule leaves no name: "http://example.com/", "../dir/"
        File,
    } Kind = TKind::NotLookedUp;
    std::string Name;  // the name to look up, in UTF-8: fragment and query cut off, percent-encoding decoded
    std::string Path;  // the URL's path, so decoded, "." and ".." resolved: what it named before the cut
};
// `url` as the page has it, `newUrl` as the rule leaves it; the page's text in
// code page 932, or else UTF-8.
TLinkTarget TargetOfLink(std::string_view url, std::string_view newUrl, bool codePage932);

// Whether `name` matches the pattern: "*" any run of characters, "?" one byte,
// ASCII letters in either case.
bool MatchesNamePattern(std::string_view pattern, std::string_view name);

class TLinkChecker {
public:
    // `ignored`: name patterns (as typed) that are not looked up: assets served from elsewhere.
    TLinkChecker(const std::vector<std::string>& keys, const LeadBytes& lead, bool codePage932,
                 std::vector<std::string> ignored);

    // Checks the links of one page, whose content is `text`. A folder that
    // can't be listed is reported to `folderFailed` once, and its pages are not checked.
    void CheckPage(const TFilePath& page, std::string_view text);
    std::function<void(const TFilePath& folder, int systemError)> FolderFailed;

    // The findings so far, sorted by path and line.
    std::vector<TLinkFinding> Findings() const;
    std::size_t FoldersListed() const { return FFolders.size(); }

private:
    struct TListing {
        bool Read = false;
        std::unordered_set<std::string> Names;
        std::unordered_map<std::string, std::string> ByFoldedName;  // ASCII letters folded -> the name
    };
    const TListing& ListingOf(const TFilePath& folder);
    bool Ignored(std::string_view name) const;

    const std::vector<std::string> FKeys;
    const LeadBytes FLead;
    const bool FCodePage932;
    std::vector<std::string> FIgnored;         // in UTF-8
    std::map<std::string, TListing> FFolders;  // by the folder's path as it is read
    std::vector<TLinkFinding> FFindings;
};
