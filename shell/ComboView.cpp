#include "shell/ComboView.h"

#include <shellapi.h>

#include "shell/FolderView.h"
#include "shell/ShellServices.h"

namespace {

constexpr int kIndentPerLevel = 10;
constexpr SHCONTF kFolderItems = SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN;

// Unbinds the canvas from a request's context however the drawing ends.
class TCanvasBinding {
public:
    TCanvasBinding(TCanvas& canvas, HDC dc) : FCanvas(canvas) { FCanvas.SetHandle(dc); }
    ~TCanvasBinding() { FCanvas.SetHandle(nullptr); }
    TCanvasBinding(const TCanvasBinding&) = delete;
    TCanvasBinding& operator=(const TCanvasBinding&) = delete;

private:
    TCanvas& FCanvas;
};

// The pixel size of an icon (a small shell icon is 16 by 16).
SIZE IconSize(HICON icon)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {16, 16};
    TBitmapHandle mask(info.hbmMask), color(info.hbmColor);
    BITMAP bitmap{};
    if (!GetObjectA(color ? color.Get() : mask.Get(), sizeof bitmap, &bitmap) || bitmap.bmWidth <= 0) return {16, 16};
    // A mask without colour holds the AND and the XOR halves one above the other.
    const LONG height = color ? bitmap.bmHeight : bitmap.bmHeight / 2;
    return {bitmap.bmWidth, height};
}

}  // namespace

TComboView::TComboView(TComponent* owner) : TCustomComboBox(owner)
{
    SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    SetDropDownCount(8);
    SetBounds(Left(), Top(), 200, Height());
}

TComboView::~TComboView()
{
    // The window goes first: nothing may ask to draw an entry that is gone.
    DestroyWnd();
    FChainEntries.clear();
    FBaseEntries.clear();
}

void TComboView::SetFolderView(TFolderView* view)
{
    if (view == FFolderView) return;
    if (FFolderView) {
        if (FFolderView->FComboView == this) FFolderView->FComboView = nullptr;
        RemoveFreeNotification(FFolderView);
        FFolderView = nullptr;
    }
    if (!view) return;
    // A tree talks to one combo box: the one it talked to before lets go.
    if (view->FComboView && view->FComboView != this) view->FComboView->SetFolderView(nullptr);
    FFolderView = view;
    view->FComboView = this;
    FreeNotification(view);
}

void TComboView::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove && component == FFolderView) FFolderView = nullptr;
    TCustomComboBox::Notification(component, operation);
}

void TComboView::Loaded()
{
    TCustomComboBox::Loaded();
    BuildBaseEntries();
    SetItemIndex(0);
}

TComboData* TComboView::Entry(int position)
{
    if (position < 0 || position >= Items().Count()) return nullptr;
    return static_cast<TComboData*>(Items().Objects(position));
}

void TComboView::ClearEntries()
{
    Items().Clear();
    FChainEntries.clear();
    FBaseEntries.clear();
}

bool TComboView::InsertEntry(int position, int level, LPCITEMIDLIST pidl)
{
    TPidl copy(ConcatPidls(pidl, nullptr));
    if (!copy) return false;
    auto entry = std::make_unique<TComboData>(std::move(copy), level, position);
    if (Items().InsertObject(position, "", entry.get()) < 0) return false;
    (FBaseBuilt ? FChainEntries : FBaseEntries).push_back(std::move(entry));
    return true;
}

void TComboView::InsertFolderItems(IShellFolder* folder, LPCITEMIDLIST location, HWND owner)
{
    TComPtr<IEnumIDList> items;
    if (FAILED(folder->EnumObjects(owner, kFolderItems, &items)) || !items) return;
    for (;;) {
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        const HRESULT result = items->Next(1, &next, &fetched);
        TPidl item(next);
        if (result != S_OK || !item) break;
        TPidl full(ConcatPidls(location, item.get()));
        if (full) InsertChain(full.get());
    }
}

void TComboView::BuildBaseEntries()
{
    FBaseBuilt = false;
    ClearEntries();
    if (DesktopFolder) {
        TPidl desktop;
        SHGetSpecialFolderLocation(Handle(), CSIDL_DESKTOP, &PidlOut(desktop));
        if (desktop && InsertEntry(0, 0, desktop.get()))
            InsertFolderItems(DesktopFolder.Get(), desktop.get(), Handle());
        TPidl drives;
        SHGetSpecialFolderLocation(Handle(), CSIDL_DRIVES, &PidlOut(drives));
        TComPtr<IShellFolder> computer;
        if (drives &&
            SUCCEEDED(DesktopFolder->BindToObject(drives.get(), nullptr, IID_IShellFolder,
                                                  reinterpret_cast<void**>(&computer))) &&
            computer)
            InsertFolderItems(computer.Get(), drives.get(), nullptr);
    }
    // Set whatever My Computer gave: otherwise every later chain entry would
    // join the fixed ones and never be removed again.
    FBaseBuilt = true;
}

