// The folder tree over the real namespace under Wine, linked to a file list.
#include "ShellViewFixture.h"

#include <algorithm>
#include <cstring>

namespace {

// Runs a folder tree and its linked file list against real folders, which SetUp creates before the
// tree is added because a node's children are read once and a folder made later gets no node.
// Tests move the tree by path, by item list, by a double click in the list or by dropped files.
// They then compare the tree's current path with the path of the list's folder, which must agree.
// Two callbacks record what happened on the way, so a test can also prove that nothing changed or
// that a change came exactly once.
class FolderViewTest : public ShellViewTest {
protected:
    TFixtureTree Fixture{"Tree"};
    // Nodes in the order OnChange reported them. The tree owns them, so the pointers hold only
    // until its nodes are deleted.
    std::vector<TTreeNode*> Changes;
    // Goes up by one for each inserted item, not for each fill. Tests compare it before and after
    // a step; an unchanged value means no item was inserted again.
    int ListFills = 0;

    void SetUp() override
    {
        Fixture.Folder("a");
        Fixture.Folder("a\\b");
        Fixture.File("a\\b\\page.html", 10);
        Fixture.File("a\\b\\other.txt", 10);
        Fixture.Folder("c");
        Fixture.Folder("c\\empty");
        Fixture.Folder("c\\full");
        Fixture.Folder("c\\full\\inner");
        // With this one, c has three sub-folders, and the expansion test counts on three to show
        // that hidden folders get nodes.
        SetHidden(Fixture.Folder("c\\.hidden"));
        Fixture.File("file.html", 10);
        AddTree();
        // Hooked up after AddTree, so whatever selection and filling happens in there is not
        // recorded and both records start empty.
        Tree->OnChange = [this](TWinControl*, TTreeNode* node) { Changes.push_back(node); };
        List->OnInsert = [this](TWinControl*, TListItem*) { ++ListFills; };
    }
    std::string Shown()
    {
        // The list's folder is an item list that starts at the desktop, so the desktop folder can
        // turn it into a full path. The text stays empty if the name cannot be read.
        std::string path;
        GetDisplayName(DesktopFolder.Get(), List->FolderPidl(), SHGDN_FORPARSING, path);
        return path;
    }
    // The child of `node` with that text, or nullptr (children are not read here).
    static TTreeNode* Child(TTreeNode* node, const std::string& text)
    {
        // A null node skips the loop and gives nullptr, so a lookup that failed earlier shows up
        // as a failed expectation and not as a crash.
        for (TTreeNode* child = node ? node->GetFirstChild() : nullptr; child; child = child->GetNextSibling())
            if (child->Text() == text) return child;
        return nullptr;
    }
};

TEST_F(FolderViewTest, RefreshTreeShowsTheDesktopSelectedAndExpanded)
{
    TTreeNode* root = Tree->Items().GetFirstNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetNextSibling(), nullptr);
    EXPECT_EQ(root->Level(), 0);
    EXPECT_TRUE(root->Selected());
    EXPECT_TRUE(root->Expanded());
    EXPECT_GT(root->Count(), 0);
    std::string desktop;
    TPidl desktopPidl;
    // The expected text is asked of the shell and not written out, since the desktop's name
    // depends on the system's language.
    SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &PidlOut(desktopPidl));
    GetDisplayName(DesktopFolder.Get(), desktopPidl.get(), SHGDN_INFOLDER, desktop);
    EXPECT_EQ(root->Text(), desktop);
    EXPECT_TRUE(IsEmptyPidl(List->FolderPidl()));  // the list shows the desktop
    EXPECT_EQ(Tree->CurrentNode(), root);
    EXPECT_EQ(TreeView_GetImageList(Tree->Handle(), TVSIL_NORMAL) != nullptr, true);
}

TEST_F(FolderViewTest, SelectPathTwoLevelsDownExpandsTheWayAndChangesOnce)
{
    const std::string target = Fixture.At("a\\b");
    Tree->SelectPath(target);
    // Opening the folders on the way must not select them: going from the root to a\b is one
    // change, not one for each level passed.
    ASSERT_EQ(Changes.size(), 1u);
    ASSERT_NE(Changes[0], nullptr);
    EXPECT_EQ(Changes[0], Tree->Selected());
    EXPECT_EQ(Changes[0]->Text(), "b");
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), target));
    // Starts at the parent, because b itself only has to be selected, not expanded.
    for (TTreeNode* node = Changes[0]->Parent(); node; node = node->Parent()) EXPECT_TRUE(node->Expanded()) << node->Text();
    EXPECT_TRUE(SamePath(Shown(), target));
    EXPECT_EQ(Names().size(), 2u);
    // The node before b is the root and not a, which again shows that no folder on the way was
    // selected.
    EXPECT_EQ(Tree->PreviousNode(), Tree->Items().GetFirstNode());
}

