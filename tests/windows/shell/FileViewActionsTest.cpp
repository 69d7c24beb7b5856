// The list in the sample host, under real input: renames, double clicks,
// dropped files, the hand-over of the selected items to a context menu and a
// drag source, and the links to those components.
#include "SampleFormFixture.h"

#include <functional>
#include <set>

#include "tests/windows/TestSupport.h"
#include "vcl/ViewSupport.h"

namespace {

class FileViewActionsTest : public SampleFormTest {
protected:
    void SetUp() override
    {
        Fixture.Folder("a");
        Fixture.File("a\\x.html", 10);
        Fixture.Folder("b");
        for (const char* name : {"p1.html", "p2.html", "p3.html", "p4.html", "p5.html"}) Fixture.File(name, 10);
    }
    // Clicks the item (so that it is selected and focused) and begins editing it with F2.
    HWND EditCaptionOf(const std::string& name)
    {
        const int index = ItemIndex(name);
        if (index < 0) return nullptr;
        PostLeftClick(List->Handle(), ItemPoint(index));
        Pump();
        PostKey(List->Handle(), VK_F2);
        Pump();
        return reinterpret_cast<HWND>(SendMessageA(List->Handle(), LVM_GETEDITCONTROL, 0, 0));
    }
    TListItem* ItemNamed(const std::string& name)
    {
        const int index = ItemIndex(name);
        return index < 0 ? nullptr : List->Items()[index];
    }
};

TEST_F(FileViewActionsTest, RenamesAFileOrShowsItsNameAgain)
{
    // A name whose full path passes the 259 characters a path can hold.
    const std::string tooLong = std::string(MAX_PATH - Fixture.Path().size() - 6, 'n') + ".html";
    for (bool withoutList : {false, true}) {
        SCOPED_TRACE(withoutList ? "no new list" : "new list");
        Open();
        // Some shells rename without handing back the item's new list.
        Desktop.RenameWithoutList = withoutList;
        TypeIntoLabel(EditCaptionOf("p1.html"), "renamed.html");
        Desktop.RenameWithoutList = false;
        TListItem* item = ItemNamed("renamed.html");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Caption(), "renamed.html");
        EXPECT_TRUE(Exists(Fixture.At("renamed.html")));
        EXPECT_FALSE(Exists(Fixture.At("p1.html")));
        MoveFileA(Fixture.At("renamed.html").c_str(), Fixture.At("p1.html").c_str());
    }

    for (const std::string& refused : {std::string("a:b"), std::string("p2.html"), tooLong}) {
        SCOPED_TRACE(refused);
        TypeIntoLabel(EditCaptionOf("p3.html"), refused);
        TListItem* kept = ItemNamed("p3.html");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->Caption(), "p3.html");
        EXPECT_TRUE(Exists(Fixture.At("p3.html")));
    }
}

