// The link check (--check): each link the rule reads is looked up as the bare
// name it becomes, in the page's own folder, as that folder's listing has it.
// Findings name the page and line as compilers do (PATH:LINE: message), so
// editors and CI pick them up.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LinkCheckFindings.h"
#include "cli/LinkCheckListing.h"
#include "cli/LinkCheckTable.h"
#include "cli/LinkRead.h"
#include "conversion/FileStorePath.h"

// What a link's URL comes to once the rule has cut it.
struct TLinkTarget {
    enum class TKind {
        NotLookedUp,  // another scheme (mailto:, javascript:), a place in the same page, an empty URL
        Emptied,      // the rule leaves no name: "http://example.com/", "../dir/"
        File,
    } Kind = TKind::NotLookedUp;
    // The name to look up, in UTF-8: fragment and query cut off, percent-encoding
    // decoded. It lies in the new URL, or in `scratch` when it had to be decoded.
    std::string_view Name;
};
// `url` as the page has it, `newUrl` as the rule leaves it; the page's text in
// code page 932, or else UTF-8.
TLinkTarget TargetOfLink(std::string_view url, std::string_view newUrl, bool codePage932, std::string& scratch);
// What the URL named before the cut: its path, so decoded, "." and ".."
// resolved, so that "img/a.gif" and "./img/a.gif" are one path and "../img/a.gif" another.
void PathOfLink(std::string_view url, bool codePage932, std::string& path);

// Whether `name` matches the pattern: "*" any run of characters, "?" one byte,
// ASCII letters in either case.
bool MatchesNamePattern(std::string_view pattern, std::string_view name);

class TLinkChecker {
public:
    // `ignored`: name patterns (as typed) that are not looked up: assets served from elsewhere.
    // `codePage932`: the pages' text is in code page 932, else UTF-8.
    TLinkChecker(bool codePage932, const std::vector<std::string>& ignored);

    // Checks the links of one page, as its conversion read them. A folder that
    // can't be listed is reported to `FolderFailed` once, and its pages are not checked.
    void CheckPage(const TFilePath& page, const TPageLinks& links);
    std::function<void(const TFilePath& folder, int systemError)> FolderFailed;

    // CheckPage in two halves, for a run that checks pages on a thread of
    // their own: the folder is listed (or its failure reported) on the run's
    // thread, in order, and the links are looked up on the other.
    struct TListing;
    // The listing of the page's folder; null when it can't be listed (reported
    // the first time). It stays where it is while more folders are listed.
    const TListing* ListingFor(const TFilePath& page);
    // The same on any thread, with nothing reported: a run that checks pages
    // where they are converted reports a folder that can't be listed through
    // ListingFor, on its own thread, when its turn comes to the page.
    const TListing* ListingWithoutReport(const TFilePath& page);
    // `serial` orders the findings of a page given twice (its place in the
    // run). Should it raise (std::bad_alloc), none of the page's findings
    // are kept.
    void CheckLinks(const TFilePath& page, const TListing& listing, const TPageLinks& links,
                    std::size_t serial = 0);

    // For a run that checks pages on several threads: lane 0 is this checker,
    // the others are checkers of their own (with their own findings and
    // URLs kept) that take their listings from this one. Each lane checks
    // one page at a time; the findings below are those of every lane.
    void SetLanes(std::size_t lanes);
    TLinkChecker& Lane(std::size_t lane) { return lane == 0 ? *this : *FLanes[lane - 1]; }

    // The findings kept, one "PATH:LINE: message" line each, sorted by path and line.
    std::string FindingsText() const;
    // The same, handed to `write` a piece at a time: a run that reports every
    // link has more findings than are worth gathering in one string.
    void WriteFindings(const TFindingsStore::TWrite& write) const;
    // Writes the findings of the pages whose paths sort before `bound` and
    // lets them go, for a caller who knows that no page checked later does.
    // Safe while lanes check pages on other threads.
    void WriteFindingsBefore(std::string_view bound, const TFindingsStore::TWrite& write);
    std::size_t FindingCount() const;
    std::size_t FoldersListed() const { return FFolders.size(); }

