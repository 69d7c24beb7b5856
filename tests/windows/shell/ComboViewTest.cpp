// The folder combo box under Wine, linked to a folder tree, over the real
// namespace: the fixed entries, the chain that follows the tree, picks made
// through the real control, and what an owner-draw request draws.
#include "SampleFormFixture.h"
#include "ShellViewFixture.h"

#include <commctrl.h>

#include <vector>

#include "vcl/Application.h"

namespace {

// Folders made at a place of the test's choosing (the root of drive C:, the
// desktop), removed deepest first at the end.
class TPlacedFolders {
public:
    explicit TPlacedFolders(std::string parent) : FParent(std::move(parent)) {}
    ~TPlacedFolders()
    {
        for (auto it = FMade.rbegin(); it != FMade.rend(); ++it) RemoveDirectoryA(it->c_str());
    }
    TPlacedFolders(const TPlacedFolders&) = delete;
    TPlacedFolders& operator=(const TPlacedFolders&) = delete;

    std::string Make(const std::string& relative)
    {
        const std::string path = At(relative);
        if (CreateDirectoryA(path.c_str(), nullptr)) FMade.push_back(path);
        return path;
    }
    std::string At(const std::string& relative) const { return FParent + "\\" + relative; }

private:
    std::string FParent;
    std::vector<std::string> FMade;
};

std::string DesktopDirectory()
{
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

TPidl SpecialFolder(int csidl)
{
    TPidl pidl;
    SHGetSpecialFolderLocation(nullptr, csidl, &PidlOut(pidl));
    return pidl;
}

// A folder item of the desktop by its name (as the desktop itself holds it,
// not through the drive), or the item `child` names inside it.
TPidl DesktopItem(const std::string& name, const wchar_t* child = nullptr)
{
    TComPtr<IEnumIDList> items;
    if (FAILED(DesktopFolder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &items)) || !items)
        return {};
    for (;;) {
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        const HRESULT result = items->Next(1, &next, &fetched);
        TPidl item(next);
        if (result != S_OK || !item) return {};
        std::string text;
        GetDisplayName(DesktopFolder.Get(), item.get(), SHGDN_INFOLDER, text);
        if (text != name) continue;
        if (!child) return item;
        TComPtr<IShellFolder> folder;
        DesktopFolder->BindToObject(item.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
        TPidl relative;
        std::wstring wide(child);
        ULONG eaten = 0;
        if (folder) folder->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &PidlOut(relative), nullptr);
        if (!relative) return {};
        return TPidl(ConcatPidls(item.get(), relative.get()));
    }
}

// How many folder items a folder of the real namespace enumerates.
int CountFolderItems(LPCITEMIDLIST location)
{
    TComPtr<IShellFolder> folder;
    if (IsEmptyPidl(location))
        folder = DesktopFolder;
    else
        DesktopFolder->BindToObject(location, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
    TComPtr<IEnumIDList> items;
    if (!folder || FAILED(folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &items)) || !items)
        return 0;
    int count = 0;
    for (;;) {
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        const HRESULT result = items->Next(1, &next, &fetched);
        TPidl item(next);
        if (result != S_OK || !item) break;
        ++count;
    }
    return count;
}

// What one owner-draw request drew, read back from a metafile the drawing went to.
struct TDrawnText {
    POINT At;
    std::string Text;
    COLORREF Background;
};
struct TDrawRequest {
    int Item;
    RECT Rect;
    UINT State;
    std::vector<TDrawnText> Texts;
    std::vector<RECT> Pictures;  // the destinations of bitmap copies
};

std::vector<TDrawRequest>* Recording = nullptr;

void ReadMetafile(HENHMETAFILE metafile, TDrawRequest& request)
{
    std::vector<BYTE> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bits.size()), bits.data());
    COLORREF background = CLR_INVALID;
    for (std::size_t at = 0; at + sizeof(EMR) <= bits.size();) {
        const auto* record = reinterpret_cast<const EMR*>(bits.data() + at);
        if (record->nSize == 0) break;
        switch (record->iType) {
        case EMR_SETBKCOLOR: background = reinterpret_cast<const EMRSETBKCOLOR*>(record)->crColor; break;
        case EMR_EXTTEXTOUTW: {
            const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
            const auto* chars = reinterpret_cast<const wchar_t*>(bits.data() + at + text->emrtext.offString);
            char ansi[512] = "";
            WideCharToMultiByte(CP_ACP, 0, chars, static_cast<int>(text->emrtext.nChars), ansi, sizeof ansi - 1,
                                nullptr, nullptr);
            request.Texts.push_back({{text->emrtext.ptlReference.x, text->emrtext.ptlReference.y}, ansi, background});
            break;
        }
        case EMR_EXTTEXTOUTA: {
            const auto* text = reinterpret_cast<const EMREXTTEXTOUTA*>(record);
            const auto* chars = reinterpret_cast<const char*>(bits.data() + at + text->emrtext.offString);
            request.Texts.push_back({{text->emrtext.ptlReference.x, text->emrtext.ptlReference.y},
                                     std::string(chars, text->emrtext.nChars),
                                     background});
            break;
        }
        case EMR_STRETCHBLT: {
            const auto* blt = reinterpret_cast<const EMRSTRETCHBLT*>(record);
            request.Pictures.push_back({blt->xDest, blt->yDest, blt->xDest + blt->cxDest, blt->yDest + blt->cyDest});
            break;
        }
        case EMR_BITBLT: {
            const auto* blt = reinterpret_cast<const EMRBITBLT*>(record);
            request.Pictures.push_back({blt->xDest, blt->yDest, blt->xDest + blt->cxDest, blt->yDest + blt->cyDest});
            break;
        }
        default: break;
        }
        at += record->nSize;
    }
}