TEST_F(FileViewActionsTest, ARenamedItemHoldsItsNewFileNameAndSize)
{
    Fixture.File("one.html", 1);
    Fixture.File("two.html", 2);
    Open();
    // What a host reaches files by: after one -> three and two -> one, the
    // item named one.html is the file of two bytes.
    TypeIntoLabel(EditCaptionOf("one.html"), "three.html");
    TypeIntoLabel(EditCaptionOf("two.html"), "one.html");
    TypeIntoLabel(EditCaptionOf("a"), "a2");
    const struct {
        const char* Name;
        ULONGLONG Size;
        bool Folder;
    } expected[] = {{"one.html", 2, false}, {"three.html", 1, false}, {"a2", 0, true}};
    for (const auto& want : expected) {
        SCOPED_TRACE(want.Name);
        TListItem* item = ItemNamed(want.Name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(List->WideFileName(item), WideOf(want.Name));
        EXPECT_EQ(List->FileSize(item), want.Size);
        EXPECT_EQ(List->IsFolder(item), want.Folder);
    }
    Form.reset();
    MoveFileA(Fixture.At("a2").c_str(), Fixture.At("a").c_str());
}

TEST_F(FileViewActionsTest, ARenamedFolderRenamesItsNodeOnlyWhenTheNodeWasRead)
{
    for (bool read : {true, false}) {
        SCOPED_TRACE(read ? "read" : "never read");
        Open();
        TTreeNode* fixture = Tree->Selected();
        if (read) fixture->Expand(false);
        TypeIntoLabel(EditCaptionOf("a"), "z");
        EXPECT_TRUE(Exists(Fixture.At("z\\x.html")));
        ASSERT_NE(ItemNamed("z"), nullptr);
        fixture->Expand(false);
        EXPECT_EQ(Child(fixture, "a"), nullptr);
        TTreeNode* z = Child(fixture, "z");
        ASSERT_NE(z, nullptr);
        EXPECT_TRUE(SamePath(NodePath(z), Fixture.At("z")));
        EXPECT_EQ(fixture->Count(), 2);  // z and b: no node for the old name
        Form.reset();
        MoveFileA(Fixture.At("z").c_str(), Fixture.At("a").c_str());
    }
}

TEST_F(FileViewActionsTest, ADoubleClickedFolderOpensInTheTree)
{
    Open();
    PostDoubleClick(List->Handle(), ItemPoint(ItemIndex("a")));
    Pump();
    ASSERT_NE(Tree->Selected(), nullptr);
    EXPECT_TRUE(SamePath(NodePath(Tree->Selected()), Fixture.At("a")));
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.At("a")));
    EXPECT_NE(ItemIndex("x.html"), -1);
}

// While it lives, files ending in ".hmopen" open with a command that copies
// the file to "<file>.opened": their default program, seen by what it leaves.
class TOpenCommand {
public:
    TOpenCommand()
    {
        Set(".hmopen", "Hrefmend.TestOpen");
        Set("Hrefmend.TestOpen\\shell\\open\\command", "C:\\windows\\system32\\cmd.exe /c copy \"%1\" \"%1.opened\"");
    }
    ~TOpenCommand()
    {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ".hmopen");
        RegDeleteTreeA(HKEY_CLASSES_ROOT, "Hrefmend.TestOpen");
    }

private:
    static void Set(const char* key, const std::string& value)
    {
        RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, value.c_str(), static_cast<DWORD>(value.size()));
    }
};

// A file deleted behind the list's back, double-clicked before the shell was
// ever asked about it (in a folder of a few hundred, most items have no list
// yet): the list drops it, and opens nothing.
TEST_F(FileViewActionsTest, ADoubleClickedFileThatIsGoneIsDropped)
{
    for (int i = 0; i < 200; ++i) Fixture.File("q" + std::to_string(1000 + i) + ".html", 10);
    Open();
    const int count = List->Items().Count();
    int index = count - 1;
    while (index >= 0 && List->Items()[index]->Data) --index;
    ASSERT_GE(index, 0) << "every item has its list already";
    const std::string name = List->FileName(List->Items()[index]);
    ASSERT_TRUE(DeleteFileA(Fixture.At(name).c_str()));
    PostDoubleClick(List->Handle(), ItemPoint(index));
    Pump();
    EXPECT_EQ(List->Items().Count(), count - 1);
    EXPECT_EQ(ItemIndex(name), -1);
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.Path()));
}

TEST_F(FileViewActionsTest, ADoubleClickedFileOpensOnlyWhereFileExecuteIsOn)
{
    TOpenCommand command;
    const std::string file = Fixture.File("note.hmopen", 4);
    Open();
    int doubleClicks = 0;
    List->OnDblClick = [&](TWinControl*) { ++doubleClicks; };
    for (bool execute : {false, true}) {
        SCOPED_TRACE(execute ? "FileExecute on" : "FileExecute off");
        List->FileExecute = execute;
        PostDoubleClick(List->Handle(), ItemPoint(ItemIndex("note.hmopen")));
        // Seen within five seconds when it starts; a second shows that nothing does.
        for (int wait = 0; wait < (execute ? 50 : 10) && !Exists(file + ".opened"); ++wait) Pump(100);
        EXPECT_EQ(Exists(file + ".opened"), execute);
    }
    EXPECT_EQ(doubleClicks, 2);
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.Path()));
}

