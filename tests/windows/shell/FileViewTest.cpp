// The file list over real folders under Wine.
#include "ShellViewFixture.h"

#include <algorithm>
#include <functional>
#include <map>

#include "conversion/LinkData.h"
#include "shell/FileItem.h"
#include "vcl/ViewSupport.h"
#include "vcl/Cursor.h"
#include "vcl/Exception.h"

namespace {

using FileViewTest = ShellViewTest;

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileViewTest, EmptyMaskListsEverythingHiddenIncludedInNameOrder)
{
    TFixtureTree tree("ListAll");
    tree.File("b.txt");
    tree.File("A.html");
    SetHidden(tree.File(".profile"));
    SetHidden(tree.File("secret.htm"));
    SetHidden(tree.Folder("zhidden"));
    tree.Folder("sub");
    Show(tree.Path());
    EXPECT_EQ(Sorted(Names()), Sorted({"b.txt", "A.html", ".profile", "secret.htm", "zhidden", "sub"}));
    // The folder's own order: folders first, then names ignoring case.
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub", "zhidden", ".profile", "A.html", "b.txt", "secret.htm"}));
    EXPECT_EQ(CellText(3, 0), List->Items()[3]->Caption());
    EXPECT_EQ(List->ViewStyle(), TViewStyle::vsIcon);  // the style filling ran in is gone again
    EXPECT_EQ(ScreenCursor(), TCursor::crDefault);
}

// The control shows the items' texts in both string forms, and a text changed later.
TEST_F(FileViewTest, ControlShowsTheItemsTextsAsTheyChange)
{
    TFixtureTree tree("CellTexts");
    tree.File("\x93\xfa\x96\x7b\x8c\xea.html", 5);  // 日本語.html
    Show(tree.Path());
    ASSERT_EQ(List->Items().Count(), 1);
    TListItem* item = List->Items()[0];
    ASSERT_FALSE(item->SubItems().empty());
    EXPECT_EQ(CellText(0, 0), item->Caption());
    EXPECT_EQ(CellText(0, 2), item->SubItems()[1]);

    wchar_t wide[64] = L"";
    LVITEMW asked{};
    asked.pszText = wide;
    asked.cchTextMax = 64;
    SendMessageW(List->Handle(), LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&asked));
    EXPECT_EQ(std::wstring(wide).substr(0, 3), L"\u65e5\u672c\u8a9e");

    item->SetCaption("renamed");
    item->SetSubItem(1, "another type");
    EXPECT_EQ(CellText(0, 0), "renamed");
    EXPECT_EQ(CellText(0, 2), "another type");
}

TEST_F(FileViewTest, MaskKeepsMatchingExtensionsAndEveryFolder)
{
    TFixtureTree tree("ListMask");
    for (const char* name : {"INDEX.HTML", "a.Htm", "b.shtml", "c.html.bak", "readme", "d.txt", "html", "表示.html",
                             "ソフト.htm", "予定表"})
        tree.File(name);
    tree.Folder("folder.txt");
    tree.Folder("plain");
    TStringList mask;
    for (const char* entry : kPageExtensions) mask.Add(entry);
    List->SetMask(&mask);
    List->SetMask(nullptr);  // ignored
    EXPECT_EQ(List->Mask().Count(), 3);
    Show(tree.Path());
    EXPECT_EQ(Sorted(Names()),
              Sorted({"INDEX.HTML", "a.Htm", "b.shtml", "表示.html", "ソフト.htm", "folder.txt", "plain"}));

    TListItem* folder = Item("plain");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->SubItems().at(0), "");     // no size for a folder
    EXPECT_NE(folder->SubItems().at(1), "");     // its type
    EXPECT_NE(folder->SubItems().at(2), "");     // its date

    TStringList wrong;
    wrong.Add("*.html");
    wrong.Add("html");
    List->SetMask(&wrong);
    List->RefreshList();
    EXPECT_EQ(Sorted(Names()), Sorted({"folder.txt", "plain"}));
}

