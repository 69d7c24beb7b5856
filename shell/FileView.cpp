#include "shell/FileView.h"

#include <shellapi.h>

#include "shell/FileTexts.h"
#include "shell/FolderView.h"
#include "shell/ShellServices.h"
#include "vcl/Cursor.h"
#include "vcl/ViewSupport.h"

namespace {

constexpr SHCONTF kListedItems = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
constexpr int kShortcutOverlay = 2;

struct TColumnLayout {
    const char* Caption;
    int Width;
    TAlignment Alignment;
};
const TColumnLayout kColumns[4] = {
    {"名前", 120, TAlignment::taLeftJustify},
    {"サイズ", 60, TAlignment::taRightJustify},
    {"ファイルの種類", 120, TAlignment::taLeftJustify},
    {"更新日時", 120, TAlignment::taLeftJustify},
};

LPCITEMIDLIST DataOf(TListItem* item)
{
    return static_cast<LPCITEMIDLIST>(item->Data);
}

const std::string& SubItemText(TListItem* item, int index)
{
    static const std::string empty;
    const auto& texts = item->SubItems();
    return static_cast<std::size_t>(index) < texts.size() ? texts[static_cast<std::size_t>(index)] : empty;
}

// Only the bits asked for count: some shells answer with more.
SFGAOF AttributesOf(IShellFolder* folder, LPCITEMIDLIST item, SFGAOF wanted)
{
    SFGAOF attributes = wanted;
    if (FAILED(folder->GetAttributesOf(1, &item, &attributes))) return 0;
    return attributes & wanted;
}

}  // namespace

int CompareByName(TListItem* a, TListItem* b, LPARAM folder)
{
    return CompareItemIDs(reinterpret_cast<IShellFolder*>(folder), DataOf(a), DataOf(b)) * SortDirections[0];
}

int CompareBySubItem(TListItem* a, TListItem* b, LPARAM column)
{
    if (column < 1 || column > 3) return 0;
    const int index = static_cast<int>(column) - 1;
    return lstrcmpA(SubItemText(a, index).c_str(), SubItemText(b, index).c_str()) * SortDirections[column];
}

TFileView::TFileView(TComponent* owner) : TCustomListView(owner)
{
    SetBounds(0, 0, 200, 200);
    SetMultiSelect(true);
    SetReadOnly(false);
}

TFileView::~TFileView()
{
    // Going away: the items free their lists here, while Delete is still ours.
    DestroyWnd();
}

void TFileView::SetMask(const TStringList* mask)
{
    if (mask) FMask = *mask;
}

void TFileView::SetDropFiles(bool accept)
{
    // Kept until the window exists (and for a window made anew): setting it
    // never makes the window early, before it has a parent.
    FDropFiles = accept;
    if (HandleAllocated()) DragAcceptFiles(Handle(), accept);
}

void TFileView::Loaded()
{
    TCustomListView::Loaded();
    if (FFolderPidl) RefreshList();
}

void TFileView::CreateWnd()
{
    TCustomListView::CreateWnd();
    if (FDropFiles) DragAcceptFiles(Handle(), TRUE);
    while (ColumnCount() < 4) AddColumn();
    for (int i = 0; i < 4; ++i) {
        TListColumn& column = Column(i);
        column.SetCaption(kColumns[i].Caption);
        column.SetWidth(kColumns[i].Width);
        column.SetAlignment(kColumns[i].Alignment);
    }
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    SHFILEINFOA info{};
    SetImageList(reinterpret_cast<HIMAGELIST>(SHGetFileInfoA(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX)),
                 LVSIL_NORMAL);
    SetImageList(reinterpret_cast<HIMAGELIST>(
                     SHGetFileInfoA(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)),
                 LVSIL_SMALL);
}

void TFileView::SetFolderPidl(LPCITEMIDLIST pidl)
{
    if (!pidl) return;
    ++FFolderChanges;
    FFolderPidl.reset(ConcatPidls(pidl, nullptr));
    FShellFolder.Reset();
    if (!FFolderPidl || !DesktopFolder) {
        ShowNoItems();
        return;
    }
    if (FAILED(DesktopFolder->BindToObject(FFolderPidl.get(), nullptr, IID_IShellFolder,
                                             reinterpret_cast<void**>(&FShellFolder))) ||
        !FShellFolder)
        SHGetDesktopFolder(&FShellFolder);
    if (FShellFolder && !IsLoading()) RefreshList();
}

void TFileView::ShowNoItems()
{
    TUpdateLock<TListItems> lock(Items());
    Items().Clear();
    FTotalFileSize = 0;
}

void TFileView::BeginRefresh()
{
    for (int& direction : SortDirections) direction = 1;
    SetScreenCursor(TCursor::crHourGlass);
    Items().BeginUpdate();
    Items().Clear();
    FSavedViewStyle = ViewStyle();
    SetViewStyle(TViewStyle::vsList);
}

