// The shell's own context menu linked to the tree and the list in the sample
// host: what its commands change is what the views show afterwards, and an
// item that went away behind the views' backs is dropped, not acted on.
#include "SampleFormFixture.h"

namespace {

// While it lives, answers the shell's confirmations (its delete dialog) with
// Yes, as a person would.
class TConfirmAnswerer {
public:
    TConfirmAnswerer() : FTimer(SetTimer(nullptr, 0, 50, &Tick)) {}
    ~TConfirmAnswerer() { KillTimer(nullptr, FTimer); }
    TConfirmAnswerer(const TConfirmAnswerer&) = delete;
    TConfirmAnswerer& operator=(const TConfirmAnswerer&) = delete;
    static int Answered;

private:
    static BOOL CALLBACK Answer(HWND window, LPARAM)
    {
        char name[16] = "";
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
        ++Answered;
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), &Answer, 0); }
    UINT_PTR FTimer;
};
int TConfirmAnswerer::Answered = 0;

class ShellMenuCommandTest : public SampleFormTest {
protected:
    void SetUp() override
    {
        Fixture.Folder("a");
        Fixture.Folder("b");
        Fixture.Folder("c");
        Fixture.File("p1.html", 10);
        Fixture.File("p2.html", 10);
    }
    void OpenWithShellMenu()
    {
        Open();
        Form->LinkShellCompanions();
        Tree->Selected()->Expand(false);
    }
    // Right-clicks the point and picks the menu entry of `key` (the menu
    // reads the key queued behind the click).
    void Choose(HWND window, POINT at, WORD key)
    {
        TConfirmAnswerer answerer;
        PostRightClick(window, at);
        PostKey(window, key);
        Pump(300);
    }
    // Removes a folder of the fixture from disk once the tree shows its node,
    // and gives the node's point.
    void RemoveFolderBehindTheTree(const char* name, POINT& at)
    {
        TTreeNode* fixture = Tree->Selected();
        fixture->Expand(false);
        TTreeNode* node = Child(fixture, name);
        ASSERT_NE(node, nullptr);
        at = NodePoint(node);
        RemoveDirectoryA(Fixture.At(name).c_str());
    }
    // Deletes the list's item through the shell's menu.
    void DeleteListItem(const std::string& name)
    {
        const int index = ItemIndex(name);
        ASSERT_GE(index, 0) << name;
        PostLeftClick(List->Handle(), ItemPoint(index));
        Pump();
        Choose(List->Handle(), ItemPoint(index), 'D');
    }
};

TEST_F(ShellMenuCommandTest, ItemsDeletedThroughTheListsMenuLeaveTheListAndTheTree)
{
    OpenWithShellMenu();
    TTreeNode* fixture = Tree->Selected();
    ASSERT_NE(Child(fixture, "a"), nullptr);

    DeleteListItem("p1.html");
    ASSERT_FALSE(Exists(Fixture.At("p1.html"))) << "the shell did not delete it";
    EXPECT_EQ(ItemIndex("p1.html"), -1);
    EXPECT_NE(ItemIndex("p2.html"), -1);

    DeleteListItem("a");
    ASSERT_FALSE(Exists(Fixture.At("a")));
    EXPECT_EQ(ItemIndex("a"), -1);
    EXPECT_EQ(Tree->Selected(), fixture);
    EXPECT_EQ(Child(fixture, "a"), nullptr);
    EXPECT_NE(Child(fixture, "b"), nullptr);
}

TEST_F(ShellMenuCommandTest, AFolderDeletedThroughTheTreesMenuLeavesTheTreeAndTheList)
{
    OpenWithShellMenu();
    TTreeNode* fixture = Tree->Selected();
    TTreeNode* b = Child(fixture, "b");
    ASSERT_NE(b, nullptr);
    Choose(Tree->Handle(), NodePoint(b), 'D');
    ASSERT_FALSE(Exists(Fixture.At("b"))) << "the shell did not delete it";
    EXPECT_EQ(Child(fixture, "b"), nullptr);
    EXPECT_NE(Child(fixture, "c"), nullptr);
    // The deleted folder was selected by the click: its parent takes over.
    EXPECT_EQ(Tree->Selected(), fixture);
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.Path()));
    EXPECT_EQ(ItemIndex("b"), -1);
    EXPECT_NE(ItemIndex("c"), -1);
}

