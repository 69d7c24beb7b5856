// The usual fill asks the shell once per kind of item where the kind decides;
// filled item by item instead, every item must look the same.
#include "ShellViewFixture.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <set>

namespace {

struct TShownItem {
    std::string Caption;
    std::vector<std::string> Cells;  // as the control shows them
    int Image = 0;
    int Overlay = 0;
    ULONGLONG Size = 0;
    std::wstring WideName;
    bool Folder = false;
    bool Selected = false;

    bool operator==(const TShownItem& other) const
    {
        return Caption == other.Caption && Cells == other.Cells && Image == other.Image && Overlay == other.Overlay &&
               Size == other.Size && WideName == other.WideName && Folder == other.Folder &&
               Selected == other.Selected;
    }
};

std::ostream& operator<<(std::ostream& out, const TShownItem& item)
{
    out << "{" << item.Caption << " |";
    for (const std::string& cell : item.Cells) out << " " << cell << " |";
    return out << " image " << item.Image << " overlay " << item.Overlay << " size " << item.Size
               << (item.Folder ? " folder" : "") << (item.Selected ? " selected}" : "}");
}

std::wstring WidePath(const std::string& path)
{
    std::wstring wide(path.size() + 1, L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size())) - 1));
    return wide;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// A 16x16 icon of one colour: an icon file of its own.
std::string IconFile()
{
    std::string bytes;
    auto put = [&bytes](unsigned value, int width) {
        for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const unsigned imageSize = 40 + 16 * 16 * 4 + 16 * 4;
    put(0, 2), put(1, 2), put(1, 2);                                            // header: an icon, one image
    put(16, 1), put(16, 1), put(0, 1), put(0, 1), put(1, 2), put(32, 2), put(imageSize, 4), put(22, 4);
    put(40, 4), put(16, 4), put(32, 4), put(1, 2), put(32, 2), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4),
        put(0, 4);
    for (int i = 0; i < 16 * 16; ++i) put(0xFF2040C0, 4);
    bytes.append(16 * 4, '\0');
    return bytes;
}

// Folders that can carry icons of their own: "custom" (read-only, with a
// desktop.ini), "inionly" (a desktop.ini alone) and "systemfolder" (the
// system attribute). Gives the desktop.ini's text.
std::string MakeFoldersWithIcons(const TFixtureTree& tree)
{
    WriteBytes(tree.At("picture.ico"), IconFile());
    const std::string ini = "[.ShellClassInfo]\r\nIconResource=" + tree.At("picture.ico") + ",0\r\nIconFile=" +
                            tree.At("picture.ico") + "\r\nIconIndex=0\r\n";
    const std::string custom = tree.Folder("custom");
    WriteBytes(custom + "\\desktop.ini", ini);
    SetFileAttributesA(custom.c_str(), FILE_ATTRIBUTE_READONLY);
    WriteBytes(tree.Folder("inionly") + "\\desktop.ini", ini);
    SetFileAttributesA(tree.Folder("systemfolder").c_str(), FILE_ATTRIBUTE_SYSTEM);
    return ini;
}

class FileViewFillTest : public ShellViewTest {
protected:
    TFileView* ItemByItem = nullptr;

