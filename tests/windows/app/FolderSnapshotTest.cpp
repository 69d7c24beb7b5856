// One listing of a folder, looked up by name: what Select all and the status
// bar ask of every item.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/FolderSnapshot.h"
#include "conversion/FileStorePath.h"
#include "tests/windows/TestSupport.h"
#include "tests/windows/app/FileSize.h"

namespace {

TEST(FolderSnapshot, FindsEveryEntryByItsExactNameWithItsKindAndSize)
{
    TempFolder folder("Snapshot");
    folder.Make("a.html", std::string(20, 'a'));
    folder.MakeFolder("sub");
    // Many names: the lookup must reach each through whatever names share its slots.
    for (int i = 0; i < 1000; ++i) folder.Make("page" + std::to_string(i) + ".html", std::string(i % 7, 'p'));
    const std::wstring wideFolder = AnsiToWide(folder.Path());
    const std::wstring korean = L"\uD55C\uAD6D\uC5B4.html";
    SetFileSize(wideFolder + L"\\" + korean, 5ULL << 30);  // a size past 32 bits

    const TFolderSnapshot snapshot(wideFolder);
    EXPECT_EQ(snapshot.Folder(), wideFolder);
    struct Case {
        std::wstring Name;
        bool Listed;
        bool IsFolder;
        unsigned long long Size;
    };
    const Case cases[] = {
        {L"a.html", true, false, 20},
        {L"sub", true, true, 0},
        {korean, true, false, 5ULL << 30},
        {L"page0.html", true, false, 0},
        {L"page999.html", true, false, 999 % 7},
        {L"A.HTML", false, false, 0},  // another spelling is for the file system to say
        {L"a.htm", false, false, 0},
        {L"page1000.html", false, false, 0},
        {L"", false, false, 0},
    };
    for (const Case& c : cases) {
        const TFolderSnapshot::TEntry* entry = snapshot.Find(c.Name);
        ASSERT_EQ(entry != nullptr, c.Listed) << WideToAnsi(c.Name);
        if (!entry) continue;
        EXPECT_EQ((entry->Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, c.IsFolder) << WideToAnsi(c.Name);
        if (!c.IsFolder) {
            EXPECT_EQ(entry->Size, c.Size) << WideToAnsi(c.Name);
        }
    }
    int found = 0;
    for (int i = 0; i < 1000; ++i) found += snapshot.Find(L"page" + std::to_wstring(i) + L".html") != nullptr;
    EXPECT_EQ(found, 1000);
}

TEST(FolderSnapshot, AFolderThatCannotBeListedHoldsNothing)
{
    for (const std::wstring& folder : {std::wstring(), std::wstring(L"C:\\no such folder here"),
                                       std::wstring(L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}")}) {
        const TFolderSnapshot snapshot(folder);
        EXPECT_EQ(snapshot.Find(L"a.html"), nullptr);
        EXPECT_EQ(snapshot.Find(L"."), nullptr);
    }
}

}  // namespace
