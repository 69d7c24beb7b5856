// The tree in the sample host, under real input: renames, dropped files, and
// the hand-over of a node to a context menu and a drag source.
#include "SampleFormFixture.h"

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
};

struct TreeRenameCase {
    const char* Typed;
    bool EndNow;  // ended by TVM_ENDEDITLABELNOW instead of Enter
    bool Accepted;
};

TEST_F(FolderViewEditTest, RenamesAFolderOncePerEditOrShowsItsNameAgain)
{
    const TreeRenameCase cases[] = {
        {"renamed", false, true},
        {"now", true, true},       // Wine reports this end twice
        {"a:b", false, false},     // a name the file system refuses
        {"c", false, false},       // the name of a sibling
    };
    for (const TreeRenameCase& test : cases) {
        SCOPED_TRACE(test.Typed);
        Open();
        Desktop.Calls.clear();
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
        EXPECT_EQ(Desktop.Calls["SetNameOf"], 1u);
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
    // A folder whose path is 255 characters long: the most a drop is read for.
    std::string longName(255 - Fixture.Path().size() - 1, 'L');
    const std::string longest = Fixture.Folder(longName);
    ASSERT_EQ(longest.size(), 255u);
    ASSERT_TRUE(Exists(longest));
    struct Case {
        std::string Dropped;
        std::string Selected;
    } cases[] = {
        {Fixture.At("a\\inner"), Fixture.At("a\\inner")},
        {japanese, japanese},
        {longest, longest},
        {Fixture.At("page.html"), Fixture.Path()},  // no folder node: the selection stays
    };
    Open();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Dropped);
        Tree->SelectPath(Fixture.Path());
        HDROP drop = MakeDrop({test.Dropped, Fixture.At("c")});
        PostMessageA(Tree->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        Pump();
        TTreeNode* selected = Tree->Selected();
        if (test.Selected.empty()) {
            EXPECT_EQ(selected, nullptr);
        } else {
            ASSERT_NE(selected, nullptr);
            EXPECT_TRUE(SamePath(NodePath(selected), test.Selected));
        }
        EXPECT_EQ(GlobalSize(drop), 0u) << "the drop was not finished";
    }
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