void TFileView::EndRefresh()
{
    SetViewStyle(FSavedViewStyle);
    Items().EndUpdate();
    SetScreenCursor(TCursor::crDefault);
}

void TFileView::RefreshList()
{
    FTotalFileSize = 0;
    if (!FShellFolder) return;
    TComPtr<IEnumIDList> items;
    if (FAILED(FShellFolder->EnumObjects(Handle(), kListedItems, &items))) {
        // Back to the tree's previous folder, once: when that fails too (or
        // reaches no list), the list settles empty rather than showing items
        // of another folder or bouncing between the two.
        if (FFolderView && !FGoingBack) {
            const unsigned changes = FFolderChanges;
            FGoingBack = true;
            struct Reset { bool& Flag; ~Reset() { Flag = false; } } reset{FGoingBack};
            FFolderView->SetSelected(FFolderView->PreviousNode());
            if (FFolderChanges != changes) return;
        }
        ShowNoItems();
        return;
    }
    struct Refresh {
        TFileView& View;
        explicit Refresh(TFileView& view) : View(view) { View.BeginRefresh(); }
        ~Refresh() { View.EndRefresh(); }
    } refresh(*this);
    // A shell that reports success without an enumerator has nothing to list.
    if (!items) return;
    auto icons = FShellFolder.As<IShellIcon>(IID_IShellIcon);
    const TLocaleSeparators separators = TLocaleSeparators::User();
    for (;;) {
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        if (items->Next(1, &next, &fetched) != S_OK || !next) break;
        AddItem(next, icons.Get(), separators);
    }
    CustomSort(&CompareByName, reinterpret_cast<LPARAM>(FShellFolder.Get()));
}

void TFileView::AddItem(LPITEMIDLIST next, IShellIcon* icons, const TLocaleSeparators& separators)
{
    TPidl item(next);
    IShellFolder* folder = FShellFolder.Get();
    // The name in its folder, extension included: all the mask needs.
    std::string parsingName;
    GetDisplayName(folder, item.get(), SHGDN_INFOLDER | SHGDN_FORPARSING, parsingName);
    const SFGAOF attributes = AttributesOf(folder, item.get(), SFGAO_FOLDER | SFGAO_LINK);
    const bool isFolder = (attributes & SFGAO_FOLDER) != 0;
    if (!PassesMask(FMask, isFolder, parsingName)) return;

    TListItems::TNewItem added;
    GetDisplayName(folder, item.get(), SHGDN_INFOLDER, added.Caption);
    int icon = -1;
    if (icons && icons->GetIconOf(item.get(), GIL_FORSHELL, &icon) != S_OK) icon = -1;
    // One lookup gives the type name and, when still needed, the icon.
    TPidl full(ConcatPidls(FFolderPidl.get(), item.get()));
    SHFILEINFOA info{};
    const UINT flags = SHGFI_TYPENAME | SHGFI_PIDL | (icon == -1 ? SHGFI_SYSICONINDEX : 0);
    std::string typeName;
    if (full && SHGetFileInfoA(reinterpret_cast<LPCSTR>(full.get()), 0, &info, sizeof info, flags)) {
        typeName = info.szTypeName;
        if (icon == -1) icon = info.iIcon;
    }
    added.ImageIndex = icon == -1 ? I_IMAGENONE : icon;
    added.OverlayIndex = (attributes & SFGAO_LINK) ? kShortcutOverlay : 0;

    std::string sizeText, dateText;
    WIN32_FIND_DATAA find{};
    if (SUCCEEDED(SHGetDataFromIDListA(folder, item.get(), SHGDFIL_FINDDATA, &find, sizeof find))) {
        dateText = DateText(find.ftLastWriteTime, separators);
        sizeText = SizeText(find.nFileSizeLow, separators);
        FTotalFileSize += find.nFileSizeLow;
    }
    added.SubItems = {isFolder ? std::string() : sizeText, typeName, dateText};
    added.Data = item.get();
    Items().Add(std::move(added));
    item.release();
}

std::string TFileView::FileName(TListItem* item)
{
    if (!item || !item->Data || !FShellFolder) return {};
    std::string name;
    GetDisplayName(FShellFolder.Get(), DataOf(item), SHGDN_INFOLDER | SHGDN_FORPARSING, name);
    return name.substr(LastPartStart(name));
}

void TFileView::Delete(TListItem* item)
{
    // The host hears of the deletion with the list still there; its list is
    // freed afterwards even when the host's handler throws.
    struct FreeData {
        TListItem* Item;
        ~FreeData()
        {
            FreePidl(Item->Data);
            Item->Data = nullptr;
        }
    } freeData{item};
    TCustomListView::Delete(item);
}

void TFileView::ColClick(int column)
{
    if (column < 0 || column > 3) return;
    SortDirections[column] = -SortDirections[column];
    if (column == 0) CustomSort(&CompareByName, reinterpret_cast<LPARAM>(FShellFolder.Get()));
    else CustomSort(&CompareBySubItem, column);
}
