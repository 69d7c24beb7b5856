// Who frees what in the shell views when a host's events get in the way,
// when the allocator refuses, and when the test allocator sees a block given
// back twice; and how often a form that loads a tree and a list reads.
#include "ShellViewFixture.h"

#include <gtest/gtest-spi.h>

#include <stdexcept>

#include "tests/windows/TestSupport.h"

namespace {

class ShellOwnershipTest : public ShellViewTest {
protected:
    TFixtureTree Fixture{"Ownership"};

    void SetUp() override
    {
        Fixture.Folder("a");
        Fixture.Folder("a\\b");
        Fixture.Folder("a\\b\\c");
        Fixture.Folder("d");
        Fixture.File("d\\x.html", 1);
    }
    std::string PathOf(LPCITEMIDLIST pidl)
    {
        std::string path;
        if (pidl) GetDisplayName(DesktopFolder.Get(), pidl, SHGDN_FORPARSING, path);
        return path;
    }
};

TEST_F(ShellOwnershipTest, AHostsDeletionEventLeavesTheTreeFreeingItsNodes)
{
    AddTree();
    int heard = 0;
    Tree->OnDeletion = [&](TWinControl*, TTreeNode*) { ++heard; };
    int deleting = 0;
    Tree->OnDeleting = [&](TWinControl*, TTreeNode* node) {
        EXPECT_EQ(node->Data, nullptr) << "OnDeleting comes after the list was freed";
        ++deleting;
    };
    Tree->SelectPath(Fixture.At("a"));
    TTreeNode* a = Tree->Selected();
    Tree->SelectPath(Fixture.At("d"));
    ASSERT_EQ(Tree->PreviousNode(), a);
    a->Delete();
    EXPECT_EQ(Tree->PreviousNode(), nullptr) << "a deleted node stays the one to go back to";
    EXPECT_GE(heard, 1);
    EXPECT_EQ(deleting, heard);
    // TearDown checks that every node's list was freed.
}

TEST_F(ShellOwnershipTest, AHostsDeletionEventThatThrowsDoesNotKeepTheListsFromBeingFreed)
{
    MessageBoxWatcher boxes;  // the error report of each throw, answered
    AddTree();
    Tree->SelectPath(Fixture.At("d"));
    ASSERT_GT(List->Items().Count(), 0);
    Tree->OnDeletion = [](TWinControl*, TTreeNode*) { throw std::runtime_error("tree"); };
    List->OnDeletion = [](TWinControl*, TListItem*) { throw std::runtime_error("list"); };
    List->Items().Clear();
    Tree->Items().Clear();
    EXPECT_EQ(List->Items().Count(), 0);
    EXPECT_EQ(Tree->Items().Count(), 0);
    EXPECT_FALSE(boxes.Boxes.empty());
    Tree->OnDeletion = nullptr;
    List->OnDeletion = nullptr;
    // TearDown checks that every list was freed.
}

TEST_F(ShellOwnershipTest, OneRefusedAllocationGivesNoListRatherThanAnAncestors)
{
    AddTree();
    Tree->SelectPath(Fixture.At("a\\b\\c"));
    TTreeNode* c = Tree->Selected();
    ASSERT_NE(c, nullptr);
    const std::string path = Fixture.At("a\\b\\c");
    TPidl full = Tree->GetNodePidl(c);
    ASSERT_TRUE(SamePath(PathOf(full.get()), path));

    int refused = 0;
    for (std::size_t step = 1; step <= 16; ++step) {
        SCOPED_TRACE(step);
        Malloc.RefuseOnly = Malloc.Allocations() + step;
        TPidl node = Tree->GetNodePidl(c);
        TPidl parent(CopyParentPidl(full.get()));
        Malloc.RefuseOnly = 0;
        if (node) EXPECT_TRUE(SamePath(PathOf(node.get()), path));
        else ++refused;
        if (parent) EXPECT_TRUE(SamePath(PathOf(parent.get()), Fixture.At("a\\b")));
        else ++refused;
    }
    EXPECT_GT(refused, 2);
}

TEST(CountingMallocTest, ABlockGivenBackTwiceFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            TCountingMalloc malloc;
            void* block = malloc.Alloc(8);
            malloc.Free(block);
            malloc.Free(block);
        },
        "given back twice");
}

TEST_F(ShellOwnershipTest, AFormLoadingATreeAndAListReadsEachFolderOnce)
{
    Host = std::make_unique<THostForm>();
    Host->BeginLoading();
    // Made while their form loads, as a form makes them: the tree first.
    Tree = new TFolderView(Host.get());
    List = new TFileView(Host.get());
    Tree->SetParent(Host.get());
    List->SetParent(Host.get());
    Tree->SetFileView(List);
    int listFills = 0;
    List->OnInsert = [&](TWinControl*, TListItem*) { ++listFills; };
    Host->EndLoading();
    // The list reads the desktop once: each item went in once.
    EXPECT_TRUE(IsEmptyPidl(List->FolderPidl()));
    EXPECT_GT(List->Items().Count(), 0);
    EXPECT_EQ(listFills, List->Items().Count());
}

}  // namespace