// On the host window: every owner-draw request the control sends goes on to
// the component as it was sent, but with a metafile in place of the screen.
LRESULT CALLBACK RecordDrawing(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message != WM_DRAWITEM || !Recording) return DefSubclassProc(window, message, wParam, lParam);
    DRAWITEMSTRUCT request = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    HDC metafile = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    request.hDC = metafile;
    const LRESULT result = DefSubclassProc(window, message, wParam, reinterpret_cast<LPARAM>(&request));
    TDrawRequest drawn{static_cast<int>(request.itemID), request.rcItem, request.itemState, {}, {}};
    HENHMETAFILE closed = CloseEnhMetaFile(metafile);
    ReadMetafile(closed, drawn);
    DeleteEnhMetaFile(closed);
    Recording->push_back(drawn);
    return result;
}

class ComboViewTest : public ShellViewTest {
protected:
    TPlacedFolders Drive{"C:"};
    TPlacedFolders OnDesktop{DesktopDirectory()};
    TComboView* Combo = nullptr;
    int Changes = 0;
    int DropDowns = 0;

    void SetUp() override
    {
        Drive.Make("HrefmendCombo");
        Drive.Make("HrefmendCombo\\a");
        Drive.Make("HrefmendCombo\\a\\deep");
        Drive.Make("HrefmendCombo\\b");
        OnDesktop.Make("HrefmendComboDesk");
        OnDesktop.Make("HrefmendComboDesk\\inner");
        // As a form loads them: the tree first, then the combo box linked to it.
        Host->BeginLoading();
        AddTree();
        Combo = new TComboView(Host.get());
        Combo->SetParent(Host.get());
        Combo->SetBounds(0, 410, 300, 24);
        Combo->SetFolderView(Tree);
        Combo->OnChange = [this](TWinControl*) { ++Changes; };
        Combo->OnDropDown = [this](TWinControl*) { ++DropDowns; };
        Host->EndLoading();
    }

    int Count() { return Combo->Items().Count(); }
    // The entry's position, or -1.
    int PositionOf(LPCITEMIDLIST pidl)
    {
        for (int i = 0; i < Count(); ++i)
            if (CompareItemIDs(DesktopFolder.Get(), Combo->Entry(i)->Pidl.get(), pidl) == 0) return i;
        return -1;
    }
    int PositionOf(const std::string& path)
    {
        TPidl pidl = ParsePath(path);
        return pidl ? PositionOf(pidl.get()) : -1;
    }
    int Level(int position) { return Combo->Entry(position)->Level; }
    // A pick as the control makes it: the selection moves, then the parent hears of it.
    void Pick(int position)
    {
        SendMessageA(Combo->Handle(), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
        SendMessageA(Host->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Combo->Handle()));
    }
    void PostKey(WORD key)
    {
        PostMessageA(Combo->Handle(), WM_KEYDOWN, key, 1);
        PostMessageA(Combo->Handle(), WM_KEYUP, key, 0xC0000001);
    }
};

