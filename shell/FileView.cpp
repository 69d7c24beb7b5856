#include "shell/FileView.h"

#include <shellapi.h>

#include "shell/FileItem.h"
#include "shell/FileTexts.h"
#include "shell/FolderListing.h"
#include "shell/FolderView.h"
#include "shell/ItemKinds.h"
#include "shell/ShellServices.h"
#include "vcl/Application.h"
#include "vcl/Cursor.h"
#include "vcl/ViewSupport.h"

namespace {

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

}  // namespace

int CompareByName(TListItem* a, TListItem* b, LPARAM folder)
{
    return CompareItemIDs(reinterpret_cast<IShellFolder*>(folder), DataOf(a), DataOf(b)) * SortDirections[0];
}

int CompareBySubItem(TListItem* a, TListItem* b, LPARAM column)
{
    if (column < 1 || column > 3) return 0;
    const auto* x = static_cast<TFileItem*>(a);
    const auto* y = static_cast<TFileItem*>(b);
    int order = 0;
    if (column == 1) order = CompareSizes(x->Facts, y->Facts);
    else if (column == 3) order = CompareDates(x->Facts, y->Facts);
    else {
        const int index = static_cast<int>(column) - 1;
        const std::string& x = SubItemText(a, index);
        const std::string& y = SubItemText(b, index);
        // Most items share their type with many others: equal texts need no
        // comparison through the locale.
        order = x == y ? 0 : lstrcmpA(x.c_str(), y.c_str());
    }
    return order * SortDirections[column];
}

TFileView::TFileView(TComponent* owner) : TCustomListView(owner)
{
    SetBounds(0, 0, 200, 200);
    SetMultiSelect(true);
    SetReadOnly(false);
}

TFileView::~TFileView()
{
    // A fill letting messages through further up the stack stops touching the list.
    *FAlive = false;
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
    // A file-system folder's directory read begins before the bind, which
    // takes as long as a look through all its names.
    std::unique_ptr<TWatchedRead> early;
    if (!IsLoading() && !PerItemFill && !IsEmptyPidl(FFolderPidl.get())) {
        const std::wstring path = FolderParsingPath();
        if (IsFileSystemPath(path)) early = std::make_unique<TWatchedRead>(path);
    }
    if (FAILED(DesktopFolder->BindToObject(FFolderPidl.get(), nullptr, IID_IShellFolder,
                                             reinterpret_cast<void**>(&FShellFolder))) ||
        !FShellFolder) {
        FShellFolder.Reset();
        // The desktop's own (empty) list binds to nothing: it is the desktop.
        // Any other folder that cannot be bound shows no items, rather than
        // the desktop's paired with a folder that is not theirs.
        if (IsEmptyPidl(FFolderPidl.get())) SHGetDesktopFolder(&FShellFolder);
    }
    if (!FShellFolder) ShowNoItems();
    else if (!IsLoading()) Fill(std::move(early));
}

void TFileView::ShowNoItems()
{
    TUpdateLock<TListItems> lock(Items());
    Items().Clear();
    FItemsFolder.clear();
    FDirectItems = false;
    FFolderWatch.reset();
    FTotalFileSize = 0;
    FTotalFileSize64 = 0;
}

void TFileView::BeginRefresh()
{
    for (int& direction : SortDirections) direction = 1;
    SetScreenCursor(TCursor::crHourGlass);
    Items().BeginUpdate();
    Items().Clear();
    // A fill begun while another one lets messages through runs inside it:
    // the style to go back to is the outermost one's.
    if (FRefreshDepth++ == 0) {
        FSavedViewStyle = ViewStyle();
        SetViewStyle(TViewStyle::vsList);
    }
}

void TFileView::EndRefresh()
{
    if (--FRefreshDepth == 0) {
        SetViewStyle(FSavedViewStyle);
        SetScreenCursor(TCursor::crDefault);
    }
    Items().EndUpdate();
}


TListItem* TFileView::CreateListItem()
{
    return new TFileItem(this);
}

void TFileView::Insert(TListItem* item)
{
    // The control holds the item now, and its deletion notice frees the list:
    // the item owns it before the host hears of the item (and may throw).
    if (FPendingItem && item->Data == FPendingItem->Pidl.get()) {
        static_cast<TFileItem*>(item)->Facts = std::move(FPendingItem->Facts);
        FPendingItem->Pidl.release();
        FPendingItem = nullptr;
    }
    TCustomListView::Insert(item);
}

namespace {

const TFileFacts* FactsOf(const TFileView* view, TListItem* item)
{
    // Every item of a file list is made by its CreateListItem.
    if (!item || item->ListView() != view) return nullptr;
    return &static_cast<TFileItem*>(item)->Facts;
}

}  // namespace

ULONGLONG TFileView::FileSize(TListItem* item) const
{
    const TFileFacts* facts = FactsOf(this, item);
    return facts ? facts->Size : 0;
}

std::wstring TFileView::WideFileName(TListItem* item) const
{
    const TFileFacts* facts = FactsOf(this, item);
    return facts ? facts->WideName : std::wstring();
}

bool TFileView::IsFolder(TListItem* item) const
{
    const TFileFacts* facts = FactsOf(this, item);
    return facts && facts->IsFolder;
}

bool TFileView::FactsCurrent() const
{
    return FDirectItems && FFolderWatch && !FFolderWatch->Changed();
}

DWORD TFileView::FileAttributes(TListItem* item) const
{
    const TFileFacts* facts = FactsOf(this, item);
    return facts ? facts->Attributes : 0;
}

std::wstring TFileView::ParsingPath(TListItem* item) const
{
    const TFileFacts* facts = FactsOf(this, item);
    if (!facts) return {};
    // In a file-system folder every item is the folder's own: its path needs
    // no call to the shell (each one dear under Wine, thousands for Select all).
    if (!FItemsFolder.empty() && !facts->WideName.empty())
        return FItemsFolder + (FItemsFolder.back() == L'\\' ? L"" : L"\\") + facts->WideName;
    std::wstring path;
    if (item->Data && FShellFolder) GetWideDisplayName(FShellFolder.Get(), DataOf(item), SHGDN_FORPARSING, path);
    return path;
}

std::wstring TFileView::FolderParsingPath() const
{
    std::wstring path;
    if (FFolderPidl && DesktopFolder) GetWideDisplayName(DesktopFolder.Get(), FFolderPidl.get(), SHGDN_FORPARSING, path);
    return path;
}

std::string TFileView::FileName(TListItem* item)
{
    // An item read from the directory has its name already: asking the
    // shell would first make its list.
    if (FDirectItems)
        if (const TFileFacts* facts = FactsOf(this, item)) return ViewText(facts->WideName.c_str(), true);
    if (!item || !item->Data || !FShellFolder) return {};
    std::string name;
    GetDisplayName(FShellFolder.Get(), DataOf(item), SHGDN_INFOLDER | SHGDN_FORPARSING, name);
    return name.substr(LastPartStart(name));
}

void TFileView::Delete(TListItem* item)
{
    ++FItemChanges;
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
    if (column < 0 || column > 3 || !FShellFolder) return;
    ++FItemChanges;
    SortDirections[column] = -SortDirections[column];
    if (column == 0) SortByName();
    else CustomSort(&CompareBySubItem, column);
}