TEST_F(FileViewTest, SizeAndDateTextsAndTheirTotal)
{
    TFixtureTree tree("ListTexts");
    const struct {
        const char* Name;
        std::size_t Size;
        const char* Text;
    } files[] = {
        {"s0.html", 0, "       0KB"},    {"s511.html", 511, "       0KB"},   {"s512.html", 512, "       1KB"},
        {"s1536.html", 1536, "       2KB"}, {"s2560.html", 2560, "       3KB"}, {"s1m.html", 1048576, "   1,024KB"},
    };
    DWORD total = 0;
    for (const auto& f : files) {
        tree.File(f.Name, f.Size);
        total += static_cast<DWORD>(f.Size);
    }
    tree.File("skipped.txt", 5000);
    SetLastWrite(tree.At("s512.html"), 2001, 3, 4, 5, 6, 59);
    tree.Folder("sub");
    TStringList mask;
    mask.Add(".html");
    List->SetMask(&mask);
    Show(tree.Path());

    ASSERT_EQ(List->Items().Count(), 7);
    for (const auto& f : files) {
        TListItem* item = Item(f.Name);
        ASSERT_NE(item, nullptr) << f.Name;
        EXPECT_EQ(item->SubItems().at(0), f.Text) << f.Name;
        EXPECT_EQ(CellText(item->Index(), 1), f.Text) << f.Name;
        EXPECT_NE(item->SubItems().at(1), "") << f.Name;
    }
    EXPECT_EQ(Item("s512.html")->SubItems().at(2), "01/03/04 05:06");
    EXPECT_EQ(List->TotalFileSize(), total);  // the mask left out skipped.txt; the folder adds 0
}