TEST_F(ShellMenuCommandTest, ADismissedMenuKeepsTheListAsItWas)
{
    OpenWithShellMenu();
    PostLeftClick(List->Handle(), ItemPoint(ItemIndex("p2.html")));
    Pump();
    TListItem* item = List->Selected();
    ASSERT_NE(item, nullptr);
    Choose(List->Handle(), ItemPoint(ItemIndex("p2.html")), VK_ESCAPE);
    EXPECT_EQ(List->Selected(), item) << "nothing changed: nothing read again";
    EXPECT_EQ(List->SelCount(), 1);
}

TEST_F(ShellMenuCommandTest, AFolderGoneBehindTheViewsIsDroppedWhenDoubleClicked)
{
    OpenWithShellMenu();
    TTreeNode* fixture = Tree->Selected();
    ASSERT_NE(ItemIndex("c"), -1);
    RemoveDirectoryA(Fixture.At("c").c_str());
    PostDoubleClick(List->Handle(), ItemPoint(ItemIndex("c")));
    Pump();
    EXPECT_EQ(ItemIndex("c"), -1);
    EXPECT_EQ(Tree->Selected(), fixture) << "the tree keeps its folder";
    EXPECT_EQ(Child(fixture, "c"), nullptr);
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.Path()));
    EXPECT_NE(ItemIndex("p1.html"), -1);
}

TEST_F(ShellMenuCommandTest, AFolderGoneBehindTheTreeIsDroppedWhenRightClicked)
{
    Open();
    auto* menu = new TMenuStandIn(Form.get());
    Tree->SetContextMenu(menu);
    TTreeNode* fixture = Tree->Selected();
    POINT at{};
    ASSERT_NO_FATAL_FAILURE(RemoveFolderBehindTheTree("c", at));
    PostRightClick(Tree->Handle(), at);
    Pump();
    EXPECT_TRUE(menu->Calls.empty());
    EXPECT_EQ(Child(fixture, "c"), nullptr);
    EXPECT_NE(Child(fixture, "b"), nullptr);
    EXPECT_EQ(Tree->Selected(), fixture);
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.Path()));
}

TEST_F(ShellMenuCommandTest, AFolderGoneBehindTheTreeIsDroppedWhenClicked)
{
    Open();
    TTreeNode* fixture = Tree->Selected();
    POINT at{};
    ASSERT_NO_FATAL_FAILURE(RemoveFolderBehindTheTree("c", at));
    PostLeftClick(Tree->Handle(), at);
    Pump();
    EXPECT_EQ(Child(fixture, "c"), nullptr) << "the list could not read it: its node goes";
    EXPECT_NE(Child(fixture, "b"), nullptr);
    EXPECT_EQ(Tree->Selected(), fixture);
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.Path()));
    EXPECT_NE(ItemIndex("p1.html"), -1);
}

TEST_F(ShellMenuCommandTest, AFolderMadeAfterTheTreeReadItsParentOpensWhenDoubleClicked)
{
    OpenWithShellMenu();
    TTreeNode* fixture = Tree->Selected();
    Fixture.Folder("d");
    List->RefreshList();  // what F5 does in a host
    ASSERT_NE(ItemIndex("d"), -1);
    PostDoubleClick(List->Handle(), ItemPoint(ItemIndex("d")));
    Pump();
    ASSERT_NE(Tree->Selected(), nullptr);
    EXPECT_TRUE(SamePath(NodePath(Tree->Selected()), Fixture.At("d")));
    EXPECT_EQ(Tree->Selected()->Parent(), fixture);
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.At("d")));
}

}  // namespace