TEST_F(FileViewActionsTest, ADropMovesTheTreeToTheFolderOfTheFirstItem)
{
    const std::string japanese = Fixture.Folder("日本語");
    const std::string japaneseFile = Fixture.File("日本語\\ページ.html", 1);
    // A folder whose path passes 255 bytes in the ANSI code page (its name is
    // double-byte characters), and one whose name that code page cannot hold.
    // Two levels, as a Linux name holds at most 255 bytes of UTF-8.
    std::string kanji;
    for (int i = 0; i < 80; ++i) kanji += "漢";
    Fixture.Folder(kanji);
    kanji += "\\" + kanji;
    ASSERT_GT(Fixture.At(kanji).size(), 255u);
    const std::string longFolder = Fixture.Folder(kanji);
    const std::string longFile = Fixture.File(kanji + "\\x.html");
    ASSERT_TRUE(Exists(longFile));
    const std::wstring umlaut = WideOf(Fixture.Path()) + L"\\\u00e4\u00f6";
    ASSERT_TRUE(CreateDirectoryW(umlaut.c_str(), nullptr));
    struct Case {
        std::wstring Dropped;
        std::wstring Selected;
    } cases[] = {
        {WideOf(Fixture.At("a\\x.html")), WideOf(Fixture.At("a"))},
        {WideOf(Fixture.At("a")), WideOf(Fixture.Path())},  // a folder leads to the one that holds it
        {WideOf(japaneseFile), WideOf(japanese)},
        {WideOf(longFile), WideOf(longFolder)},
        {umlaut + L"\\x", umlaut},
    };
    Open();
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.Dropped));
        for (bool wide : {false, true}) {
            // A program of ANSI texts cannot hand over a name the code page lacks.
            if (!wide && test.Selected == umlaut) continue;
            Tree->SelectPath(Fixture.At("b"));
            HDROP drop = wide ? MakeWideDrop({test.Dropped, WideOf(Fixture.At("b"))})
                              : MakeDrop({ViewText(test.Dropped.c_str(), true), Fixture.At("b")});
            PostMessageA(List->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
            Pump();
            ASSERT_NE(Tree->Selected(), nullptr);
            EXPECT_EQ(lstrcmpiW(WideNodePath(Tree->Selected()).c_str(), test.Selected.c_str()), 0)
                << testing::PrintToString(WideNodePath(Tree->Selected()));
            EXPECT_EQ(lstrcmpiW(WideListFolder().c_str(), test.Selected.c_str()), 0);
            EXPECT_EQ(GlobalSize(drop), 0u) << "the drop was not finished";
        }
    }
    // Without a tree the drop is only finished.
    Tree->SelectPath(Fixture.At("b"));
    Tree->SetFileView(nullptr);
    HDROP drop = MakeDrop({Fixture.At("a\\x.html")});
    PostMessageA(List->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    Pump();
    EXPECT_EQ(GlobalSize(drop), 0u);
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.At("b")));
}