TEST_F(ComboViewTest, FixedEntriesAreTheDesktopItsFoldersAndMyComputersFoldersAfterIt)
{
    TPidl desktop = SpecialFolder(CSIDL_DESKTOP);
    TPidl computer = SpecialFolder(CSIDL_DRIVES);
    const int desktopFolders = CountFolderItems(desktop.get());
    const int computerFolders = CountFolderItems(computer.get());
    ASSERT_GT(computerFolders, 0);
    EXPECT_EQ(Count(), 1 + desktopFolders + computerFolders);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Combo->ChainEntryCount(), 0u);
    EXPECT_EQ(Level(0), 0);
    EXPECT_TRUE(IsEmptyPidl(Combo->Entry(0)->Pidl.get()));

    const int computerAt = PositionOf(computer.get());
    ASSERT_GT(computerAt, 0);
    EXPECT_EQ(Level(computerAt), 1);
    for (int i = 1; i < Count(); ++i) {
        const bool ofComputer = i > computerAt && i <= computerAt + computerFolders;
        EXPECT_EQ(Level(i), ofComputer ? 2 : 1) << i;
    }
    // Each level in the shell's order.
    for (int i = 2; i < Count(); ++i) {
        if (Level(i) != Level(i - 1)) continue;
        EXPECT_LT(CompareItemIDs(DesktopFolder.Get(), Combo->Entry(i - 1)->Pidl.get(), Combo->Entry(i)->Pidl.get()), 0)
            << i;
    }
    EXPECT_GT(PositionOf(DesktopItem("HrefmendComboDesk").get()), computerAt + computerFolders);
}

TEST_F(ComboViewTest, TheChainFollowsTheTree)
{
    const int base = Count();
    const int drive = PositionOf("C:\\");
    ASSERT_GT(drive, 0);

    // Two levels below the drive: two entries right after it, the deeper one selected.
    Tree->SelectPath(Drive.At("HrefmendCombo\\a"));
    ASSERT_EQ(Count(), base + 2);
    EXPECT_EQ(PositionOf(Drive.At("HrefmendCombo")), drive + 1);
    EXPECT_EQ(PositionOf(Drive.At("HrefmendCombo\\a")), drive + 2);
    EXPECT_EQ(Level(drive + 1), 3);
    EXPECT_EQ(Level(drive + 2), 4);
    EXPECT_EQ(Combo->ItemIndex(), drive + 2);
    EXPECT_EQ(Combo->ChainEntryCount(), 2u);

    // Another folder on the same drive replaces them; a deeper one adds one more.
    Tree->SelectPath(Drive.At("HrefmendCombo\\b"));
    EXPECT_EQ(Count(), base + 2);
    EXPECT_EQ(PositionOf(Drive.At("HrefmendCombo\\a")), -1);
    EXPECT_EQ(PositionOf(Drive.At("HrefmendCombo\\b")), drive + 2);
    Tree->SelectPath(Drive.At("HrefmendCombo\\a\\deep"));
    EXPECT_EQ(Count(), base + 3);
    EXPECT_EQ(Level(drive + 3), 5);
    EXPECT_EQ(Combo->ItemIndex(), drive + 3);

    // The drive itself adds none.
    Tree->SelectPath("C:\\");
    EXPECT_EQ(Count(), base);
    EXPECT_EQ(Combo->ItemIndex(), drive);

    // Below a desktop folder that comes after My Computer: after that folder, not after the drives.
    const int desk = PositionOf(DesktopItem("HrefmendComboDesk").get());
    TPidl inner = DesktopItem("HrefmendComboDesk", L"inner");
    Tree->SelectPidl(inner.get());
    ASSERT_EQ(Count(), base + 1);
    EXPECT_EQ(PositionOf(inner.get()), desk + 1);
    EXPECT_EQ(Level(desk + 1), 2);
    EXPECT_EQ(Combo->ItemIndex(), desk + 1);

    // The desktop removes them all.
    Tree->SelectPath(Drive.At("HrefmendCombo\\a\\deep"));
    TPidl desktop = SpecialFolder(CSIDL_DESKTOP);
    Tree->SelectPidl(desktop.get());
    EXPECT_EQ(Count(), base);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Combo->ChainEntryCount(), 0u);
    EXPECT_EQ(Changes, 0);  // none of this was the user's pick
}

