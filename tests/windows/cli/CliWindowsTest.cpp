#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "cli/FileWalk.h"
#include "tests/windows/TestSupport.h"

namespace {

// The real listing of a folder, with what the test sets in place of what a
// file system under Wine can't show: reparse points of each kind, a listing
// that stops on an error.
struct TMadeUpListing {
    static inline std::map<std::wstring, DWORD> Tags;  // name -> reparse tag
    static inline int EntriesBeforeError = -1;         // -1: the listing ends as the system ends it
    static inline DWORD Error = 0;
    static inline int Given = 0;

    static void Dress(WIN32_FIND_DATAW* data)
    {
        const auto tag = Tags.find(data->cFileName);
        if (tag == Tags.end()) return;
        data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        data->dwReserved0 = tag->second;
    }
    static TFolderCalls Calls(std::map<std::wstring, DWORD> tags, int entriesBeforeError = -1, DWORD error = 0)
    {
        Tags = std::move(tags);
        EntriesBeforeError = entriesBeforeError;
        Error = error;
        Given = 0;
        return {
            .FindFirst =
                [](const wchar_t* pattern, WIN32_FIND_DATAW* data) {
                    if (EntriesBeforeError == 0) {
                        SetLastError(Error);
                        return INVALID_HANDLE_VALUE;
                    }
                    const HANDLE find = FindFirstFileW(pattern, data);
                    if (find != INVALID_HANDLE_VALUE) Dress(data);
                    ++Given;
                    return find;
                },
            .FindNext = [](HANDLE find, WIN32_FIND_DATAW* data) -> BOOL {
                if (Given == EntriesBeforeError) {
                    SetLastError(Error);
                    return FALSE;
                }
                if (!FindNextFileW(find, data)) return FALSE;
                Dress(data);
                ++Given;
                return TRUE;
            },
        };
    }
};

std::vector<std::string> Walk(const std::string& folder, const TFolderCalls& calls,
                              std::vector<TWalkFailure>* failures = nullptr)
{
    std::vector<TFilePath> files;
    std::vector<TWalkFailure> seen;
    ListHtmlFiles(folder, true, files, seen, calls);
    if (failures) *failures = seen;
    std::vector<std::string> names;
    for (const TFilePath& file : files) names.push_back(file.Shown().substr(folder.size() + 1));
    return names;
}

// Only links and junctions (reparse points that stand for another name) are
// passed over: a page a server de-duplicated, or one kept in the cloud, is a page.
TEST(CliFolderWalk, SkipsOnlyNameSurrogateReparsePoints)
{
    TempFolder folder("cli-reparse");
    for (const char* name : {"a.html", "dedup.html", "link.html", "cloud.htm"})
        folder.Make(name, "<a href=\"d/x.html\">");
    for (const char* name : {"junction", "synced"}) {
        folder.MakeFolder(name);
        folder.Make(std::string(name) + "\\p.html", "<a href=\"d/x.html\">");
    }
    const std::map<std::wstring, DWORD> tags = {{L"dedup.html", IO_REPARSE_TAG_DEDUP},
                                                {L"link.html", IO_REPARSE_TAG_SYMLINK},
                                                {L"cloud.htm", IO_REPARSE_TAG_CLOUD},
                                                {L"junction", IO_REPARSE_TAG_MOUNT_POINT},
                                                {L"synced", IO_REPARSE_TAG_CLOUD_6}};
    std::vector<TWalkFailure> failures;
    EXPECT_EQ(Walk(folder.Path(), TMadeUpListing::Calls(tags), &failures),
              (std::vector<std::string>{"a.html", "cloud.htm", "dedup.html", "synced\\p.html"}));
    EXPECT_TRUE(failures.empty());
}

// A listing that ends on an error other than "no more files" fails with the
// folder's path; the pages seen before it are still converted.
TEST(CliFolderWalk, ListingThatFailsIsReported)
{
    TempFolder folder("cli-listing");
    for (const char* name : {"a.html", "b.html", "c.html"}) folder.Make(name, "x");
    std::vector<TWalkFailure> failures;
    // ".", "..", then a.html.
    EXPECT_EQ(Walk(folder.Path(), TMadeUpListing::Calls({}, 3, ERROR_ACCESS_DENIED), &failures),
              std::vector<std::string>{"a.html"});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Path, folder.Path());
    EXPECT_STREQ(failures[0].What, "folder cannot be read to its end");
    EXPECT_EQ(failures[0].SystemError, ERROR_ACCESS_DENIED);

    EXPECT_TRUE(Walk(folder.Path(), TMadeUpListing::Calls({}, 0, ERROR_ACCESS_DENIED), &failures).empty());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_STREQ(failures[0].What, "folder cannot be read");
    // A search that matches nothing is an empty folder, not a failure.
    EXPECT_TRUE(Walk(folder.Path(), TMadeUpListing::Calls({}, 0, ERROR_FILE_NOT_FOUND), &failures).empty());
    EXPECT_TRUE(failures.empty());
}

}  // namespace