TEST_F(FileViewActionsTest, TheSelectedItemsGoToTheContextMenuLastSelectedFirst)
{
    Open();
    auto* menu = new TMenuStandIn(Form.get());
    List->SetContextMenu(menu);
    // Items 1, 3 and 5 of the five pages, picked with Ctrl held.
    const char* picked[] = {"p1.html", "p3.html", "p5.html"};
    PostLeftClick(List->Handle(), ItemPoint(ItemIndex(picked[0])));
    for (const char* name : {picked[1], picked[2]}) PostLeftClick(List->Handle(), ItemPoint(ItemIndex(name)), MK_CONTROL);
    Pump();
    ASSERT_EQ(List->SelCount(), 3);
    const POINT at = ItemPoint(ItemIndex("p5.html"));
    PostRightClick(List->Handle(), at);
    Pump();
    ASSERT_EQ(menu->Calls.size(), 1u);
    const THandOver& call = menu->Calls[0];
    EXPECT_EQ(call.Window, List->Handle());
    EXPECT_EQ(call.Count, 3);
    ASSERT_EQ(call.Paths.size(), 3u);
    EXPECT_TRUE(SamePath(call.Paths[0], Fixture.At("p5.html")));
    EXPECT_TRUE(SamePath(call.Paths[1], Fixture.At("p3.html")));
    EXPECT_TRUE(SamePath(call.Paths[2], Fixture.At("p1.html")));
    POINT screen = at;
    ClientToScreen(List->Handle(), &screen);
    EXPECT_EQ(call.Point.x, screen.x);
    EXPECT_EQ(call.Point.y, screen.y);
    EXPECT_EQ(Form->ContextMenus, 0);

    // The menu key hands over the same items.
    PostKey(List->Handle(), VK_APPS);
    Pump();
    ASSERT_EQ(menu->Calls.size(), 2u);
    EXPECT_EQ(menu->Calls[1].Count, 3);
    EXPECT_EQ(Form->ContextMenus, 0);
}

// The control keeps no items of its own: typing a name and a Shift+click
// range are answered from the list's items, and the host hears of the change.
TEST_F(FileViewActionsTest, TypingANameAndAShiftClickSelectAsInAnyList)
{
    Open();
    int changes = 0;
    List->OnChange = [&changes](TWinControl*, TListItem*) { ++changes; };
    SetFocus(List->Handle());
    PostText(List->Handle(), "p3");
    Pump();
    ASSERT_NE(List->Selected(), nullptr);
    EXPECT_EQ(List->FileName(List->Selected()), "p3.html");
    EXPECT_EQ(List->SelCount(), 1);
    EXPECT_GT(changes, 0);

    Pump(1000);  // past the control's type-ahead pause
    PostLeftClick(List->Handle(), ItemPoint(ItemIndex("p2.html")));
    Pump();
    changes = 0;
    PostLeftClick(List->Handle(), ItemPoint(ItemIndex("p4.html")), MK_SHIFT);
    Pump();
    EXPECT_EQ(List->SelCount(), 3);
    for (const char* name : {"p2.html", "p3.html", "p4.html"}) EXPECT_TRUE(ItemNamed(name)->Selected()) << name;
    EXPECT_FALSE(ItemNamed("p5.html")->Selected());
    EXPECT_GT(changes, 0);
}

// After Select all, a plain click (on a selected row, on no row) or a move
// with an arrow key leaves one row selected, or none: the list drops the rest
// itself, at once, before the control would drop them row by row.
TEST_F(FileViewActionsTest, APlainClickOrMoveAfterSelectAllLeavesOneRowOrNone)
{
    Open();
    const int p2 = ItemIndex("p2.html");
    const POINT below{ItemPoint(List->Items().Count() - 1).x, ItemPoint(List->Items().Count() - 1).y + 200};
    struct TCase {
        const char* What;
        std::function<void()> Act;
        int Selected;
    };
    const TCase cases[] = {
        {"a click on a selected row", [&] { PostLeftClick(List->Handle(), ItemPoint(p2)); }, 1},
        {"a click on no row", [&] { PostLeftClick(List->Handle(), below); }, 0},
        {"the down arrow", [&] { PostKey(List->Handle(), VK_DOWN); }, 1},
    };
    for (const TCase& each : cases) {
        {
            TUpdateLock<TListItems> lock(List->Items());
            for (int i = 0; i < List->Items().Count(); ++i) List->Items()[i]->SetSelected(true);
        }
        Pump();
        ASSERT_EQ(List->SelCount(), List->Items().Count());
        std::set<TListItem*> changed;
        List->OnChange = [&changed](TWinControl*, TListItem* item) { changed.insert(item); };
        SetFocus(List->Handle());
        each.Act();
        Pump();
        List->OnChange = nullptr;
        EXPECT_EQ(List->SelCount(), each.Selected) << each.What;
        // One notice for all the rows (no item), the row selected alone, and
        // at most the row that lost the focus.
        changed.erase(nullptr);
        if (TListItem* selected = List->Selected()) changed.erase(selected);
        EXPECT_LE(changed.size(), 1u) << each.What << ": " << changed.size() << " rows noticed one by one";
    }
}

