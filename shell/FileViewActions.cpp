// What the list does when a person acts on its items: a double click, a
// rename, a right-button release (the context menu), a drag (the drag
// source), files dropped on it; and its links to those components.
#include <windows.h>

#include <shellapi.h>

#include <unordered_set>

#include "shell/FileItem.h"
#include "shell/FileTexts.h"
#include "shell/FileView.h"
#include "shell/FolderChanges.h"
#include "shell/FolderView.h"
#include "shell/ShellRename.h"
#include "shell/ShellServices.h"
#include "shellext/DrpComEx.h"

namespace {

// The most items one hand-over to the context menu or the drag source carries.
constexpr int kMostHandedItems = 1024;

LPCITEMIDLIST DataOf(TListItem* item)
{
    return static_cast<LPCITEMIDLIST>(item->Data);
}

// Whether the item is a folder or holds file-system items (a drive, say):
// what the tree has a node for. Only the bits asked for count.
bool OpensInTree(IShellFolder* folder, LPCITEMIDLIST item)
{
    constexpr SFGAOF wanted = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    SFGAOF attributes = wanted;
    return SUCCEEDED(folder->GetAttributesOf(1, &item, &attributes)) && (attributes & wanted) != 0;
}

}  // namespace

void TFileView::SetContextMenu(TContextMenuEx* menu)
{
    if (FContextMenu && FContextMenu != menu) RemoveFreeNotification(FContextMenu);
    FContextMenu = menu;
    if (menu) FreeNotification(menu);
}

void TFileView::SetDropSource(TDropSourceEx* source)
{
    if (FDropSource && FDropSource != source) RemoveFreeNotification(FDropSource);
    FDropSource = source;
    if (source) FreeNotification(source);
}

void TFileView::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove) {
        if (component == FFolderView) FFolderView = nullptr;
        if (component == FContextMenu) FContextMenu = nullptr;
        if (component == FDropSource) FDropSource = nullptr;
    }
    TCustomListView::Notification(component, operation);
}

void TFileView::DblClick()
{
    TCustomListView::DblClick();
    TListItem* item = Selected();
    if (!item || !FShellFolder || DropIfGone(item) || !ItemPidl(item)) return;
    if (FFolderView && OpensInTree(FShellFolder.Get(), DataOf(item))) {
        FFolderView->SelectChildFolder(DataOf(item));
        return;
    }
    if (!FileExecute) return;
    TPidl full(ConcatPidls(FFolderPidl.get(), DataOf(item)));
    if (!full) return;
    SHELLEXECUTEINFOA execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_INVOKEIDLIST;
    execute.hwnd = Handle();
    execute.lpVerb = "";
    execute.lpParameters = "";
    execute.lpDirectory = "";
    execute.nShow = SW_SHOWNORMAL;
    execute.lpIDList = full.get();
    ShellExecuteExA(&execute);
}

void TFileView::Edit(TListItem* item, const std::string& text)
{
    TCustomListView::Edit(item, text);
    if (!ItemPidl(item) || !FShellFolder) return;
    IShellFolder* folder = FShellFolder.Get();
    // Asked before the rename: afterwards the old list names nothing.
    const bool opensInTree = OpensInTree(folder, DataOf(item));
    TPidl renamed;
    if (RenameShellItem(folder, Handle(), DataOf(item), text, renamed)) {
        if (opensInTree && FFolderView) FFolderView->RenameChildFolder(DataOf(item), renamed.get());
        FreePidl(item->Data);
        item->Data = renamed.release();
        RereadFacts(item);
    }
    std::string name;
    GetDisplayName(folder, DataOf(item), SHGDN_NORMAL, name);
    item->SetCaption(name);
}

void TFileView::RereadFacts(TListItem* item)
{
    // What a host reaches the file by: its file-system name, kind and size
    // under the new name.
    ++FItemChanges;
    TFileFacts& facts = static_cast<TFileItem*>(item)->Facts;
    IShellFolder* folder = FShellFolder.Get();
    LPCITEMIDLIST data = DataOf(item);
    std::wstring parsingName;
    GetWideDisplayName(folder, data, SHGDN_INFOLDER | SHGDN_FORPARSING, parsingName);
    facts.WideName = LastWidePart(parsingName);
    SFGAOF attributes = SFGAO_FOLDER;
    facts.IsFolder = SUCCEEDED(folder->GetAttributesOf(1, &data, &attributes)) && (attributes & SFGAO_FOLDER);
    const TPidl full(ConcatPidls(FFolderPidl.get(), data));
    const std::wstring path = ParsingPathOf(full.get());
    WIN32_FILE_ATTRIBUTE_DATA found{};
    if (facts.IsFolder || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &found)) return;
    const ULONGLONG size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    FTotalFileSize64 += size - facts.Size;
    FTotalFileSize += static_cast<DWORD>(size) - static_cast<DWORD>(facts.Size);
    facts.Size = size;
    facts.HasFindData = true;
    facts.LastWrite = found.ftLastWriteTime;
}

