// The views as their windows go behind the controls' backs (an ancestor's
// DestroyWindow), and the shell's objects as the program ends.
#include "ShellViewFixture.h"

namespace {

// What Windows sends when the selected node goes with the control: once the
// tree has begun to delete its nodes (or its window has begun to go), its
// parent hears that the selection moved to no node. Wine sends nothing then.
class TSelectionNoticeAtTeardown {
public:
    explicit TSelectionNoticeAtTeardown(HWND tree)
    {
        Tree = tree;
        Sent = false;
        FHook = SetWindowsHookExA(WH_CALLWNDPROCRET, &Seen, nullptr, GetCurrentThreadId());
    }
    ~TSelectionNoticeAtTeardown() { UnhookWindowsHookEx(FHook); }
    TSelectionNoticeAtTeardown(const TSelectionNoticeAtTeardown&) = delete;
    TSelectionNoticeAtTeardown& operator=(const TSelectionNoticeAtTeardown&) = delete;
    static inline HWND Tree = nullptr;
    static inline bool Sent = false;

private:
    static LRESULT CALLBACK Seen(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && !Sent && message->hwnd == Tree &&
            (message->message == TVM_DELETEITEM || message->message == WM_DESTROY)) {
            Sent = true;
            NMTREEVIEWA notice{};
            notice.hdr.hwndFrom = Tree;
            notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(Tree));
            notice.hdr.code = TVN_SELCHANGEDA;
            notice.action = TVC_UNKNOWN;
            SendMessageA(GetParent(Tree), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK FHook;
};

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
    {
        const TSelectionNoticeAtTeardown notice(tree);
        DestroyWindow(host);
        EXPECT_TRUE(TSelectionNoticeAtTeardown::Sent);
    }
    for (HWND window : {host, tree, list}) EXPECT_EQ(TWinControl::FromHandle(window), nullptr);
    EXPECT_FALSE(Host->HandleAllocated());
    EXPECT_FALSE(Tree->HandleAllocated());
    EXPECT_FALSE(List->HandleAllocated());
    EXPECT_EQ(Changes, 0) << "a selection notice while the window goes reaches no handler";
    EXPECT_EQ(ListFills, 0);
    EXPECT_EQ(Tree->CurrentNode(), nullptr);

    // Asked for again, the host makes new windows, and the tree its root.
    Tree->RefreshTree();
    EXPECT_TRUE(IsWindow(Tree->Handle()));
    EXPECT_NE(Tree->Items().GetFirstNode(), nullptr);
    // TearDown checks that every node's and item's list was given back.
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