// A plain click on the row that is focused and selected begins its rename
// once the double-click time has passed. The host's Select all (Ctrl+A), or a
// Shift+click, before then cancels it, and the rows stay selected; without
// them the rename comes. F2 with every row selected renames the focused row
// alone. The control would select the renamed row alone by dropping the
// others row by row: they go at once, or not at all.
TEST_F(FileViewActionsTest, SelectingMoreAfterAClickOnTheFocusedRowCancelsItsRename)
{
    Open();
    SetForegroundWindow(Form->Handle());
    List->OnKeyDown = [this](TWinControl*, WORD& key, TShiftState shift) {
        if (key != 'A' || shift != ssCtrl) return;
        TUpdateLock<TListItems> lock(List->Items());
        List->SetAllSelected(true);
        key = 0;
    };
    const int count = List->Items().Count();
    const int p2 = ItemIndex("p2.html");
    const auto selectAll = [] {
        PressKey('A', {VK_CONTROL});
        Pump();
    };
    struct TCase {
        const char* What;
        bool Click;
        std::function<void()> Then;
        int Selected;
        bool Renaming;
    };
    const TCase cases[] = {
        {"a click, then Select all", true, selectAll, count, false},
        {"a click, then a Shift+click", true,
         [&] { PostLeftClick(List->Handle(), ItemPoint(ItemIndex("p4.html")), MK_SHIFT); }, 3, false},
        {"a click alone", true, [] {}, 1, true},
        {"Select all, then F2",
         false,
         [&] {
             selectAll();
             PostKey(List->Handle(), VK_F2);
         },
         1, true},
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.What);
        // p2 alone selected and focused, by a click that begins no rename.
        List->SetAllSelected(false);
        SetFocus(List->Handle());
        PostLeftClick(List->Handle(), ItemPoint(p2));
        Pump();
        ASSERT_EQ(List->SelCount(), 1);
        std::set<TListItem*> changed;
        int notices = 0;
        List->OnChange = [&](TWinControl*, TListItem* item) {
            changed.insert(item);
            ++notices;
        };
        if (each.Click) PostLeftClick(List->Handle(), ItemPoint(p2));
        each.Then();
        Pump();
        const int noticesBefore = notices;
        Pump(GetDoubleClickTime() + 300);
        List->OnChange = nullptr;
        // A cancelled rename changes no row once its time has come.
        if (!each.Renaming) {
            EXPECT_EQ(notices, noticesBefore) << "the rename selected its row alone";
        }
        const HWND editor = reinterpret_cast<HWND>(SendMessageA(List->Handle(), LVM_GETEDITCONTROL, 0, 0));
        EXPECT_EQ(editor != nullptr, each.Renaming);
        EXPECT_EQ(List->SelCount(), each.Selected);
        if (each.Renaming) {
            EXPECT_TRUE(List->Items()[p2]->Selected());
            SendMessageA(List->Handle(), LVM_CANCELEDITLABEL, 0, 0);
        }
        // Notices for many rows at once (no item), for p2, and at most for
        // the row the focus moved to.
        changed.erase(nullptr);
        changed.erase(List->Items()[p2]);
        EXPECT_LE(changed.size(), 1u) << changed.size() << " rows noticed one by one";
    }
}