int TComboView::InsertChain(LPCITEMIDLIST pidl)
{
    int level = 1;
    int searchStart = 1;  // the desktop, at 0, is never searched
    int position = 1;
    TPidl prefix;
    for (LPCITEMIDLIST record = pidl; record && record->mkid.cb != 0; record = NextItemID(record), ++level) {
        prefix.reset(ConcatPidlsAndFree(prefix.release(), CopyFirstItemID(record)));
        if (!prefix) break;
        bool found = false;
        const int count = Items().Count();
        for (int i = searchStart; i < count && !found; ++i) {
            TComboData* entry = Entry(i);
            if (!entry || entry->Level != level || !entry->Pidl) continue;
            const int order = CompareItemIDs(DesktopFolder.Get(), prefix.get(), entry->Pidl.get());
            if (order == 0) {
                position = searchStart = i + 1;
                found = true;
            } else if (order > 0) {
                position = i + 1;
            }
        }
        if (!found) {
            if (!InsertEntry(position, level, prefix.get())) break;
            searchStart = ++position;
        }
    }
    return position - 1;
}

void TComboView::ShowFolderChain(LPCITEMIDLIST pidl)
{
    if (!pidl || !DesktopFolder) return;
    // Last first: each entry's Index is its position while the later ones are gone.
    while (!FChainEntries.empty()) {
        Items().Delete(FChainEntries.back()->Index);
        FChainEntries.pop_back();
    }
    TPidl desktop;
    SHGetSpecialFolderLocation(Handle(), CSIDL_DESKTOP, &PidlOut(desktop));
    const bool isDesktop =
        IsEmptyPidl(pidl) || (desktop && CompareItemIDs(DesktopFolder.Get(), pidl, desktop.get()) == 0);
    SetItemIndex(isDesktop ? 0 : InsertChain(pidl));
}

namespace {

// The folder that holds the last item of a full list: the desktop for a
// list of one item; empty when it cannot be bound.
TComPtr<IShellFolder> ParentFolderOf(LPCITEMIDLIST full)
{
    if (!DesktopFolder) return {};
    TPidl parent(CopyParentPidl(full));
    if (!parent) return DesktopFolder;
    TComPtr<IShellFolder> bound;
    if (FAILED(DesktopFolder->BindToObject(parent.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&bound))))
        return {};
    return bound;
}

// A file-system folder's path, or empty for a virtual one ("::{...}").
std::wstring FileSystemPath(LPCITEMIDLIST full)
{
    std::wstring path;
    GetWideDisplayName(DesktopFolder.Get(), full, SHGDN_FORPARSING, path);
    if (path.rfind(L"::", 0) == 0) path.clear();
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// The entry's list after its folder took `name`: its parent's list and the
// item the parent now finds by that name.
TPidl RenamedList(LPCITEMIDLIST entry, std::wstring name)
{
    TComPtr<IShellFolder> parent = ParentFolderOf(entry);
    if (!parent || name.empty()) return {};
    TPidl item;
    ULONG eaten = 0;
    const HRESULT parsed = parent->ParseDisplayName(nullptr, nullptr, name.data(), &eaten, &PidlOut(item), nullptr);
    if (FAILED(parsed) || !item) {
        // Not every folder parses its own names (Wine's desktop does not):
        // its folders are searched for the name instead.
        TComPtr<IEnumIDList> items;
        if (FAILED(parent->EnumObjects(nullptr, kFolderItems, &items)) || !items) return {};
        for (;;) {
            LPITEMIDLIST next = nullptr;
            ULONG fetched = 0;
            const HRESULT result = items->Next(1, &next, &fetched);
            TPidl candidate(next);
            if (result != S_OK || !candidate) return {};
            std::wstring candidateName;
            GetWideDisplayName(parent.Get(), candidate.get(), SHGDN_INFOLDER | SHGDN_FORPARSING, candidateName);
            if (lstrcmpiW(candidateName.c_str(), name.c_str()) == 0) {
                item = std::move(candidate);
                break;
            }
        }
    }
    TPidl parentList(CopyParentPidl(entry));
    return TPidl(ConcatPidls(parentList.get(), item.get()));
}

}  // namespace