TEST_F(FolderViewTest, SelectPathOfWhatIsNoFolderNodeKeepsTheSelection)
{
    Tree->SelectPath(Fixture.At("a"));
    TTreeNode* selected = Tree->Selected();
    // Drops the change that selecting a has just raised, so anything found later comes from the
    // loop.
    Changes.clear();
    const int fills = ListFills;
    // A file, and a folder made after its parent's children were read: the
    // walk finds no node for either. Tree and list stay on the same folder.
    CreateDirectoryA(Fixture.At("late").c_str(), nullptr);
    for (const std::string& path : {Fixture.At("file.html"), Fixture.At("late")}) {
        Tree->SelectPath(path);
        EXPECT_EQ(Tree->Selected(), selected) << path;
        EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("a"))) << path;
    }
    EXPECT_TRUE(Changes.empty());
    EXPECT_TRUE(SamePath(Shown(), Fixture.At("a")));
    EXPECT_EQ(ListFills, fills);
}

TEST_F(FolderViewTest, PathsThatChangeNothing)
{
    Tree->SelectPath(Fixture.At("a"));
    Changes.clear();
    const int fills = ListFills;
    TTreeNode* selected = Tree->Selected();
    // The first path does not exist, the second is already selected, and none of the others is a
    // drive path written with backslashes. The last, at 300 characters, is also longer than
    // MAX_PATH (260).
    for (const std::string& path : {Fixture.At("missing"), Fixture.At("a"), std::string("/tmp"), std::string("/"),
                                    std::string("tmp\\a"), std::string(""), std::string("C:/windows"),
                                    std::string(300, 'x')}) {
        Tree->SelectPath(path);
        EXPECT_EQ(Tree->Selected(), selected) << path;
    }
    EXPECT_TRUE(Changes.empty());
    EXPECT_EQ(ListFills, fills);
    EXPECT_TRUE(SamePath(Shown(), Fixture.At("a")));
}

TEST_F(FolderViewTest, TheRefreshCommandEndsOnTheSameFolderWithTheRestUnread)
{
    // Visiting c\full first makes the tree read and expand c, so that the refresh has something to
    // forget there.
    Tree->SelectPath(Fixture.At("c\\full"));
    Tree->SelectPath(Fixture.At("a\\b"));
    // The path is kept as text because a node pointer taken before the refresh may not outlive it.
    const std::string path = Tree->GetCurrentPath();
    Tree->RefreshTree();
    Tree->SelectPath(path);
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("a\\b")));
    EXPECT_TRUE(SamePath(Shown(), Fixture.At("a\\b")));
    // From b up to a, then up to the fixture's root, then down to its child c.
    TTreeNode* c = Child(Tree->Selected()->Parent()->Parent(), "c");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->Expanded());
    EXPECT_EQ(c->GetFirstChild(), nullptr);  // not read again
    // The expand button does not depend on child nodes: c reports children although none has been
    // read, and so can still be opened.
    EXPECT_TRUE(c->HasChildren());
}

TEST_F(FolderViewTest, ExpansionReadsChildrenOnceHiddenIncludedAndEmptyFoldersLoseTheButton)
{
    Tree->SelectPath(Fixture.At("c"));
    TTreeNode* c = Tree->Selected();
    ASSERT_NE(c, nullptr);
    // SelectPath opens the folders above c but not c itself, so its children are asked for here.
    c->Expand(false);
    EXPECT_EQ(c->Count(), 3);
    ASSERT_NE(Child(c, ".hidden"), nullptr);
    TTreeNode* empty = Child(c, "empty");
    ASSERT_NE(empty, nullptr);
    // Whether a folder has sub-folders is settled by expanding it. When none turn up the button
    // has to go, or it would promise children that do not exist.
    empty->Expand(false);
    EXPECT_FALSE(empty->HasChildren());
    TTreeNode* full = Child(c, "full");
    full->Expand(false);
    EXPECT_EQ(full->Count(), 1);
    full->Collapse(false);
    full->Expand(false);
    // Reading again on the second expansion without clearing first would give inner twice and a
    // count of 2.
    EXPECT_EQ(full->Count(), 1);  // read once
    // The children stand in the folder's order.
    EXPECT_EQ(c->GetFirstChild()->Text(), ".hidden");
}