// Sizes past 4 GiB (a sparse file), a name the ANSI code page cannot hold,
// and a folder: what the main window reads of each item.
TEST_F(FileViewTest, ItemsCarryTheirByteCountWideNameAndKind)
{
    TFixtureTree tree("ListFacts");
    const ULONGLONG big = 5ull * 1024 * 1024 * 1024 + 7;
    {
        HANDLE file = CreateFileA(tree.At("big.html").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(big);
        ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }
    const std::wstring korean = L"\uD55C\uAD6D\uC5B4.html";  // not in code page 932
    {
        std::wstring path(tree.Path().begin(), tree.Path().end());
        HANDLE file = CreateFileW((path + L"\\" + korean).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, "abc", 3, &written, nullptr);
        CloseHandle(file);
    }
    tree.File("表示.html", 1000);
    tree.Folder("sub");
    Show(tree.Path());
    ASSERT_EQ(List->Items().Count(), 4);

    std::map<std::wstring, TListItem*> byName;
    for (int i = 0; i < List->Items().Count(); ++i) byName[List->WideFileName(List->Items()[i])] = List->Items()[i];
    ASSERT_EQ(byName.size(), 4u);
    ASSERT_TRUE(byName.count(L"big.html") && byName.count(korean) && byName.count(L"\u8868\u793A.html") &&
                byName.count(L"sub"));
    EXPECT_EQ(List->FileSize(byName[L"big.html"]), big);
    EXPECT_EQ(List->FileSize(byName[korean]), 3u);
    EXPECT_FALSE(List->IsFolder(byName[korean]));
    EXPECT_TRUE(List->IsFolder(byName[L"sub"]));
    EXPECT_EQ(List->TotalFileSize64(), big + 3 + 1000 + List->FileSize(byName[L"sub"]));
    EXPECT_EQ(List->TotalFileSize(), static_cast<DWORD>(List->TotalFileSize64()));  // wraps at 2^32
    EXPECT_EQ(List->FileSize(nullptr), 0u);
    EXPECT_EQ(List->WideFileName(nullptr), L"");
}

// What the list read of a folder's directory holds until anything in the
// folder changes; the change may reach the watch a moment later.
TEST_F(FileViewTest, FactsReadFromTheDirectoryHoldUntilTheFolderChanges)
{
    const auto stale = [this] {
        for (int i = 0; i < 100; ++i, Sleep(10))
            if (!List->FactsCurrent()) return true;
        return false;
    };
    struct Case {
        const char* Name;
        std::function<void(const TFixtureTree&)> Change;
    };
    const Case cases[] = {
        {"a file grown", [](const TFixtureTree& tree) { tree.File("a.html", 2000); }},
        {"a file made", [](const TFixtureTree& tree) { tree.File("new.txt"); }},
        {"a file removed", [](const TFixtureTree& tree) { DeleteFileA(tree.At("a.html").c_str()); }},
        {"a file renamed",
         [](const TFixtureTree& tree) { MoveFileA(tree.At("a.html").c_str(), tree.At("b.html").c_str()); }},
        {"a file hidden", [](const TFixtureTree& tree) { SetHidden(tree.At("a.html")); }},
        {"a write time", [](const TFixtureTree& tree) { SetLastWrite(tree.At("a.html"), 2001, 3, 4, 5, 6, 7); }},
        {"a folder made", [](const TFixtureTree& tree) { tree.Folder("sub2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixtureTree tree("ListFactsHold");
        tree.File("a.html", 1000);
        tree.Folder("sub");
        Show(tree.Path());
        ASSERT_EQ(List->Items().Count(), 2);
        EXPECT_TRUE(List->FactsCurrent());
        EXPECT_TRUE(List->FileAttributes(Item("sub")) & FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_FALSE(List->FileAttributes(Item("a.html")) & FILE_ATTRIBUTE_DIRECTORY);
        c.Change(tree);
        EXPECT_TRUE(stale());
        List->RefreshList();  // read anew: the facts hold again
        EXPECT_TRUE(List->FactsCurrent());
        Show(tree.Path());
    }
    // The desktop's items come through the shell's enumeration.
    TPidl desktop;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &PidlOut(desktop)), S_OK);
    List->SetFolderPidl(desktop.get());
    EXPECT_FALSE(List->FactsCurrent());
}

// A left click on a column header of the report view, posted through the
// queue as the mouse sends it, and the queue emptied.
void ClickHeaderWithMouse(TFileView* list, int column)
{
    auto header = reinterpret_cast<HWND>(SendMessageA(list->Handle(), LVM_GETHEADER, 0, 0));
    RECT rect{};
    ASSERT_TRUE(SendMessageA(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&rect)));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PostMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(header, WM_LBUTTONUP, 0, at);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Sizes under 512 bytes all read "0KB", and "99/12/31" sorts after
// "00/01/01" as text: the columns order by byte count and time stamp.
TEST_F(FileViewTest, SortsByNameAfterRefreshAndByColumnOnHeaderClicks)
{
    TFixtureTree tree("ListSort");
    tree.File("a.html", 300);
    tree.File("b.html", 100);
    tree.File("c.html", 20000);
    tree.Folder("sub");
    SetLastWrite(tree.At("a.html"), 2000, 1, 1, 0, 0, 0);
    SetLastWrite(tree.At("b.html"), 1999, 12, 31, 23, 59, 0);
    SetLastWrite(tree.At("c.html"), 2005, 6, 1, 12, 0, 0);
    SetLastWrite(tree.At("sub"), 2020, 6, 1, 12, 0, 0);
    int columnEvents = 0;
    List->OnColumnClick = [&](TWinControl*, int) { ++columnEvents; };
    List->SetViewStyle(TViewStyle::vsReport);
    Show(tree.Path());
    using Order = std::vector<std::string>;
    EXPECT_EQ(Names(), (Order{"sub", "a.html", "b.html", "c.html"}));
    EXPECT_EQ(std::vector<int>(SortDirections, SortDirections + 4), (std::vector<int>{1, 1, 1, 1}));

    ClickHeaderWithMouse(List, 1);  // size, descending; the folder shows none
    EXPECT_EQ(Names(), (Order{"c.html", "a.html", "b.html", "sub"}));
    ClickHeaderWithMouse(List, 1);  // ascending
    EXPECT_EQ(Names(), (Order{"sub", "b.html", "a.html", "c.html"}));
    ClickHeaderWithMouse(List, 0);  // name: its own factor was still +1, so descending
    EXPECT_EQ(Names(), (Order{"c.html", "b.html", "a.html", "sub"}));
    ClickHeaderWithMouse(List, 3);  // date, descending
    EXPECT_EQ(Names(), (Order{"sub", "c.html", "a.html", "b.html"}));
    ClickHeaderWithMouse(List, 3);  // ascending
    EXPECT_EQ(Names(), (Order{"b.html", "a.html", "c.html", "sub"}));
    ClickHeader(4);  // no such column: nothing
    EXPECT_EQ(Names(), (Order{"b.html", "a.html", "c.html", "sub"}));
    EXPECT_EQ(columnEvents, 0);

    List->RefreshList();
    EXPECT_EQ(Names(), (Order{"sub", "a.html", "b.html", "c.html"}));
    EXPECT_EQ(std::vector<int>(SortDirections, SortDirections + 4), (std::vector<int>{1, 1, 1, 1}));
}

// The name sort's own comparison of plain names gives the locale's order
// (under Wine the real one) of the names as the ANSI code page holds them, for
// every pair: dots before digits before letters, case ignored, a name before
// its longer ones, and the names it leaves to the locale (hyphens,
// apostrophes, underscores, other scripts, names the code page lacks). The
// same through the names' keys (sixteen characters): names that differ
// within them, on either side of the sixteenth, or only after it.
TEST(FileNameOrderTest, AgreesWithTheLocaleForEveryPair)
{
    const std::vector<std::wstring> names{
        L"page1.html", L"page10.html", L"Page2.HTML", L"page.html", L"page", L"PAGE", L"a", L"a.b", L"ab", L"a0",
        L"a.", L"A1b", L"z9.9", L"", L"a-b", L"a'b", L"a_b", L"a b", L"a-", L"ab-", L"\u8868\u793a.html",
        L"caf\u00e9.html", L"cafe.html", L"\ud55c.htm", L"?.htm", L"\uff21.html", L"10", L"9", L".html", L"..a", L"a~",
        L"page1234567.htm", L"page12345678.htm", L"PAGE12345678.HTM", L"page12345678.htm.", L"page12345678.htma",
        L"page12345678.htm-", L"page12345678.htm-a", L"page12345678.ht-", L"page12345678.htmb", L"page1234567-.htm",
        L"page12345678.htmlz", L"page12345678.html-"};
    const auto sign = [](int order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); };
    for (const std::wstring& a : names)
        for (const std::wstring& b : names) {
            const int locale = sign(lstrcmpiA(ViewText(a.c_str(), true).c_str(), ViewText(b.c_str(), true).c_str()));
            EXPECT_EQ(sign(CompareFileNames(a, b)), locale)
                << ViewText(a.c_str(), true) << " against " << ViewText(b.c_str(), true);
            EXPECT_EQ(sign(CompareKeyedNames(a, NameKeyOf(a), b, NameKeyOf(b))), locale)
                << "keyed: " << ViewText(a.c_str(), true) << " against " << ViewText(b.c_str(), true);
        }
}

TEST_F(FileViewTest, ShortcutsCarryOverlayTwoAndJapaneseNamesSurvive)
{
    TFixtureTree tree("ListLinks");
    const std::string target = tree.File("目標.html", 10);
    tree.Shortcut("リンク.lnk", target);
    Show(tree.Path());
    TListItem* link = Item("リンク.lnk");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->OverlayIndex(), 2);
    ASSERT_NE(Item("目標.html"), nullptr);
    EXPECT_EQ(Item("目標.html")->OverlayIndex(), 0);
    EXPECT_GE(Item("目標.html")->ImageIndex(), 0);
}

TEST_F(FileViewTest, AFolderThatCannotBeReadWithoutATreeEmptiesTheList)
{
    TFixtureTree tree("ListRefused");
    tree.File("old.html", 100);
    tree.Folder("drive");
    Show(tree.Path());
    ASSERT_EQ(List->Items().Count(), 2);
    Desktop.Refuse = [](const std::string& path) { return path.find("drive") != std::string::npos; };
    Show(tree.At("drive"));
    EXPECT_EQ(List->Items().Count(), 0);  // no items of the old folder paired with the new one
    EXPECT_EQ(List->TotalFileSize(), 0u);
    std::string shown;
    GetDisplayName(DesktopFolder.Get(), List->FolderPidl(), SHGDN_FORPARSING, shown);
    EXPECT_TRUE(SamePath(shown, tree.At("drive")));
}

// A plain folder is read from its directory: one that is gone when the list
// reads it again shows nothing, as one the shell cannot enumerate.
TEST_F(FileViewTest, AFolderGoneBeforeItsDirectoryIsReadAgainEmptiesTheList)
{
    TFixtureTree tree("ListGone");
    const std::string gone = tree.Folder("gone");
    tree.File("gone\\page.html", 100);
    Show(gone);
    ASSERT_EQ(Names(), std::vector<std::string>{"page.html"});
    ASSERT_TRUE(DeleteFileA(tree.At("gone\\page.html").c_str()));
    ASSERT_TRUE(RemoveDirectoryA(gone.c_str()));
    List->RefreshList();
    EXPECT_EQ(List->Items().Count(), 0);
    EXPECT_EQ(List->TotalFileSize64(), 0u);
    EXPECT_EQ(SendMessageA(List->Handle(), LVM_GETITEMCOUNT, 0, 0), 0);
}

// The item owns its list before the host hears of it: a host that throws
// leaves an item whose list is still there, freed once with the item.
TEST_F(FileViewTest, AnOnInsertThatThrowsLeavesTheItemItsList)
{
    TFixtureTree tree("ListInsertThrows");
    tree.File("a.html");
    tree.File("b.html");
    List->Handle();
    TPidl folder = ParsePath(tree.Path());
    const std::size_t before = Malloc.Live();
    List->OnInsert = [](TWinControl*, TListItem*) { throw Exception("host failed"); };
    EXPECT_THROW(List->SetFolderPidl(folder.get()), Exception);
    ASSERT_EQ(List->Items().Count(), 1);
    // The folder's copy and the one item's list, both still live.
    EXPECT_EQ(Malloc.Live(), before + 2);
    EXPECT_NE(List->WideFileName(List->Items()[0]), L"");
    List->OnInsert = nullptr;
    List->RefreshList();
    EXPECT_EQ(List->Items().Count(), 2);
    EXPECT_EQ(List->ViewStyle(), TViewStyle::vsIcon);
    EXPECT_EQ(ScreenCursor(), TCursor::crDefault);
}

// A file's list cannot be bound as a folder: the list shows nothing, not the
// desktop's items paired with that list, and header clicks find no folder to
// sort by.
TEST_F(FileViewTest, AFolderThatCannotBeBoundShowsNoItems)
{
    TFixtureTree tree("ListUnbound");
    tree.File("old.html", 100);
    const std::string file = tree.File("page.html", 10);
    Show(tree.Path());
    ASSERT_EQ(List->Items().Count(), 2);
    {
        TPidl pidl = ParsePath(file);
        TComPtr<IShellFolder> bound;
        ASSERT_TRUE(FAILED(DesktopFolder->BindToObject(pidl.get(), nullptr, IID_IShellFolder,
                                                       reinterpret_cast<void**>(&bound))) ||
                    !bound);
    }
    Show(file);
    EXPECT_EQ(List->Items().Count(), 0);
    EXPECT_EQ(List->TotalFileSize64(), 0u);
    std::string shown;
    GetDisplayName(DesktopFolder.Get(), List->FolderPidl(), SHGDN_FORPARSING, shown);
    EXPECT_TRUE(SamePath(shown, file));
    for (int column = 0; column < 4; ++column) ClickHeader(column);
    List->RefreshList();
    EXPECT_EQ(List->Items().Count(), 0);

    TPidl desktop;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &PidlOut(desktop)), S_OK);
    List->SetFolderPidl(desktop.get());  // the desktop's empty list is the desktop itself
    EXPECT_GT(List->Items().Count(), 0);
}