TEST_F(FileViewActionsTest, TheColumnHeaderGetsNoItemMenu)
{
    Open();
    auto* menu = new TMenuStandIn(Form.get());
    List->SetContextMenu(menu);
    PostLeftClick(List->Handle(), ItemPoint(ItemIndex("p2.html")));
    Pump();
    ASSERT_EQ(List->SelCount(), 1);
    HWND header = reinterpret_cast<HWND>(SendMessageA(List->Handle(), LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    RECT bounds{};
    GetClientRect(header, &bounds);
    PostRightClick(header, {bounds.left + 30, (bounds.top + bounds.bottom) / 2});
    Pump();
    EXPECT_TRUE(menu->Calls.empty());
    EXPECT_EQ(Form->ContextMenus, 1) << "the host hears the request";
}

TEST_F(FileViewActionsTest, ARightDragOpensOneMenuAtMost)
{
    Open();
    auto* menu = new TMenuStandIn(Form.get());
    List->SetContextMenu(menu);
    const POINT from = ItemPoint(ItemIndex("p3.html"));
    PostRightDrag(List->Handle(), from, {from.x + 60, from.y + 60});
    Pump();
    EXPECT_LE(menu->Calls.size(), 1u);
    EXPECT_EQ(menu->Calls.size() + Form->ContextMenus, 1u) << "one request, to the menu or to the host";
}

TEST_F(FileViewActionsTest, WithoutALinkedMenuTheRequestReachesTheParent)
{
    Open();
    PostLeftClick(List->Handle(), ItemPoint(ItemIndex("p2.html")));
    PostRightClick(List->Handle(), ItemPoint(ItemIndex("p2.html")));
    Pump();
    PostKey(List->Handle(), VK_APPS);
    Pump();
    EXPECT_EQ(Form->ContextMenus, 2);
}

TEST_F(FileViewActionsTest, DraggingAnItemHandsItToTheDragSource)
{
    Open();
    auto* drag = new TDragStandIn(Form.get());
    List->SetDropSource(drag);
    const POINT from = ItemPoint(ItemIndex("p4.html"));
    PostDrag(List->Handle(), from, {from.x + 60, from.y + 60});
    Pump();
    ASSERT_EQ(drag->Calls.size(), 1u);
    EXPECT_EQ(drag->Calls[0].Count, 1);
    EXPECT_TRUE(SamePath(drag->Calls[0].Paths.at(0), Fixture.At("p4.html")));

    // A plain click starts no drag.
    PostLeftClick(List->Handle(), ItemPoint(ItemIndex("p2.html")));
    Pump();
    EXPECT_EQ(drag->Calls.size(), 1u);
}

TEST_F(FileViewActionsTest, LinksAreClearedWhenTheLinkedComponentGoes)
{
    Open();
    auto* menu = new TMenuStandIn(Form.get());
    auto* drag = new TDragStandIn(Form.get());
    Tree->SetContextMenu(menu);
    Tree->SetDropSource(drag);
    List->SetContextMenu(menu);
    List->SetDropSource(drag);
    delete menu;
    EXPECT_EQ(Tree->ContextMenu(), nullptr);
    EXPECT_EQ(List->ContextMenu(), nullptr);
    EXPECT_EQ(List->DropSource(), drag);
    delete drag;
    EXPECT_EQ(Tree->DropSource(), nullptr);
    EXPECT_EQ(List->DropSource(), nullptr);

    // Nothing is handed to what is gone; the request reaches the parent.
    PostLeftClick(List->Handle(), ItemPoint(ItemIndex("p2.html")));
    PostRightClick(List->Handle(), ItemPoint(ItemIndex("p2.html")));
    Pump();
    EXPECT_EQ(Form->ContextMenus, 1);

    // The tree going away clears the list's back link.
    delete Tree;
    Tree = Form->FolderView = nullptr;
    EXPECT_EQ(List->FolderView(), nullptr);
}

}  // namespace