TEST_F(ComboViewTest, PickingAnAncestorMovesTheTreeAndDropsTheDeeperEntries)
{
    const int base = Count();
    const int drive = PositionOf("C:\\");
    Tree->SelectPath(Drive.At("HrefmendCombo\\a\\deep"));
    ASSERT_EQ(Count(), base + 3);

    // The key that moves the selection up one entry, through the queue.
    PostKey(VK_UP);
    Application->ProcessMessages();
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Drive.At("HrefmendCombo\\a")));
    EXPECT_EQ(Count(), base + 2);
    EXPECT_EQ(Combo->ItemIndex(), drive + 2);

    // A pick in the list as the control reports it.
    Pick(drive + 1);
    EXPECT_EQ(Changes, 2);
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Drive.At("HrefmendCombo")));
    EXPECT_EQ(Count(), base + 1);
    EXPECT_EQ(Combo->ItemIndex(), drive + 1);

    // Picking a fixed entry drops the whole chain.
    Pick(drive);
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), "C:\\"));
    EXPECT_EQ(Count(), base);
    EXPECT_EQ(Combo->ItemIndex(), drive);
}

TEST_F(ComboViewTest, PickingInTheDroppedDownListWithKeys)
{
    ShowWindow(Host->Handle(), SW_SHOWNOACTIVATE);
    const int base = Count();
    const int drive = PositionOf("C:\\");
    Tree->SelectPath(Drive.At("HrefmendCombo\\a\\deep"));
    PostKey(VK_F4);
    PostKey(VK_UP);
    PostKey(VK_UP);
    PostKey(VK_RETURN);
    Application->ProcessMessages();
    EXPECT_EQ(DropDowns, 1);
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Drive.At("HrefmendCombo")));
    EXPECT_EQ(Count(), base + 1);
    EXPECT_EQ(Combo->ItemIndex(), drive + 1);
}

TEST_F(ComboViewTest, PickingAnEntryBelowTheChainWhileItIsRemoved)
{
    // The picked entry moves up by the chain's length during its own notification.
    ShowWindow(Host->Handle(), SW_SHOWNOACTIVATE);
    const int base = Count();
    TPidl last(ConcatPidls(Combo->Entry(base - 1)->Pidl.get(), nullptr));
    Tree->SelectPath(Drive.At("HrefmendCombo\\a\\deep"));
    ASSERT_EQ(Count(), base + 3);
    PostKey(VK_F4);
    PostKey(VK_END);
    PostKey(VK_RETURN);
    Application->ProcessMessages();
    EXPECT_EQ(Count(), base);
    EXPECT_EQ(Combo->ItemIndex(), base - 1);
    EXPECT_EQ(PositionOf(last.get()), base - 1);
    TPidl shown = Tree->GetNodePidl(Tree->Selected());
    EXPECT_EQ(CompareItemIDs(DesktopFolder.Get(), shown.get(), last.get()), 0);
    EXPECT_FALSE(Combo->DroppedDown());
}

TEST_F(ComboViewTest, AFolderTheListCannotReadLeavesTheComboBoxOnTheTreesFolder)
{
    Tree->SelectPath(Drive.At("HrefmendCombo\\a"));
    Desktop.Refuse = [this](const std::string& path) { return SamePath(path, Drive.At("HrefmendCombo\\b")); };
    Tree->SelectPath(Drive.At("HrefmendCombo\\b"));
    ASSERT_TRUE(SamePath(Tree->GetCurrentPath(), Drive.At("HrefmendCombo\\a")));
    EXPECT_EQ(PositionOf(Drive.At("HrefmendCombo\\b")), -1);
    EXPECT_EQ(Combo->ItemIndex(), PositionOf(Drive.At("HrefmendCombo\\a")));
}

