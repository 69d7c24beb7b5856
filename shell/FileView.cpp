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

constexpr SHCONTF kListedItems = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
constexpr int kShortcutOverlay = 2;
// While a fill reads, the queue's messages have a turn this often, of at
// most this many messages.
constexpr DWORD kMessageTurnMs = 20;
constexpr int kMessagesPerTurn = 64;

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

// The entries whose facts an item's own find data may lack or cut short:
// folders (their kind depends on attributes the item may not carry), links
// and other reparse points, attributes past the low 16 bits (Wine's items keep
// no more), and sizes past 4 GiB (Wine's items keep the low 32 bits). For the
// rest the item's find data is the same; a folder of a hundred thousand
// pages keeps none of them, rather than every name once more for the fill.
bool ItemMayLackFacts(const WIN32_FIND_DATAW& entry)
{
    return entry.nFileSizeHigh != 0 || (entry.dwFileAttributes & ~DWORD{0xFFFF}) != 0 ||
           (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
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
    else if (!IsLoading()) RefreshList();
}

void TFileView::ShowNoItems()
{
    TUpdateLock<TListItems> lock(Items());
    Items().Clear();
    FItemsFolder.clear();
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

void TFileView::RefreshList()
{
    const unsigned fill = ++FFills;
    FTotalFileSize = 0;
    FTotalFileSize64 = 0;
    FItemsFolder.clear();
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
    // The queue's messages have their turn every few milliseconds while the
    // folder is read (a hundred thousand items take seconds): the window
    // answers keys and clicks. One that shows another folder, reads this one
    // again, or takes the list's window or the list itself away, ends this
    // reading at once; whatever it began has the list from then on.
    const std::shared_ptr<bool> alive = FAlive;
    const auto overtaken = [&] { return !*alive || FFills != fill || !HandleAllocated() || Application->Terminated(); };
    const DWORD began = GetTickCount();
    DWORD lastTurn = began - kMessageTurnMs;  // the first turn comes at once
    const auto letMessagesThrough = [&] {
        const DWORD now = GetTickCount();
        if (now - lastTurn < kMessageTurnMs) return !overtaken();
        lastTurn = now;
        // Only what was queued since the fill began: what was queued before
        // (a key typed ahead for a menu about to open, say) waits for the
        // end of the fill, as it always did. Sent messages are answered by
        // the look alone.
        MSG waiting;
        for (int handled = 0; handled < kMessagesPerTurn && !overtaken(); ++handled) {
            if (!PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE) || static_cast<LONG>(waiting.time - began) < 0) break;
            Application->HandleMessage();
        }
        return !overtaken();
    };
    struct Refresh {
        TFileView& View;
        const std::shared_ptr<bool>& Alive;
        Refresh(TFileView& view, const std::shared_ptr<bool>& alive) : View(view), Alive(alive) { View.BeginRefresh(); }
        ~Refresh()
        {
            if (*Alive) View.EndRefresh();
        }
    } refresh(*this, alive);
    // A shell that reports success without an enumerator has nothing to list.
    if (!items) return;
    const TComPtr<IShellFolder> shown = FShellFolder;
    auto icons = FShellFolder.As<IShellIcon>(IID_IShellIcon);
    const TLocaleSeparators separators = TLocaleSeparators::User();
    std::wstring folderPath;
    if (DesktopFolder) GetWideDisplayName(DesktopFolder.Get(), FFolderPidl.get(), SHGDN_FORPARSING, folderPath);
    // The desktop also shows items of other folders (the public desktop's).
    if (!IsEmptyPidl(FFolderPidl.get()) && IsFileSystemPath(folderPath)) FItemsFolder = folderPath;
    const TFolderListing listing(folderPath, &ItemMayLackFacts, letMessagesThrough);
    if (overtaken()) return;
    TItemKinds kinds(shown.Get(), FFolderPidl.get(), listing.Read() ? folderPath : std::wstring(),
                     listing.HasDesktopIni());
    for (;;) {
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        if (items->Next(1, &next, &fetched) != S_OK || !next) break;
        AddItem(next, icons.Get(), separators, listing, kinds);
        if (!letMessagesThrough()) return;
    }
    SortByName();
}

namespace {

// What the shell's name order is for a file-system folder's own items, told
// from the facts alone: folders first, then names ignoring case.
int CompareByFacts(TListItem* a, TListItem* b, LPARAM)
{
    const TFileFacts& x = static_cast<TFileItem*>(a)->Facts;
    const TFileFacts& y = static_cast<TFileItem*>(b)->Facts;
    const int order = x.IsFolder != y.IsFolder ? (x.IsFolder ? -1 : 1) : lstrcmpiW(x.WideName.c_str(), y.WideName.c_str());
    return order * SortDirections[0];
}

}  // namespace

void TFileView::SortByName()
{
    // A sort through the shell asks it about n log n pairs (1.7 million for
    // a hundred thousand items, a microsecond or two each under Wine). The
    // facts give its order as a rule; the shell then checks each pair of
    // neighbours, and sorts itself wherever its order is another.
    const auto folder = reinterpret_cast<LPARAM>(FShellFolder.Get());
    CustomSort(&CompareByFacts, 0);
    if (!InOrder(&CompareByName, folder)) CustomSort(&CompareByName, folder);
}

struct TFileView::TPendingItem {
    TPidl Pidl;
    TFileFacts Facts;
};

void TFileView::AddItem(LPITEMIDLIST next, IShellIcon* icons, const TLocaleSeparators& separators,
                        const TFolderListing& listing, TItemKinds& kinds)
{
    TPendingItem pending{TPidl(next), {}};
    LPCITEMIDLIST item = pending.Pidl.get();
    IShellFolder* folder = FShellFolder.Get();
    // The name in its folder, extension included: all the mask needs. Asked
    // for in UTF-16 once; the mask tests its ANSI form.
    std::wstring wideParsingName;
    GetWideDisplayName(folder, item, SHGDN_INFOLDER | SHGDN_FORPARSING, wideParsingName);
    const std::string parsingName = ViewText(wideParsingName.c_str(), true);
    const SFGAOF attributes = AttributesOf(folder, item, SFGAO_FOLDER | SFGAO_LINK);
    const bool isFolder = (attributes & SFGAO_FOLDER) != 0;
    if (!PassesMask(FMask, isFolder, parsingName)) return;
    pending.Facts.WideName = LastWidePart(wideParsingName);
    pending.Facts.IsFolder = isFolder;

    WIN32_FIND_DATAA find{};
    const bool found = SUCCEEDED(SHGetDataFromIDListA(folder, item, SHGDFIL_FINDDATA, &find, sizeof find));
    int icon = -1;
    if (icons && icons->GetIconOf(item, GIL_FORSHELL, &icon) != S_OK) icon = -1;
    TItemLook look;
    if (PerItemFill) TItemKinds::DescribeAlone(folder, FFolderPidl.get(), item, icon, look);
    else {
        // The directory's own entry is the truer one where the shell's item
        // data is incomplete. A folder that is not in it (the desktop also
        // shows folders of other directories) is looked at alone.
        const TFolderListing::TEntry* entry = listing.Find(pending.Facts.WideName);
        const DWORD* fileAttributes =
            entry ? &entry->Attributes : (found && !isFolder ? &find.dwFileAttributes : nullptr);
        kinds.Describe(item, parsingName.substr(LastPartStart(parsingName)), pending.Facts.WideName, isFolder,
                       fileAttributes, icon, look);
    }

    TListItems::TNewItem added;
    added.Caption = std::move(look.Caption);
    added.ImageIndex = look.Icon == -1 ? I_IMAGENONE : look.Icon;
    added.OverlayIndex = (attributes & SFGAO_LINK) ? kShortcutOverlay : 0;
    std::string sizeText, dateText;
    if (found) {
        dateText = DateText(find.ftLastWriteTime, separators);
        sizeText = SizeText(find.nFileSizeLow, separators);
        FTotalFileSize += find.nFileSizeLow;
        pending.Facts.HasFindData = true;
        pending.Facts.Size = (static_cast<ULONGLONG>(find.nFileSizeHigh) << 32) | find.nFileSizeLow;
        pending.Facts.LastWrite = find.ftLastWriteTime;
        // Some shells keep only the low 32 bits of a size in the item: the
        // directory's own entry has all of it.
        if (const TFolderListing::TEntry* entry = listing.Find(pending.Facts.WideName))
            if (static_cast<DWORD>(entry->Size) == find.nFileSizeLow) pending.Facts.Size = entry->Size;
        FTotalFileSize64 += pending.Facts.Size;
    }
    added.SubItems = {isFolder ? std::string() : sizeText, std::move(look.TypeName), dateText};
    added.Data = pending.Pidl.get();
    FPendingItem = &pending;
    struct Done {
        TPendingItem*& Pending;
        ~Done() { Pending = nullptr; }
    } done{FPendingItem};
    Items().Add(std::move(added));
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
    if (column < 0 || column > 3 || !FShellFolder) return;
    SortDirections[column] = -SortDirections[column];
    if (column == 0) SortByName();
    else CustomSort(&CompareBySubItem, column);
}