// The in-folder names of a folder's sub-folders as the shell itself orders
// them (its CompareIDs), and those of a node's children.
std::vector<std::string> ShellOrder(LPCITEMIDLIST folderPidl)
{
    TComPtr<IShellFolder> folder;
    // The desktop is the root of the namespace and has no parent to bind it from, so an empty list
    // takes its folder directly.
    if (IsEmptyPidl(folderPidl)) SHGetDesktopFolder(&folder);
    else DesktopFolder->BindToObject(folderPidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
    std::vector<TPidl> items;
    TComPtr<IEnumIDList> children;
    // A text that no real folder order equals, so a failed bind shows up as a readable mismatch.
    if (!folder) return {"(no folder)"};
    // Asks for folders with the hidden ones included, the same set the tree shows; a narrower set
    // would differ in members and not just in order.
    folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &children);
    LPITEMIDLIST next = nullptr;
    ULONG fetched = 0;
    while (children && children->Next(1, &next, &fetched) == S_OK) items.emplace_back(next);
    // The sort is stable, so items the shell calls equal stay in the order they were enumerated.
    std::stable_sort(items.begin(), items.end(), [&](const TPidl& a, const TPidl& b) {
        return CompareItemIDs(folder.Get(), a.get(), b.get()) < 0;
    });
    std::vector<std::string> names;
    for (const TPidl& item : items) {
        // The name is read straight into the new last element. A name that cannot be read stays as
        // an empty text, so the count still matches the items.
        names.emplace_back();
        GetDisplayName(folder.Get(), item.get(), SHGDN_INFOLDER, names.back());
    }
    return names;
}

std::vector<std::string> ChildTexts(TTreeNode* node)
{
    std::vector<std::string> texts;
    for (TTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) texts.push_back(child->Text());
    return texts;
}

TEST_F(FolderViewTest, ChildrenStandInTheShellsOrder)
{
    // Cases, digits, marks, full- and half-width kana, kanji: wherever an order
    // by name alone could part from the shell's.
    Fixture.Folder("order");
    for (const char* name : {"B", "a", "c10", "C2", "_x", "x-y", "xy", "Zeta", "10", "9", "日本語", "ｶﾀｶﾅ", "カタカナ",
                             "ａｂ", "~tilde"})
        Fixture.Folder(std::string("order\\") + name);
    // A name the code page lacks: the shell orders by its ANSI form, "???".
    const std::string order = Fixture.At("order");
    // Each byte of the path becomes one wide character, which is right only while the fixture's
    // path is plain ASCII. The wide call is needed because the ANSI one could not carry the Hangul
    // name.
    CreateDirectoryW((std::wstring(order.begin(), order.end()) + L"\\\uD55C\uAD6D\uC5B4").c_str(), nullptr);
    Tree->SelectPath(Fixture.At("order"));
    TTreeNode* node = Tree->Selected();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Text(), "order");
    ASSERT_EQ(node->GetFirstChild(), nullptr);  // not read yet: this expansion reads it
    node->Expand(false);
    const TPidl folder = ParsePath(Fixture.At("order"));
    EXPECT_EQ(ChildTexts(node), ShellOrder(folder.get()));
    // The desktop's children are mostly not folders of one directory.
    TTreeNode* root = Tree->Items().GetFirstNode();
    // AllocPidl fills with zeros, so two bytes are just the terminator: a list with no records,
    // which stands for the desktop.
    TPidl desktop(AllocPidl(2));
    EXPECT_EQ(ChildTexts(root), ShellOrder(desktop.get()));
}

TEST_F(FolderViewTest, TheDesktopsOwnListSelectsTheRoot)
{
    Tree->SelectPath(Fixture.At("a"));
    TPidl desktop(AllocPidl(2));
    EXPECT_EQ(Tree->FindNodeByPidl(desktop.get()), Tree->Items().GetFirstNode());
    Tree->SelectPidl(desktop.get());
    EXPECT_EQ(Tree->Selected(), Tree->Items().GetFirstNode());
    EXPECT_TRUE(IsEmptyPidl(List->FolderPidl()));
}

TEST_F(FolderViewTest, DoubleClickOnAFolderItemOpensItInTheTree)
{
    Tree->SelectPath(Fixture.At("c"));
    List->FileExecute = false;
    TListItem* full = Item("full");
    ASSERT_NE(full, nullptr);
    full->SetSelected(true);
    // Stands in for the notification the list control sends its parent on a double click. It goes
    // to Host and names the list as sender. SendMessage returns only after it was handled, so the
    // checks can follow without pumping messages.
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = List->Handle();
    click.hdr.code = NM_DBLCLK;
    click.iItem = full->Index();
    SendMessageA(Host->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("c\\full")));
    EXPECT_EQ(Names(), std::vector<std::string>{"inner"});
}