// What a timer message does when the queue's messages have their turn.
std::function<void()> TimerAction;

void CALLBACK RunTimerAction(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    std::function<void()> action;
    action.swap(TimerAction);
    if (action) action();
}

// Queues `action` as a timer message that is due when the next fill begins.
void QueueForTheNextFill(std::function<void()> action)
{
    TimerAction = std::move(action);
    SetTimer(nullptr, 0, 1, &RunTimerAction);
    Sleep(50);
}

// A fill lets the queue's messages through; one that shows another folder
// ends the fill at once, and the list is that folder's alone.
TEST_F(FileViewTest, AnotherFolderShownDuringAFillEndsIt)
{
    TFixtureTree big("FillLeft");
    for (int i = 0; i < 40; ++i) big.File("p" + std::to_string(i) + ".html");
    TFixtureTree other("FillOther");
    other.File("only.html", 5);
    List->SetViewStyle(TViewStyle::vsReport);
    List->Handle();
    const TPidl otherPidl = ParsePath(other.Path());
    int inserted = 0;
    List->OnInsert = [&inserted](TWinControl*, TListItem*) { ++inserted; };
    QueueForTheNextFill([&] { List->SetFolderPidl(otherPidl.get()); });
    Show(big.Path());
    EXPECT_EQ(Names(), std::vector<std::string>{"only.html"});
    EXPECT_LT(inserted, 40);
    EXPECT_EQ(List->TotalFileSize64(), 5u);
    EXPECT_EQ(SendMessageA(List->Handle(), LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(List->ViewStyle(), TViewStyle::vsReport);
    EXPECT_EQ(ScreenCursor(), TCursor::crDefault);
    // The list's folder is the one shown last, and reads as such.
    List->RefreshList();
    EXPECT_EQ(Names(), std::vector<std::string>{"only.html"});
}

// A list deleted (or its window destroyed) during its fill: the fill ends
// without touching it, and every item's list is freed (TearDown checks).
TEST_F(FileViewTest, AListOrWindowGoneDuringItsFillEndsIt)
{
    TFixtureTree big("FillGone");
    for (int i = 0; i < 10; ++i) big.File("p" + std::to_string(i) + ".html");
    List->Handle();
    QueueForTheNextFill([&] { DestroyWindow(List->Handle()); });
    Show(big.Path());
    EXPECT_FALSE(List->HandleAllocated());
    EXPECT_EQ(List->Items().Count(), 0);
    Show(big.Path());  // a window made anew shows the folder whole
    EXPECT_EQ(List->Items().Count(), 10);
    EXPECT_EQ(SendMessageA(List->Handle(), LVM_GETITEMCOUNT, 0, 0), 10);

    QueueForTheNextFill([&] {
        delete List;
        List = nullptr;
    });
    TFileView* list = List;
    list->RefreshList();
    EXPECT_EQ(List, nullptr);
}

TEST_F(FileViewTest, WhileLoadingTheFolderIsOnlyStoredAndLoadedReadsIt)
{
    TFixtureTree tree("ListLoading");
    tree.File("x.html");
    Host->BeginLoading();
    Show(tree.Path());
    EXPECT_EQ(List->Items().Count(), 0);
    Host->EndLoading();
    EXPECT_EQ(Names(), std::vector<std::string>{"x.html"});
}

TEST_F(FileViewTest, ViewStyleAndColumnsSurviveTheRefill)
{
    TFixtureTree tree("ListColumns");
    tree.File("x.html");
    List->Handle();
    List->SetViewStyle(TViewStyle::vsReport);
    ASSERT_EQ(List->ColumnCount(), 4);
    EXPECT_EQ(List->Column(0).Caption(), "名前");
    EXPECT_EQ(List->Column(3).Caption(), "更新日時");
    EXPECT_EQ(List->Column(1).Width(), 60);
    List->Column(2).SetWidth(77);
    Show(tree.Path());
    EXPECT_EQ(List->ViewStyle(), TViewStyle::vsReport);
    EXPECT_EQ(List->Column(2).Width(), 77);
    List->SetViewStyle(TViewStyle::vsIcon);
    EXPECT_EQ(List->Column(2).Width(), 77);  // kept where the control reports none
}

}  // namespace