TPidl TFileView::SelectedItemsBlock(int& count)
{
    count = 0;
    TPidl block;
    for (TListItem* item = Selected(); item; item = GetNextSelected(item)) {
        if (++count > kMostHandedItems || !ItemPidl(item)) return {};
        LPITEMIDLIST joined = ConcatPidlsAndFree(CopyFirstItemID(DataOf(item)), block.release());
        if (!joined) return {};
        block.reset(joined);
    }
    if (count == 0) return {};
    return block;
}

bool TFileView::ShowContextMenuAt(POINT screenPoint)
{
    if (!FContextMenu || !FShellFolder) return false;
    int count = 0;
    TPidl block = SelectedItemsBlock(count);
    if (!block) return false;
    const std::wstring path = ParsingPathOf(FFolderPidl.get());
    const TFolderStamp before(path);
    const unsigned changes = FFolderChanges;
    FContextMenu->ShowContextMenu(Handle(), FShellFolder.Get(), block.get(), count, screenPoint);
    // What the command deleted, renamed or made is shown: the folder is read
    // again, and the tree's node of it too.
    if (FFolderChanges != changes || TFolderStamp(path).Matches(before)) return true;
    RereadFolder();
    if (FFolderView) FFolderView->RereadChildNodes(FFolderView->Selected());
    return true;
}

void TFileView::RereadFolder()
{
    std::unordered_set<std::wstring> selected;
    for (TListItem* item = Selected(); item; item = GetNextSelected(item)) selected.insert(WideFileName(item));
    const unsigned fills = FFills;
    RefreshList();
    // A newer reading begun meanwhile (another folder, say) is not this one.
    if (selected.empty() || FFills != fills + 1) return;
    for (int i = 0; i < Items().Count(); ++i) {
        TListItem* item = Items()[i];
        if (selected.count(WideFileName(item))) item->SetSelected(true);
    }
}

namespace {

// Whether nothing is at the file-system path any more.
bool PathIsGone(const std::wstring& path)
{
    if (path.empty() || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool TFileView::DropIfGone(TListItem* item)
{
    // An item read from the directory whose list was never made is looked
    // for by its path: making its list would fail for a file that is gone.
    if (item->Data ? !ItemIsGone(FShellFolder.Get(), DataOf(item)) : !FDirectItems || !PathIsGone(ParsingPath(item)))
        return false;
    const bool folder = IsFolder(item);
    // The deletion notice frees the item's list.
    Items().Delete(item);
    if (folder && FFolderView) FFolderView->RereadChildNodes(FFolderView->Selected());
    return true;
}

void TFileView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomListView::MouseUp(button, shift, x, y);
    if (button != TMouseButton::mbRight) return;
    FRelease.MouseUp(Handle(), x, y, [this](POINT at) { return ShowContextMenuAt(at); });
}

POINT TFileView::SelectedItemPoint()
{
    POINT at{0, 0};
    if (TListItem* item = Selected()) {
        RECT rect{};
        rect.left = LVIR_ICON;
        if (Perform(LVM_GETITEMRECT, item->Index(), reinterpret_cast<LPARAM>(&rect)))
            at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    ClientToScreen(Handle(), &at);
    return at;
}

bool TFileView::CNNotify(NMHDR* header, LRESULT& result)
{
    switch (header->code) {
    case NM_RCLICK:
        return FRelease.RightClick(nullptr, result, [&] { TCustomListView::CNNotify(header, result); });
    case LVN_BEGINDRAG: {
        // The press has selected the item under the cursor.
        int count = 0;
        if (!FDropSource || !FShellFolder) return true;
        if (TPidl block = SelectedItemsBlock(count))
            FDropSource->StartShellDrag(Handle(), FShellFolder.Get(), block.get(), count);
        return true;
    }
    default:
        return TCustomListView::CNNotify(header, result);
    }
}

LRESULT TFileView::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        // A fill letting messages through ends: its items went with the window.
        ++FFills;
        break;
    case WM_DROPFILES: {
        // The tree moves to the folder that holds the first dropped item.
        const std::wstring path = TakeFirstDroppedPath(reinterpret_cast<HDROP>(wParam));
        if (!path.empty() && FFolderView) FFolderView->SelectDroppedPath(path.substr(0, path.size() - LastWidePart(path).size()));
        return 0;
    }
    case WM_RBUTTONUP: {
        // After a right drag the release arrives here: its default handling
        // asks for the context menu, and it raises MouseUp. One menu for both.
        LRESULT handled = 0;
        FRelease.During(nullptr, [&] { handled = TCustomListView::WndProc(message, wParam, lParam); });
        return handled;
    }
    case WM_CONTEXTMENU: {
        // The column header's request is not for the items: it goes on to
        // the parent as the default handling passes it.
        if (reinterpret_cast<HWND>(wParam) != Handle()) break;
        // The menu key and Shift+F10 give no point: the menu opens at the
        // first selected item. Without a linked menu the message goes on to
        // the parent.
        if (FRelease.ContextMenu(lParam, [this] { return SelectedItemPoint(); },
                                 [this](POINT at, bool) { return ShowContextMenuAt(at); }))
            return 0;
        break;
    }
    default:
        break;
    }
    return TCustomListView::WndProc(message, wParam, lParam);
}