void TComboView::RenameEntry(LPCITEMIDLIST oldPidl, LPCITEMIDLIST newPidl)
{
    if (!oldPidl || !newPidl || !DesktopFolder) return;
    // A folder can have entries of two lists: a desktop folder is also one
    // of its drive's. Either names the same path.
    const std::wstring oldPath = FileSystemPath(oldPidl);
    std::wstring newName;
    TPidl newItem(CopyLastItemID(newPidl));
    if (TComPtr<IShellFolder> folder = ParentFolderOf(newPidl); folder && newItem)
        GetWideDisplayName(folder.Get(), newItem.get(), SHGDN_INFOLDER | SHGDN_FORPARSING, newName);
    bool renamed = false;
    for (int i = 0; i < Items().Count(); ++i) {
        TComboData* entry = Entry(i);
        if (!entry || !entry->Pidl) continue;
        TPidl replacement;
        if (CompareItemIDs(DesktopFolder.Get(), entry->Pidl.get(), oldPidl) == 0)
            replacement.reset(ConcatPidls(newPidl, nullptr));
        else if (!oldPath.empty() && lstrcmpiW(FileSystemPath(entry->Pidl.get()).c_str(), oldPath.c_str()) == 0)
            replacement = RenamedList(entry->Pidl.get(), newName);
        if (!replacement) continue;
        entry->Pidl = std::move(replacement);
        renamed = true;
    }
    if (renamed && HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

void TComboView::Change()
{
    TCustomComboBox::Change();
    if (!FFolderView) return;
    TComboData* entry = Entry(ItemIndex());
    if (!entry || !entry->Pidl) return;
    // The tree answers with ShowFolderChain before SelectPidl returns, which
    // frees the chain entries, perhaps this one: the tree gets a copy.
    TPidl pidl(ConcatPidls(entry->Pidl.get(), nullptr));
    if (pidl) FFolderView->SelectPidl(pidl.get());
}

bool TComboView::CNDrawItem(DRAWITEMSTRUCT& request)
{
    TCanvasBinding binding(FItemCanvas, request.hDC);
    FItemCanvas.Font = Font();
    FItemCanvas.Brush.Color = Color;
    const auto index = static_cast<int>(request.itemID);
    if (index >= 0)
        DrawItem(index, request.rcItem, request.itemState);
    else
        FItemCanvas.FillRect(request.rcItem);
    return true;
}

std::string TComboView::EntryName(const TComboData& entry)
{
    TComPtr<IShellFolder> folder = entry.Level > 1 ? ParentFolderOf(entry.Pidl.get()) : DesktopFolder;
    if (!folder) folder = DesktopFolder;
    TPidl last(CopyLastItemID(entry.Pidl.get()));
    std::string name;
    if (last) GetDisplayName(folder.Get(), last.get(), SHGDN_INFOLDER, name);
    return name;
}

void TComboView::DrawItem(int index, const RECT& rect, UINT state)
{
    // Items of the dropped-down list start at the left edge; the selection
    // field is inset. A list item while the list is up is all there is to draw.
    const bool inList = rect.left == 0;
    if (inList && !DroppedDown()) return;
    TComboData* entry = Entry(index);
    if (!entry || !entry->Pidl || !DesktopFolder) return;
    const int x = inList ? entry->Level * kIndentPerLevel : rect.left + 1;
    UINT flags = SHGFI_ICON | SHGFI_SMALLICON | SHGFI_PIDL;
    if (state & ODS_SELECTED) {
        flags |= SHGFI_OPENICON;
        if (inList) {
            flags |= SHGFI_SELECTED;
            FItemCanvas.Brush.Color = clHighlight;
            FItemCanvas.Font.Color = clHighlightText;
        }
    }
    SHFILEINFOA info{};
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(entry->Pidl.get()), 0, &info, sizeof info, flags);
    TIconHandle icon(info.hIcon);
    FItemCanvas.TextOut(x + ItemHeight() + 3, rect.top, EntryName(*entry));
    if (icon) DrawIcon(icon.Get(), x, rect.top);
}

void TComboView::DrawIcon(HICON icon, int x, int top)
{
    // Drawn at its own size into a bitmap on the box's colour, then stretched
    // into a square as high as an item.
    const SIZE size = IconSize(icon);
    TBitmap bitmap(size.cx, size.cy);
    bitmap.Canvas().Brush.Color = Color;
    bitmap.Canvas().FillRect(RECT{0, 0, size.cx, size.cy});
    bitmap.Canvas().DrawIcon(0, 0, icon);
    FItemCanvas.StretchDraw(RECT{x, top, x + ItemHeight(), top + ItemHeight()}, bitmap);
}