TEST_F(FolderViewTest, AFolderThatCannotBeReadSendsTheTreeBackAndNeverBounces)
{
    Tree->SelectPath(Fixture.At("a"));
    // Set only after a was selected, so the tree has a readable folder to return to.
    Desktop.Refuse = [this](const std::string& path) { return SamePath(path, Fixture.At("c")); };
    Changes.clear();
    Tree->SelectPath(Fixture.At("c"));
    ASSERT_EQ(Changes.size(), 2u);  // to c, then back
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("a")));
    EXPECT_TRUE(SamePath(Shown(), Fixture.At("a")));
    EXPECT_EQ(Names(), std::vector<std::string>{"b"});

    // Both refuse now: back once, and the list settles empty on the tree's folder.
    Desktop.Refuse = [this](const std::string& path) {
        return SamePath(path, Fixture.At("c")) || SamePath(path, Fixture.At("a"));
    };
    Changes.clear();
    Tree->SelectPath(Fixture.At("c"));
    // Two changes again, to c and back to a. If the refusal of a were answered with another
    // return, the two would send each other back and forth and the count would grow.
    EXPECT_EQ(Changes.size(), 2u);
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("a")));
    EXPECT_TRUE(SamePath(Shown(), Fixture.At("a")));
    EXPECT_EQ(List->Items().Count(), 0);
}

TEST_F(FolderViewTest, DeletingAllNodesRaisesOnDeletingAfterEachNodesDataWasFreed)
{
    Tree->SelectPath(Fixture.At("a\\b"));
    // Taken before the clear, since the count is needed to tell whether OnDeleting came for each
    // node.
    const int nodes = Tree->Items().Count();
    int deleted = 0, withData = 0;
    Tree->OnDeleting = [&](TWinControl*, TTreeNode* node) {
        ++deleted;
        if (node->Data) ++withData;
    };
    Tree->Items().Clear();
    EXPECT_EQ(deleted, nodes);
    EXPECT_EQ(withData, 0);
    // Both remembered nodes were among those deleted, so they must be reset or they would point to
    // freed memory.
    EXPECT_EQ(Tree->CurrentNode(), nullptr);
    EXPECT_EQ(Tree->PreviousNode(), nullptr);
    EXPECT_EQ(Tree->GetCurrentPath(), "");
}

// A drop as another program makes it: one path, ANSI.
HDROP DropOf(const std::string& path)
{
    // GHND gives zeroed memory, so the two extra bytes already end the path and then the list of
    // paths. A path of 10 characters takes the header plus 12 bytes. The zeroed header also leaves
    // fWide off, which marks the text as ANSI.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + path.size() + 2);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // Offset of the first path from the start of the block, not a pointer.
    drop->pFiles = sizeof(DROPFILES);
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(), path.size());
    GlobalUnlock(memory);
    // The block is not freed here: whoever handles WM_DROPFILES releases it with DragFinish.
    return static_cast<HDROP>(memory);
}

TEST_F(FolderViewTest, DroppedItemsMoveTheTree)
{
    Tree->SetDropFiles(true);
    List->SetDropFiles(true);
    // This extended style is what makes a window accept dropped files, so it shows the setting
    // reached the real window.
    EXPECT_TRUE(GetWindowLongPtrA(List->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // On the list: the folder that holds the item, for a file and for a folder alike.
    SendMessageA(List->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(Fixture.At("a\\b\\page.html"))), 0);
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("a\\b")));
    SendMessageA(List->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(Fixture.At("c\\full"))), 0);
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("c")));
    // On the tree: a folder is selected, a file (no folder node) changes nothing.
    SendMessageA(Tree->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(Fixture.At("a"))), 0);
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("a")));
    SendMessageA(Tree->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(Fixture.At("file.html"))), 0);
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("a")));
    List->SetDropFiles(false);
    EXPECT_FALSE(GetWindowLongPtrA(List->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(FolderViewTest, LinksAreClearedWhenEitherSideGoesAway)
{
    EXPECT_EQ(List->FolderView(), Tree);
    delete List;
    // The deleted list must not be reached through this pointer again.
    List = nullptr;
    EXPECT_EQ(Tree->FileView(), nullptr);
    Tree->SelectPath(Fixture.At("a"));  // no list to tell

    auto* list = new TFileView(Host.get());
    list->SetParent(Host.get());
    // Setting the link on the tree also sets the way back on the list, so one call joins both.
    Tree->SetFileView(list);
    EXPECT_EQ(list->FolderView(), Tree);
    delete Tree;
    Tree = nullptr;
    // Without this reset the surviving list would keep a pointer to a deleted tree.
    EXPECT_EQ(list->FolderView(), nullptr);
}

}  // namespace