    struct TListing {
        bool Read = false;
        TFolderListing Names;
        int Error = 0;          // the system's, when it can't be read
        bool Reported = false;  // its failure, to FolderFailed
    };

private:
    // A name that URLs of the folder's pages become, and the first link of
    // the page being checked that became it. Kept with the folder's URLs, so
    // that each URL finds its name without a look-up on every page.
    struct TName {
        std::string_view Name;
        std::uint64_t Page = 0;  // the page whose first link of the name this is (a serial number)
        std::string_view Url;
        std::uint64_t Line = 0;
        std::string Path = {};  // PathOfLink(Url), once another link of the name needs it
    };
    // Messages (each ended by a line feed) at [Start, Start + Length) of a string.
    struct TMessages {
        std::size_t Start = 0, Length = 0, Count = 0;
    };
    // A URL linked by a page of the folder being checked, and what the
    // folder's listing says of it. Kept from page to page while pages of one
    // folder come one after another: a site's pages name the same files
    // again and again, and a URL linked again is reported as it was, without
    // a second look-up.
    struct TKnownUrl {
        std::string_view Url;   // in FKept
        bool Named = false;     // a name looked up (not ignored): it takes part in "also stands for"
        std::uint32_t Name = 0;  // what it becomes, when Named: its place in FNames
        TMessages Folder;  // what the listing says, in FKnownMessages
        // The page that linked it last (a serial number) and what was found
        // of it with the page's other links ("also stands for"), in FPageMessages.
        std::uint64_t Page = 0;
        TMessages OnPage;
    };
    // The folder's listing, read the first time it is asked for (under FFoldersLock).
    TListing& ListingOf(const TFilePath& folder);
    void LookUpLinks(const TListing& listing, const TPageLinks& links);
    bool Ignored(std::string_view name) const;
    // What the folder says of a URL none of its pages linked before.
    void LookUp(const TextLink& link, const TListing& listing, TKnownUrl& known);
    // What the page's other links say of a URL the page links first at `line`.
    void CompareWithPage(std::uint64_t line, TKnownUrl& known);
    // A message, made of `parts`, added to `messages`.
    static void Report(std::string& text, TMessages& messages, std::initializer_list<std::string_view> parts);
    // The findings of a URL the page links at `line`, its messages as they were kept.
    void Write(std::uint64_t line, const TKnownUrl& known);
    void ForgetFolder();

    const bool FCodePage932;
    std::vector<std::string> FIgnored;         // in UTF-8
    std::mutex FFoldersLock;                   // FFolders, listed on several threads
    std::map<std::string, TListing> FFolders;  // by the folder's path as it is read
    TFindingsStore FFindings;
    std::size_t FFindingCount = 0;
    std::vector<std::unique_ptr<TLinkChecker>> FLanes;  // lanes 1 and on
    std::string FPagePath;    // as findings show it
    // The same and ":", what every finding starts with, and room for the line's number and ": ".
    std::string FHead;
    std::size_t FPrefixSize = 0;
    std::uint64_t FHeadLine = 0;  // the line FHead holds the number of, and its size
    std::size_t FHeadSize = 0;
    std::string FPageMessages;
    std::uint64_t FPage = 0;  // the serial number of the page being checked
    // The URLs of the folder's pages, as they have them, while the pages checked are the folder's.
    const TListing* FKnownListing = nullptr;
    TPageTable<TKnownUrl> FKnown;
    TPageTable<TName> FNames;  // what the URLs of FKnown become
    TTextArena FKept;
    std::string FKnownMessages;
    std::string FShown, FOtherShown;  // scratch for names as messages show them
    std::string FPath;                // scratch for PathOfLink
    std::string FScratch;             // scratch for TargetOfLink
};
