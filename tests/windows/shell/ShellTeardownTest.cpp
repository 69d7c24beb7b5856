// The views as their windows go: by the usual path (the host's destructor)
// and behind the controls' backs (an ancestor's DestroyWindow).
#include "ShellViewFixture.h"

namespace {

class ShellTeardownTest : public ShellViewTest {
protected:
    TFixtureTree Fixture{"Teardown"};
    int Changes = 0;
    int ListFills = 0;

    void SetUp() override
    {
        Fixture.Folder("a");
        Fixture.File("a\\page.html", 10);
        Fixture.File("top.html", 10);
        AddTree();
        Tree->SelectPath(Fixture.At("a"));
        ASSERT_EQ(List->Items().Count(), 1);
        Tree->OnChange = [this](TWinControl*, TTreeNode*) { ++Changes; };
        List->OnInsert = [this](TWinControl*, TListItem*) { ++ListFills; };
    }
};

TEST_F(ShellTeardownTest, WindowsDestroyedBehindTheControlsBackLeaveNoHandleAndNoNotice)
{
    HWND host = Host->Handle(), tree = Tree->Handle(), list = List->Handle();
    DestroyWindow(host);
    for (HWND window : {host, tree, list}) EXPECT_EQ(TWinControl::FromHandle(window), nullptr);
    EXPECT_FALSE(Host->HandleAllocated());
    EXPECT_FALSE(Tree->HandleAllocated());
    EXPECT_FALSE(List->HandleAllocated());
    EXPECT_EQ(Changes, 0) << "the tree's nodes went with its window: no selection changed";
    EXPECT_EQ(ListFills, 0);
    EXPECT_EQ(Tree->CurrentNode(), nullptr);

    // Asked for again, the host makes new windows, and the tree its root.
    Tree->RefreshTree();
    EXPECT_TRUE(IsWindow(Tree->Handle()));
    EXPECT_NE(Tree->Handle(), tree);
    EXPECT_NE(Tree->Items().GetFirstNode(), nullptr);
    // TearDown checks that every node's and item's list was given back.
}

TEST_F(ShellTeardownTest, TheHostsDestructorHearsNoSelectionNotice)
{
    // The list goes first, as a host's members may; the tree's window then
    // goes with the host's and must not reach either.
    Tree->OnChange = [this](TWinControl*, TTreeNode*) {
        ++Changes;
        (void)List->Items().Count();
    };
    Tree->SetFileView(nullptr);
    delete List;
    List = nullptr;
    Host.reset();
    EXPECT_EQ(Changes, 0);
}

}  // namespace

namespace {

// Whether OLE is set up on this thread now (the check leaves it as it was).
bool OleIsUp()
{
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result)) CoUninitialize();
    return result == S_FALSE;
}

// Stands for a shell object: records whether OLE was up when it was let go.
class TLetGo : public IMalloc {
public:
    bool Released = false;
    bool OleUpThen = false;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        Released = true;
        OleUpThen = OleIsUp();
        return 1;
    }
    void* STDMETHODCALLTYPE Alloc(SIZE_T) override { return nullptr; }
    void* STDMETHODCALLTYPE Realloc(void*, SIZE_T) override { return nullptr; }
    void STDMETHODCALLTYPE Free(void*) override {}
    SIZE_T STDMETHODCALLTYPE GetSize(void*) override { return 0; }
    int STDMETHODCALLTYPE DidAlloc(void*) override { return 0; }
    void STDMETHODCALLTYPE HeapMinimize() override {}
};

TEST(ShellSession, TheShellsObjectsGoBeforeOle)
{
    const TComPtr<IMalloc> malloc = ShellMalloc;
    const TComPtr<IShellFolder> desktop = DesktopFolder;
    TLetGo allocator;
    {
        const TShellSession session;
        EXPECT_TRUE(OleIsUp());
        EXPECT_TRUE(DesktopFolder);
        ShellMalloc = TComPtr<IMalloc>::Adopt(&allocator);
    }
    EXPECT_TRUE(allocator.Released);
    EXPECT_TRUE(allocator.OleUpThen);
    EXPECT_FALSE(OleIsUp());
    EXPECT_FALSE(ShellMalloc);
    EXPECT_FALSE(DesktopFolder);
    // The objects the other tests share.
    ShellMalloc = malloc;
    DesktopFolder = desktop;
}

}  // namespace