    // Each row as the control shows it (texts, image, overlay, selection) and
    // what the list keeps of its item.
    std::vector<TShownItem> Shown(TFileView* list)
    {
        std::vector<TShownItem> shown;
        EXPECT_EQ(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0), list->Items().Count());
        for (int i = 0; i < list->Items().Count(); ++i) {
            TListItem* item = list->Items()[i];
            LVITEMA row{};
            row.mask = LVIF_IMAGE | LVIF_STATE;
            row.iItem = i;
            row.stateMask = LVIS_OVERLAYMASK | LVIS_SELECTED;
            SendMessageA(list->Handle(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&row));
            EXPECT_EQ(row.iImage, item->ImageIndex());
            EXPECT_EQ(static_cast<int>((row.state & LVIS_OVERLAYMASK) >> 8), item->OverlayIndex());
            EXPECT_EQ((row.state & LVIS_SELECTED) != 0, item->Selected());
            TShownItem one{item->Caption(), {}, row.iImage, static_cast<int>((row.state & LVIS_OVERLAYMASK) >> 8),
                           list->FileSize(item), list->WideFileName(item), list->IsFolder(item),
                           (row.state & LVIS_SELECTED) != 0};
            for (int column = 0; column < 4; ++column) one.Cells.push_back(CellText(i, column, list));
            shown.push_back(std::move(one));
        }
        return shown;
    }

    void ExpectSameRows(const std::string& folder, const std::string& when)
    {
        const std::vector<TShownItem> fast = Shown(List), alone = Shown(ItemByItem);
        ASSERT_EQ(fast.size(), alone.size()) << folder << when;
        for (std::size_t i = 0; i < fast.size(); ++i)
            EXPECT_EQ(fast[i], alone[i]) << folder << when << " item " << i;
    }

    // A click on a column header of either list, as its control reports it.
    static void ClickColumn(TFileView* list, int column)
    {
        NMLISTVIEW click{};
        click.hdr.hwndFrom = list->Handle();
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageA(GetParent(list->Handle()), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    }

    FileViewFillTest()
    {
        ItemByItem = new TFileView(Host.get());
        ItemByItem->SetParent(Host.get());
        ItemByItem->PerItemFill = true;
    }

    // `fromDirectory`: the usual fill reads the folder's directory, not the
    // shell's enumeration (a plain file-system folder).
    void ExpectSameFill(const std::string& folder, bool fromDirectory)
    {
        TPidl pidl = ParsePath(folder);
        ASSERT_TRUE(pidl) << folder;
        for (TViewStyle style : {TViewStyle::vsReport, TViewStyle::vsIcon}) {
            List->SetViewStyle(style);
            ItemByItem->SetViewStyle(style);
            const std::size_t enumerations = Desktop.Calls["EnumObjects"];
            List->SetFolderPidl(pidl.get());
            EXPECT_EQ(Desktop.Calls["EnumObjects"] == enumerations, fromDirectory) << folder;
            ItemByItem->SetFolderPidl(pidl.get());
            ExpectSameRows(folder, "");
            EXPECT_EQ(List->TotalFileSize(), ItemByItem->TotalFileSize());
            EXPECT_EQ(List->TotalFileSize64(), ItemByItem->TotalFileSize64());
        }
        // The same items selected in both: every sort, each way, moves them
        // alike, and the selection goes with its items.
        for (TFileView* list : {List, ItemByItem})
            for (int i = 0; i < list->Items().Count(); i += 3) list->Items()[i]->SetSelected(true);
        const auto selectedNames = [this] {
            std::set<std::wstring> names;
            for (TListItem* item = List->Selected(); item; item = List->GetNextSelected(item))
                names.insert(List->WideFileName(item));
            return names;
        };
        const std::set<std::wstring> selected = selectedNames();
        ASSERT_FALSE(selected.empty());
        // The sort directions are shared: each list's click turns its column
        // the same way.
        int directions[4] = {SortDirections[0], SortDirections[1], SortDirections[2], SortDirections[3]};
        for (int column : {1, 2, 3, 0, 0, 2}) {
            ClickColumn(List, column);
            SortDirections[column] = directions[column];
            ClickColumn(ItemByItem, column);
            ExpectSameRows(folder, " sorted by column " + std::to_string(column));
            EXPECT_EQ(selectedNames(), selected) << "sorted by column " << column;
            std::copy(std::begin(SortDirections), std::end(SortDirections), std::begin(directions));
        }
    }
};