TEST_F(ComboViewTest, ChainEntriesStayRemovableWhenMyComputerCannotBeRead)
{
    const int computerFolders = CountFolderItems(SpecialFolder(CSIDL_DRIVES).get());
    const int full = Count();
    Desktop.Refuse = [](const std::string& path) {
        return lstrcmpiA(path.c_str(), "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}") == 0;
    };
    Combo->BuildBaseEntries();
    const int base = Count();
    EXPECT_EQ(base, full - computerFolders);

    TPidl deep = ParsePath(Drive.At("HrefmendCombo\\a"));
    Combo->ShowFolderChain(deep.get());
    EXPECT_EQ(Count(), base + 3);  // the drive is a chain entry now
    EXPECT_EQ(Combo->ChainEntryCount(), 3u);
    TPidl desktop = SpecialFolder(CSIDL_DESKTOP);
    Combo->ShowFolderChain(desktop.get());
    EXPECT_EQ(Count(), base);
    Combo->ShowFolderChain(nullptr);
    EXPECT_EQ(Count(), base);
    EXPECT_EQ(Combo->ItemIndex(), 0);
}

TEST_F(ComboViewTest, LinksAreClearedFromEitherSide)
{
    const int base = Count();
    Combo->SetFolderView(nullptr);
    Tree->SelectPath(Drive.At("HrefmendCombo\\a"));
    EXPECT_EQ(Count(), base);  // the tree no longer tells it

    Combo->SetFolderView(Tree);
    delete Tree;
    Tree = nullptr;
    EXPECT_EQ(Combo->FolderView(), nullptr);
    Pick(1);  // nothing to move

    AddTree();
    auto* other = new TComboView(Host.get());
    other->SetParent(Host.get());
    Combo->SetFolderView(Tree);
    other->SetFolderView(Tree);  // a tree tells one combo box
    EXPECT_EQ(Combo->FolderView(), nullptr);
    delete other;
    Tree->SelectPath(Drive.At("HrefmendCombo\\a"));  // no combo box to tell
    EXPECT_EQ(Count(), base);
}

TEST_F(ComboViewTest, TheItemHeightIsGivenWhileTheWindowIsMade)
{
    EXPECT_EQ(SendMessageA(Combo->Handle(), CB_GETITEMHEIGHT, 0, 0), 16);
    auto* tall = new TComboView(Host.get());
    tall->SetItemHeight(22);
    tall->SetParent(Host.get());  // makes the window: the parent answers its height requests
    EXPECT_EQ(SendMessageA(tall->Handle(), CB_GETITEMHEIGHT, 0, 0), 22);
    tall->SetItemHeight(18);
    EXPECT_EQ(SendMessageA(tall->Handle(), CB_GETITEMHEIGHT, 0, 0), 18);
}

