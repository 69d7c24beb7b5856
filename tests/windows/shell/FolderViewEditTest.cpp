// The tree in the sample host, under real input: renames, dropped files, and
// the hand-over of a node to a context menu and a drag source.
#include "SampleFormFixture.h"
#include "vcl/ViewSupport.h"

namespace {

class FolderViewEditTest : public SampleFormTest {
protected:
    void SetUp() override
    {
        Fixture.Folder("a");
        Fixture.Folder("a\\inner");
        Fixture.Folder("c");
        Fixture.File("page.html", 10);
    }
    // Selects the node of `path` and begins editing its label with F2.
    HWND EditLabelOf(const std::string& path)
    {
        Tree->SelectPath(path);
        SetFocus(Tree->Handle());
        PostKey(Tree->Handle(), VK_F2);
        Pump();
        return reinterpret_cast<HWND>(SendMessageA(Tree->Handle(), TVM_GETEDITCONTROL, 0, 0));
    }
    // Opens the sample with a stand-in menu linked to the tree.
    TMenuStandIn* OpenWithMenu()
    {
        Open();
        auto* menu = new TMenuStandIn(Form.get());
        Tree->SetContextMenu(menu);
        return menu;
    }
    // The node of a folder in the fixture's root (the selected node), read.
    TTreeNode* RootChild(const char* name)
    {
        Tree->Selected()->Expand(false);
        return Child(Tree->Selected(), name);
    }
};

struct TreeRenameCase {
    std::string Typed;
    bool EndNow;  // ended by TVM_ENDEDITLABELNOW instead of Enter
    bool Accepted;
    bool WithoutList = false;  // the shell renames but hands back no new list
};

TEST_F(FolderViewEditTest, RenamesAFolderOncePerEditOrShowsItsNameAgain)
{
    // A name whose full path passes the 259 characters a path can hold,
    // though the name alone is short enough.
    const std::string tooLong(MAX_PATH - Fixture.Path().size() - 1, 'n');
    const TreeRenameCase cases[] = {
        {"renamed", false, true},
        {"now", true, true},          // Wine reports this end twice
        {"a:b", false, false},        // a name the file system refuses
        {"c", false, false},          // the name of a sibling
        {"quiet", false, true, true},
        {tooLong, false, false},
    };
    for (const TreeRenameCase& test : cases) {
        SCOPED_TRACE(test.Typed);
        Open();
        Desktop.Calls.clear();
        Desktop.RenameWithoutList = test.WithoutList;
        HWND editor = EditLabelOf(Fixture.At("a"));
        TTreeNode* node = Tree->Selected();
        if (test.EndNow) {
            PostMessageA(editor, EM_SETSEL, 0, -1);
            PostText(editor, test.Typed);
            Pump();
            SendMessageA(Tree->Handle(), TVM_ENDEDITLABELNOW, FALSE, 0);
            Pump();
        } else {
            TypeIntoLabel(editor, test.Typed);
        }
        Desktop.RenameWithoutList = false;
        // Once per edit; a name refused before the shell is asked not at all.
        EXPECT_LE(Desktop.Calls["SetNameOf"], 1u);
        if (test.Accepted) {
            EXPECT_EQ(Desktop.Calls["SetNameOf"], 1u);
        }
        const std::string expected = test.Accepted ? test.Typed : "a";
        ASSERT_EQ(Tree->Selected(), node);
        EXPECT_EQ(node->Text(), expected);
        EXPECT_TRUE(SamePath(NodePath(node), Fixture.At(expected)));
        EXPECT_TRUE(Exists(Fixture.At(expected + "\\inner")));
        // The list shows the folder under its new name, not a path that is gone.
        EXPECT_TRUE(SamePath(ListFolder(), Fixture.At(expected)));
        Form.reset();
        if (test.Accepted) MoveFileA(Fixture.At(expected).c_str(), Fixture.At("a").c_str());
    }
    // Nothing under a cut name either.
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(Fixture.At("n*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(FolderViewEditTest, AParentFolderThatCannotBeBoundRenamesNothing)
{
    Open();
    HWND editor = EditLabelOf(Fixture.At("a"));
    TTreeNode* node = Tree->Selected();
    const std::string parent = Fixture.Path();
    Desktop.RefuseBind = [&](const std::string& path) { return SamePath(path, parent); };
    Desktop.Calls.clear();
    TypeIntoLabel(editor, "renamed");
    Desktop.RefuseBind = nullptr;
    EXPECT_EQ(Desktop.Calls["SetNameOf"], 0u);
    EXPECT_EQ(node->Text(), "a");
    EXPECT_TRUE(Exists(Fixture.At("a")));
    EXPECT_FALSE(Exists(Fixture.At("renamed")));
}

TEST_F(FolderViewEditTest, TheRootCannotBeRenamed)
{
    Open();
    Tree->SetSelected(Tree->Items().GetFirstNode());
    SetFocus(Tree->Handle());
    PostKey(Tree->Handle(), VK_F2);
    Pump();
    EXPECT_EQ(SendMessageA(Tree->Handle(), TVM_GETEDITCONTROL, 0, 0), 0);
}

TEST_F(FolderViewEditTest, ADroppedFolderIsSelectedAndADroppedFileChangesNothing)
{
    const std::string japanese = Fixture.Folder("日本語");
    // A folder whose path passes 255 bytes in the ANSI code page (its name
    // is double-byte characters), and one whose name that code page cannot hold.
    // Two levels, as a Linux name holds at most 255 bytes of UTF-8.
    std::string kanji;
    for (int i = 0; i < 80; ++i) kanji += "漢";
    Fixture.Folder(kanji);
    kanji += "\\" + kanji;
    ASSERT_GT(Fixture.At(kanji).size(), 255u);
    const std::string longest = Fixture.Folder(kanji);
    ASSERT_TRUE(Exists(longest));
    const std::wstring umlaut = WideOf(Fixture.Path()) + L"\\\u00e4\u00f6";
    ASSERT_TRUE(CreateDirectoryW(umlaut.c_str(), nullptr));
    struct Case {
        std::wstring Dropped;
        std::wstring Selected;
    } cases[] = {
        {WideOf(Fixture.At("a\\inner")), WideOf(Fixture.At("a\\inner"))},
        {WideOf(japanese), WideOf(japanese)},
        {WideOf(longest), WideOf(longest)},
        {umlaut, umlaut},
        {WideOf(Fixture.At("page.html")), WideOf(Fixture.Path())},  // no folder node: the selection stays
    };
    Open();
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.Dropped));
        for (bool wide : {false, true}) {
            // A program of ANSI texts cannot hand over a name the code page lacks.
            if (!wide && test.Dropped == umlaut) continue;
            Tree->SelectPath(Fixture.Path());
            HDROP drop = wide ? MakeWideDrop({test.Dropped, WideOf(Fixture.At("c"))})
                              : MakeDrop({ViewText(test.Dropped.c_str(), true), Fixture.At("c")});
            PostMessageA(Tree->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
            Pump();
            TTreeNode* selected = Tree->Selected();
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(lstrcmpiW(WideNodePath(selected).c_str(), test.Selected.c_str()), 0)
                << testing::PrintToString(WideNodePath(selected));
            EXPECT_EQ(GlobalSize(drop), 0u) << "the drop was not finished";
        }
    }
}

TEST_F(FolderViewEditTest, ARightClickOnAFolderTheListCannotReadMenusThatFolder)
{
    TMenuStandIn* menu = OpenWithMenu();
    TTreeNode* fixture = Tree->Selected();
    TTreeNode* c = RootChild("c");
    ASSERT_NE(c, nullptr);
    const std::string unreadable = Fixture.At("c");
    Desktop.Refuse = [&](const std::string& path) { return SamePath(path, unreadable); };
    PostRightClick(Tree->Handle(), NodePoint(c));
    Pump();
    Desktop.Refuse = nullptr;
    EXPECT_EQ(Tree->Selected(), fixture) << "the list sends the tree back";
    ASSERT_EQ(menu->Calls.size(), 1u);
    EXPECT_TRUE(SamePath(menu->Calls[0].Paths.at(0), unreadable));
}

TEST_F(FolderViewEditTest, ARightDragOpensOneMenuAtMost)
{
    TMenuStandIn* menu = OpenWithMenu();
    TTreeNode* c = RootChild("c");
    ASSERT_NE(c, nullptr);
    const POINT from = NodePoint(c);
    PostRightDrag(Tree->Handle(), from, {from.x + 40, from.y + 40});
    Pump();
    EXPECT_LE(menu->Calls.size(), 1u);
    for (const THandOver& call : menu->Calls) EXPECT_TRUE(SamePath(call.Paths.at(0), Fixture.At("c")));
}

TEST_F(FolderViewEditTest, ARightClickHandsTheNodeUnderTheCursorToTheContextMenu)
{
    Open();
    auto* menu = new TMenuStandIn(Form.get());
    Tree->SetContextMenu(menu);
    TTreeNode* fixture = Tree->Selected();
    fixture->Expand(false);
    TTreeNode* a = Child(fixture, "a");
    ASSERT_NE(a, nullptr);
    const POINT at = NodePoint(a);
    PostRightClick(Tree->Handle(), at);
    Pump();
    ASSERT_EQ(menu->Calls.size(), 1u);
    const THandOver& call = menu->Calls[0];
    EXPECT_EQ(Tree->Selected(), a);
    EXPECT_EQ(call.Window, Tree->Handle());
    EXPECT_EQ(call.Count, 1);
    ASSERT_EQ(call.Paths.size(), 1u);
    EXPECT_TRUE(SamePath(call.Paths[0], Fixture.At("a")));
    POINT screen = at;
    ClientToScreen(Tree->Handle(), &screen);
    EXPECT_EQ(call.Point.x, screen.x);
    EXPECT_EQ(call.Point.y, screen.y);
    EXPECT_EQ(Form->ContextMenus, 0) << "the menu shown, the parent hears nothing";

    // The menu key opens it at the selected node.
    PostKey(Tree->Handle(), VK_APPS);
    Pump();
    ASSERT_EQ(menu->Calls.size(), 2u);
    EXPECT_TRUE(SamePath(menu->Calls[1].Paths.at(0), Fixture.At("a")));

    // The root is never handed over: the parent hears the request instead.
    TTreeNode* root = Tree->Items().GetFirstNode();
    PostRightClick(Tree->Handle(), NodePoint(root));
    Pump();
    EXPECT_EQ(menu->Calls.size(), 2u);
    EXPECT_EQ(Form->ContextMenus, 1);
}

TEST_F(FolderViewEditTest, WithoutALinkedMenuTheRequestReachesTheParent)
{
    Open();
    PostRightClick(Tree->Handle(), NodePoint(Tree->Selected()));
    Pump();
    PostKey(Tree->Handle(), VK_APPS);
    Pump();
    EXPECT_EQ(Form->ContextMenus, 2);
}

TEST_F(FolderViewEditTest, DraggingANodeHandsItToTheDragSource)
{
    Open();
    auto* drag = new TDragStandIn(Form.get());
    Tree->SetDropSource(drag);
    TTreeNode* fixture = Tree->Selected();
    fixture->Expand(false);
    TTreeNode* c = Child(fixture, "c");
    ASSERT_NE(c, nullptr);
    const POINT from = NodePoint(c);
    PostDrag(Tree->Handle(), from, {from.x + 40, from.y + 40});
    Pump();
    ASSERT_EQ(drag->Calls.size(), 1u);
    EXPECT_EQ(drag->Calls[0].Count, 1);
    EXPECT_TRUE(SamePath(drag->Calls[0].Paths.at(0), Fixture.At("c")));
    EXPECT_EQ(Tree->Selected(), c);

    // A plain click starts no drag.
    PostLeftClick(Tree->Handle(), NodePoint(fixture));
    Pump();
    EXPECT_EQ(drag->Calls.size(), 1u);
}

}  // namespace