TEST_F(FileViewFillTest, EveryItemLooksAsWhenAskedAlone)
{
    TFixtureTree tree("FillSame");
    for (const char* name : {"a.html", "B.HTM", "c.shtml", "d.txt", "e.unregistered", "noext", "x.html.bak",
                             "表示.html", "ソフト.htm", "予定表"})
        tree.File(name, 700);
    SetHidden(tree.File("hidden.html", 10));
    SetHidden(tree.File(".profile", 3));
    const std::string readOnly = tree.File("readonly.htm", 2000);
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    tree.Shortcut("link.lnk", tree.At("a.html"));
    tree.Shortcut("リンク.lnk", tree.At("表示.html"));
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, sizeof system);
    ASSERT_TRUE(CopyFileA((std::string(system) + "\\notepad.exe").c_str(), tree.At("tool.exe").c_str(), FALSE));
    WriteBytes(tree.At("second.ico"), IconFile());
    tree.Folder("plain");
    tree.Folder("日本語フォルダ");
    SetHidden(tree.Folder("hiddenfolder"));
    const std::string ini = MakeFoldersWithIcons(tree);
    // A folder whose desktop.ini can rename its files.
    const std::string custom = tree.At("custom");
    tree.File("custom\\inner.html", 5);
    tree.File("custom\\inner.txt", 5);
    WriteBytes(custom + "\\desktop.ini", ini + "[LocalizedFileNames]\r\ninner.html=Renamed page\r\n");

    // Names the ANSI code page lacks, and time stamps one second apart (the
    // shell's items keep two-second steps: they sort as equal).
    for (const wchar_t* name : {L"caf\u00e9.html", L"\ud55c\uae00.htm", L"\u00c5ngstr\u00f6m"}) {
        const HANDLE file = CreateFileW((WidePath(tree.Path()) + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    SetLastWrite(tree.At("a.html"), 2020, 3, 4, 5, 6, 7);
    SetLastWrite(tree.At("B.HTM"), 2020, 3, 4, 5, 6, 6);
    SetLastWrite(tree.At("c.shtml"), 2020, 3, 4, 5, 6, 8);

    ExpectSameFill(tree.Path(), true);
    ExpectSameFill(custom, false);
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileViewFillTest, AFolderOfManyItemsIsInTheSameOrder)
{
    // Enough entries for the fill's name order to be kept in several runs
    // merged as the read goes on: names the keys decide, names left to the
    // locale (a hyphen, Japanese, the same first sixteen characters), folders
    // among files, letter case mixed.
    TFixtureTree tree("FillMany");
    for (int i = 0; i < 600; ++i) {
        const std::string n = std::to_string((i * 7919) % 600);
        switch (i % 6) {
        case 0: tree.File("page" + n + ".html", static_cast<std::size_t>(i)); break;
        case 1: tree.File("Page-" + n + ".htm", 3); break;
        case 2: tree.File("ページ" + n + ".html", 5); break;
        case 3: tree.File("averyverylongname" + n + ".TXT", 7); break;
        case 4: tree.File("averyverylongnamf" + n, 9); break;
        default: tree.Folder((i % 12 == 5 ? "Dir" : "dir-") + n); break;
        }
    }
    ExpectSameFill(tree.Path(), true);
}

TEST_F(FileViewFillTest, AHostThatChangesTheItemsDuringAFillGetsTheWholeSort)
{
    // A host's OnInsert may reorder or delete the items the fill has added
    // so far: the fill's own runs then no longer hold the list's items, and
    // the name order is made anew from the list as it stands.
    TFixtureTree tree("FillChanged");
    for (int i = 0; i < 700; ++i) tree.File("page" + std::to_string((i * 7919) % 700) + ".html", 1);
    const TPidl pidl = ParsePath(tree.Path());
    List->SetFolderPidl(pidl.get());
    std::vector<std::wstring> expected;
    for (int i = 0; i < List->Items().Count(); ++i) expected.push_back(List->WideFileName(List->Items()[i]));
    ASSERT_EQ(expected.size(), 700u);

    for (bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "an item deleted" : "the items sorted backwards");
        int inserted = 0;
        std::wstring deleted;
        List->OnInsert = [&](TWinControl*, TListItem*) {
            if (++inserted != 400) return;
            if (deleting) {
                deleted = List->WideFileName(List->Items()[0]);
                List->Items().Delete(List->Items()[0]);
            } else {
                List->CustomSort([](TListItem* a, TListItem* b, LPARAM) { return a->Caption() < b->Caption() ? 1 : -1; }, 0);
            }
        };
        List->RefreshList();
        List->OnInsert = nullptr;
        std::vector<std::wstring> shown;
        for (int i = 0; i < List->Items().Count(); ++i) shown.push_back(List->WideFileName(List->Items()[i]));
        std::vector<std::wstring> wanted = expected;
        if (deleting) wanted.erase(std::find(wanted.begin(), wanted.end(), deleted));
        EXPECT_EQ(shown, wanted);
    }
}

TEST_F(FileViewFillTest, HiddenSystemItemsAreListedWhereTheShellListsThem)
{
    // With hidden items asked for, one shell lists hidden system items too and
    // another leaves them out: a directory holding any is checked against the
    // shell's own enumeration (hence one enumeration) and shows what it shows.
    TFixtureTree tree("FillProtected");
    for (const char* name : {"a.html", "b.html"}) tree.File(name, 10);
    SetHidden(tree.File("hidden.html", 10));
    SetFileAttributesA(tree.File("protected.html", 10).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesA(tree.Folder("protectedfolder").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    tree.Folder("plain");
    ExpectSameFill(tree.Path(), false);
}

TEST_F(FileViewFillTest, ItemsUnlikeTheirKindTeachItNothing)
{
    // With extensions hidden, as Windows has it: ".html" is shown whole,
    // every other page without its extension, whichever the shell lists first.
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0, nullptr,
                    0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const auto hide = [key](DWORD value) {
        RegSetValueExA(key, "HideFileExt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    };
    hide(1);
    TFixtureTree tree("FillUnlike");
    for (const char* name : {".html", "a.html", "b.html", "z.html"}) tree.File(name, 10);
    tree.Folder("plain");
    tree.Folder("tools.{21EC2020-3AEA-1069-A2DD-08002B30309D}");
    tree.Folder("zplain");
    ExpectSameFill(tree.Path(), true);
    hide(0);
    RegCloseKey(key);
}

TEST_F(FileViewFillTest, TheDesktopLooksAsWhenAskedAlone)
{
    TPidl desktop;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &PidlOut(desktop)), S_OK);
    List->SetFolderPidl(desktop.get());
    ItemByItem->SetFolderPidl(desktop.get());
    const std::vector<TShownItem> fast = Shown(List), alone = Shown(ItemByItem);
    ASSERT_GT(fast.size(), 0u);
    EXPECT_EQ(fast, alone);    // Its items from other folders and its virtual ones have no file names to
    // sort by: the order is still the shell's own.
    for (int i = 1; i < List->Items().Count(); ++i) {
        const auto before = static_cast<LPCITEMIDLIST>(List->Items()[i - 1]->Data);
        const auto after = static_cast<LPCITEMIDLIST>(List->Items()[i]->Data);
        EXPECT_LE(CompareItemIDs(DesktopFolder.Get(), before, after), 0)
            << fast[static_cast<std::size_t>(i) - 1].Caption << " before " << fast[static_cast<std::size_t>(i)].Caption;
    }
}

// The tree's children the same way: icons, texts, expand buttons, order.
TEST_F(FileViewFillTest, EveryChildNodeLooksAsWhenAskedAlone)
{
    TFixtureTree tree("FillNodes");
    tree.Folder("plain");
    tree.Folder("another");
    tree.Folder("日本語フォルダ");
    tree.Folder("withsub");
    tree.Folder("withsub\\inner");
    SetHidden(tree.Folder("hiddenfolder"));
    tree.File("page.html");
    MakeFoldersWithIcons(tree);

    struct TShownNode {
        std::string Text;
        int Image, Selected;
        bool HasChildren;
        bool operator==(const TShownNode& o) const
        {
            return Text == o.Text && Image == o.Image && Selected == o.Selected && HasChildren == o.HasChildren;
        }
    };
    auto children = [&](bool perItem) {
        auto* view = new TFolderView(Host.get());
        view->SetParent(Host.get());
        view->PerItemFill = perItem;
        view->RefreshTree();
        view->SelectPath(tree.Path());
        std::vector<TShownNode> shown;
        TTreeNode* node = view->Selected();
        if (!node) return shown;
        node->Expand(false);
        for (TTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
            shown.push_back({child->Text(), child->ImageIndex(), child->SelectedIndex(), child->HasChildren()});
        delete view;
        return shown;
    };
    const std::vector<TShownNode> fast = children(false), alone = children(true);
    ASSERT_EQ(fast.size(), 8u);
    ASSERT_EQ(alone.size(), fast.size());
    for (std::size_t i = 0; i < fast.size(); ++i)
        EXPECT_TRUE(fast[i] == alone[i]) << fast[i].Text << " " << fast[i].Image << "/" << fast[i].Selected << " vs "
                                         << alone[i].Text << " " << alone[i].Image << "/" << alone[i].Selected;
}

}  // namespace