TEST_F(ComboViewTest, TheDroppedDownListShowsTheBoxsColour)
{
    ShowWindow(Host->Handle(), SW_SHOWNOACTIVATE);
    const COLORREF colour = RGB(0xE0, 0xF0, 0xC0);
    Combo->Color = static_cast<TColor>(colour);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(Combo->Handle(), &info);
    // The selection field beyond the entry's text.
    RedrawWindow(Combo->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC fieldDC = GetDC(Combo->Handle());
    const COLORREF field = GetPixel(fieldDC, info.rcItem.right - 2, info.rcItem.top + 2);
    ReleaseDC(Combo->Handle(), fieldDC);
    EXPECT_EQ(field, colour);
    Combo->SetDroppedDown(true);
    RedrawWindow(info.hwndList, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(info.hwndList, &client);
    HDC dc = GetDC(info.hwndList);
    // Right of every item's text: what the list's background was painted with.
    const COLORREF seen = GetPixel(dc, client.right - 3, client.top + 3);
    ReleaseDC(info.hwndList, dc);
    Combo->SetDroppedDown(false);
    EXPECT_EQ(seen, colour);
}

class ComboViewDrawingTest : public ComboViewTest {
protected:
    std::vector<TDrawRequest> Requests;

    void SetUp() override
    {
        ComboViewTest::SetUp();
        ShowWindow(Host->Handle(), SW_SHOWNOACTIVATE);
        SetWindowSubclass(Host->Handle(), &RecordDrawing, 1, 0);
        Recording = &Requests;
    }
    void TearDown() override
    {
        Recording = nullptr;
        RemoveWindowSubclass(Host->Handle(), &RecordDrawing, 1);
        ComboViewTest::TearDown();
    }
    const TDrawRequest* RequestFor(int item, bool inList)
    {
        const TDrawRequest* found = nullptr;
        for (const TDrawRequest& request : Requests)
            if (request.Item == item && (request.Rect.left == 0) == inList) found = &request;
        return found;
    }
};

TEST_F(ComboViewDrawingTest, TheListIndentsTenPixelsALevelAndTheFieldNotAtAll)
{
    const int drive = PositionOf("C:\\");
    Tree->SelectPath(Drive.At("HrefmendCombo\\a"));
    const int level3 = drive + 1;
    ASSERT_EQ(Level(level3), 3);

    // The selection field: the entry at its own left edge, whatever its level.
    InvalidateRect(Combo->Handle(), nullptr, TRUE);
    UpdateWindow(Combo->Handle());
    const TDrawRequest* field = RequestFor(drive + 2, false);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->Texts.size(), 1u);
    EXPECT_EQ(field->Texts[0].Text, "a");
    EXPECT_EQ(field->Texts[0].At.x, field->Rect.left + 1 + 16 + 3);
    ASSERT_EQ(field->Pictures.size(), 1u);
    EXPECT_EQ(field->Pictures[0].left, field->Rect.left + 1);
    EXPECT_EQ(field->Pictures[0].right - field->Pictures[0].left, 16);
    EXPECT_EQ(field->Pictures[0].bottom - field->Pictures[0].top, 16);

    // The dropped-down list: 30 pixels in at level 3, the highlight behind the selected text only.
    Requests.clear();
    Combo->SetDroppedDown(true);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(Combo->Handle(), &info);
    UpdateWindow(info.hwndList);
    Application->ProcessMessages();
    const TDrawRequest* item = RequestFor(level3, true);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->Texts.size(), 1u);
    EXPECT_EQ(item->Texts[0].Text, "HrefmendCombo");
    EXPECT_EQ(item->Texts[0].At.x, 30 + 16 + 3);
    EXPECT_EQ(item->Texts[0].At.y, item->Rect.top);
    EXPECT_EQ(item->Texts[0].Background, GetSysColor(COLOR_WINDOW));
    ASSERT_EQ(item->Pictures.size(), 1u);
    EXPECT_EQ(item->Pictures[0].left, 30);
    EXPECT_EQ(item->Pictures[0].top, item->Rect.top);
    const TDrawRequest* selected = RequestFor(drive + 2, true);
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->State & ODS_SELECTED);
    ASSERT_EQ(selected->Texts.size(), 1u);
    EXPECT_EQ(selected->Texts[0].At.x, 40 + 16 + 3);
    EXPECT_EQ(selected->Texts[0].Background, GetSysColor(COLOR_HIGHLIGHT));
    const TDrawRequest* desktop = RequestFor(0, true);
    if (desktop) {
        ASSERT_EQ(desktop->Texts.size(), 1u);
        std::string name;
        GetDisplayName(DesktopFolder.Get(), SpecialFolder(CSIDL_DESKTOP).get(), SHGDN_INFOLDER, name);
        EXPECT_EQ(desktop->Texts[0].Text, name);
        EXPECT_EQ(desktop->Texts[0].At.x, 16 + 3);
    }
    Combo->SetDroppedDown(false);

    // A list item asked for while the list is not dropped down draws nothing.
    Requests.clear();
    DRAWITEMSTRUCT request{};
    request.CtlType = ODT_COMBOBOX;
    request.itemID = static_cast<UINT>(level3);
    request.hwndItem = Combo->Handle();
    request.rcItem = {0, 0, 300, 16};
    SendMessageA(Host->Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&request));
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_TRUE(Requests[0].Texts.empty());
    EXPECT_TRUE(Requests[0].Pictures.empty());
}

// The sample host: the combo box above the tree, the two following each other.
TEST_F(SampleFormTest, TheComboBoxAndTheTreeFollowEachOther)
{
    Fixture.Folder("a");
    Fixture.Folder("a\\b");
    Open(Fixture.At("a\\b"));
    TComboView* combo = Form->ComboView;
    ASSERT_EQ(combo->FolderView(), Tree);
    const auto entryPath = [&](int position) {
        std::string path;
        if (TComboData* entry = combo->Entry(position))
            GetDisplayName(DesktopFolder.Get(), entry->Pidl.get(), SHGDN_FORPARSING, path);
        return path;
    };
    EXPECT_TRUE(SamePath(entryPath(combo->ItemIndex()), Fixture.At("a\\b")));
    EXPECT_TRUE(SamePath(entryPath(combo->ItemIndex() - 1), Fixture.At("a")));

    // A person's pick: the list dropped with F4, one entry up, Enter.
    const int count = combo->Items().Count();
    SetFocus(combo->Handle());
    PostKey(combo->Handle(), VK_F4);
    PostKey(combo->Handle(), VK_UP);
    PostKey(combo->Handle(), VK_RETURN);
    Pump();
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("a")));
    EXPECT_TRUE(SamePath(ListFolder(), Fixture.At("a")));
    EXPECT_EQ(combo->Items().Count(), count - 1);
    EXPECT_TRUE(SamePath(entryPath(combo->ItemIndex()), Fixture.At("a")));

    // The tree moved by a double click in the list: the combo box follows.
    const int b = ItemIndex("b");
    ASSERT_GE(b, 0);
    PostDoubleClick(List->Handle(), ItemPoint(b));
    Pump();
    EXPECT_TRUE(SamePath(Tree->GetCurrentPath(), Fixture.At("a\\b")));
    EXPECT_TRUE(SamePath(entryPath(combo->ItemIndex()), Fixture.At("a\\b")));

    // The current folder renamed in the tree: the chain names it anew.
    SetFocus(Tree->Handle());
    PostKey(Tree->Handle(), VK_F2);
    Pump();
    TypeIntoLabel(reinterpret_cast<HWND>(SendMessageA(Tree->Handle(), TVM_GETEDITCONTROL, 0, 0)), "renamed");
    ASSERT_TRUE(Exists(Fixture.At("a\\renamed")));
    EXPECT_EQ(combo->Items().Count(), count);
    EXPECT_TRUE(SamePath(entryPath(combo->ItemIndex()), Fixture.At("a\\renamed")));
}

}  // namespace

namespace {

// A folder of the desktop has a fixed entry: renamed in the tree, that entry
// names it anew and no second entry appears for it.
TEST_F(SampleFormTest, AFixedEntryFollowsItsFoldersRenameInTheTree)
{
    char desktop[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop);
    const auto onDesktop = [&](const char* name) { return std::string(desktop) + "\\" + name; };
    CreateDirectoryA(onDesktop("fixed-a").c_str(), nullptr);
    struct Remove {
        std::string Paths[2];
        ~Remove()
        {
            for (const std::string& path : Paths) RemoveDirectoryA(path.c_str());
        }
    } remove{{onDesktop("fixed-a"), onDesktop("fixed-b")}};
    Open();
    TComboView* combo = Form->ComboView;
    // The fixed entries of the desktop's folders with that name.
    const auto fixedNamed = [&](const std::string& name) {
        int count = 0;
        for (int i = 0; i < combo->Items().Count(); ++i) {
            std::string text;
            if (TComboData* entry = combo->Entry(i); entry && entry->Level == 1) {
                TPidl last(CopyLastItemID(entry->Pidl.get()));
                GetDisplayName(DesktopFolder.Get(), last.get(), SHGDN_INFOLDER, text);
            }
            count += text == name ? 1 : 0;
        }
        return count;
    };
    const auto rename = [&](const char* name) {
        SetFocus(Tree->Handle());
        PostKey(Tree->Handle(), VK_F2);
        Pump();
        TypeIntoLabel(reinterpret_cast<HWND>(SendMessageA(Tree->Handle(), TVM_GETEDITCONTROL, 0, 0)), name);
        ASSERT_TRUE(Exists(onDesktop(name)));
    };
    ASSERT_EQ(fixedNamed("fixed-a"), 1);

    // Renamed on its drive's path (Wine's desktop renames none of its own
    // items): its chain entry and its fixed entry both follow.
    Tree->SelectPath(onDesktop("fixed-a"));
    Pump();
    const int count = combo->Items().Count();
    const std::size_t chain = combo->ChainEntryCount();
    rename("fixed-b");
    EXPECT_EQ(fixedNamed("fixed-a"), 0);
    EXPECT_EQ(fixedNamed("fixed-b"), 1);
    EXPECT_EQ(combo->ChainEntryCount(), chain);
    EXPECT_EQ(combo->Items().Count(), count);
    // The chain's entry for it too.
    TComboData* shown = combo->Entry(combo->ItemIndex());
    ASSERT_NE(shown, nullptr);
    std::string path;
    GetDisplayName(DesktopFolder.Get(), shown->Pidl.get(), SHGDN_FORPARSING, path);
    EXPECT_TRUE(SamePath(path, onDesktop("fixed-b")));
}

}  // namespace
