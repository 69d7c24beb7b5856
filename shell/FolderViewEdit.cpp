// The tree's renames, its hand-over of a node to a linked context menu or
// drag source, files dropped on it, and its links to those components.
#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "shell/ComboView.h"
#include "shell/FileView.h"
#include "shell/FolderView.h"
#include "shell/ShellRename.h"
#include "shell/ShellServices.h"
#include "shellext/DrpComEx.h"

namespace {

LPCITEMIDLIST DataOf(TTreeNode* node)
{
    return static_cast<LPCITEMIDLIST>(node->Data);
}

// Whether `node` is `descendant` or one of its ancestors.
bool IsOnTheWayTo(TTreeNode* node, TTreeNode* descendant)
{
    for (; descendant; descendant = descendant->Parent())
        if (descendant == node) return true;
    return false;
}

}  // namespace

void TFolderView::SetContextMenu(TContextMenuEx* menu)
{
    if (FContextMenu && FContextMenu != menu) RemoveFreeNotification(FContextMenu);
    FContextMenu = menu;
    if (!menu) return;
    FreeNotification(menu);
    RightClickSelect = true;
}

void TFolderView::SetDropSource(TDropSourceEx* source)
{
    if (FDropSource && FDropSource != source) RemoveFreeNotification(FDropSource);
    FDropSource = source;
    if (!source) return;
    FreeNotification(source);
    RightClickSelect = true;
}

void TFolderView::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove) {
        if (component == FFileView) FFileView = nullptr;
        if (component == FComboView) FComboView = nullptr;
        if (component == FContextMenu) FContextMenu = nullptr;
        if (component == FDropSource) FDropSource = nullptr;
    }
    TCustomTreeView::Notification(component, operation);
}

bool TFolderView::CanEdit(TTreeNode* node)
{
    if (!node->Parent()) return false;
    return TCustomTreeView::CanEdit(node);
}

void TFolderView::Edit(TTreeNode* node, const char* text)
{
    const std::string shown = node->Text();
    TCustomTreeView::Edit(node, text);
    if (!text || !node->Data) return;
    TTreeNode* parent = node->Parent();
    TComPtr<IShellFolder> folder = parent ? NodeFolder(parent) : TComPtr<IShellFolder>();
    if (!folder) {
        // Nothing was renamed: the label keeps the name the folder has.
        node->SetText(shown);
        return;
    }
    TPidl renamed;
    TPidl oldFull = GetNodePidl(node);
    const bool done = RenameShellItem(folder.Get(), Handle(), DataOf(node), text, renamed);
    if (done) {
        FreePidl(node->Data);
        node->Data = renamed.release();
        RenameInComboView(oldFull.get(), node);
    }
    std::string name;
    node->SetText(GetDisplayName(folder.Get(), DataOf(node), SHGDN_NORMAL, name) ? name : shown);
    // The list holds the full list of the folder it shows: after a rename of
    // that folder or of one above it, that list names nothing any more.
    if (done && IsOnTheWayTo(node, FCurrentNode)) NotifyLinkedViews(FCurrentNode);
    else if (done) ShowChainInComboView(Selected());
}

void TFolderView::RenameChildFolder(LPCITEMIDLIST oldItem, LPCITEMIDLIST newItem)
{
    TTreeNode* parent = Selected();
    TTreeNode* child = FindChildNode(parent, oldItem);
    if (!child || !newItem) return;
    TComPtr<IShellFolder> folder = NodeFolder(parent);
    TPidl copy(CopyFirstItemID(newItem));
    if (!folder || !copy) return;
    std::string name;
    GetDisplayName(folder.Get(), newItem, SHGDN_NORMAL, name);
    child->SetText(name);
    TPidl oldFull = GetNodePidl(child);
    FreePidl(child->Data);
    child->Data = copy.release();
    RenameInComboView(oldFull.get(), child);
    ShowChainInComboView(parent);
}

void TFolderView::RenameInComboView(LPCITEMIDLIST oldFull, TTreeNode* node)
{
    if (!FComboView || !oldFull) return;
    TPidl full = GetNodePidl(node);
    if (full) FComboView->RenameEntry(oldFull, full.get());
}

void TFolderView::ShowChainInComboView(TTreeNode* node)
{
    if (!FComboView || !node) return;
    TPidl full = GetNodePidl(node);
    if (full) FComboView->ShowFolderChain(full.get());
}

bool TFolderView::ShowContextMenuAt(POINT screenPoint)
{
    TTreeNode* node = Selected();
    if (!FContextMenu || !node || !node->Parent() || !node->Data) return false;
    TComPtr<IShellFolder> folder = NodeFolder(node->Parent());
    if (!folder) return false;
    FContextMenu->ShowContextMenu(Handle(), folder.Get(), DataOf(node), 1, screenPoint);
    return true;
}

void TFolderView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomTreeView::MouseUp(button, shift, x, y);
    if (button != TMouseButton::mbRight) return;
    POINT at{x, y};
    ClientToScreen(Handle(), &at);
    if (ShowContextMenuAt(at)) FContextMenuShown = true;
}

POINT TFolderView::SelectedNodePoint()
{
    RECT rect{};
    POINT at{0, 0};
    if (TTreeNode* node = Selected()) {
        // The message takes the node's handle in the rectangle it fills.
        const HTREEITEM item = node->ItemId();
        std::memcpy(&rect, &item, sizeof item);
        if (Perform(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect))) at = {rect.left, rect.bottom};
    }
    ClientToScreen(Handle(), &at);
    return at;
}

bool TFolderView::CNNotify(NMHDR* header, LRESULT& result)
{
    switch (header->code) {
    case NM_RCLICK:
        FContextMenuShown = false;
        TCustomTreeView::CNNotify(header, result);
        if (!FContextMenuShown) return false;
        // Shown: no WM_CONTEXTMENU follows.
        FContextMenuShown = false;
        result = TRUE;
        return true;
    case TVN_BEGINDRAGA:
    case TVN_BEGINDRAGW: {
        // The press did not select the node: the drag takes it, as a press
        // on it would.
        auto* drag = reinterpret_cast<NMTREEVIEWA*>(header);
        TTreeNode* node = reinterpret_cast<TTreeNode*>(drag->itemNew.lParam);
        if (!FDropSource || !node || !node->Parent() || !node->Data) return true;
        SetSelected(node);
        if (Selected() != node) return true;
        if (TComPtr<IShellFolder> folder = NodeFolder(node->Parent()))
            FDropSource->StartShellDrag(Handle(), folder.Get(), DataOf(node), 1);
        return true;
    }
    default:
        return TCustomTreeView::CNNotify(header, result);
    }
}

LRESULT TFolderView::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DROPFILES: {
        // A dropped folder is selected; a dropped file clears the selection.
        const std::string path = TakeFirstDroppedPath(reinterpret_cast<HDROP>(wParam));
        if (!path.empty()) SelectPath(path);
        return 0;
    }
    case WM_CONTEXTMENU: {
        // The menu key and Shift+F10 give no point: the menu opens at the
        // node. Without a linked menu the message goes on to the parent.
        const bool fromKeys = static_cast<short>(LOWORD(lParam)) == -1 && static_cast<short>(HIWORD(lParam)) == -1;
        const POINT at = fromKeys ? SelectedNodePoint() : POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (ShowContextMenuAt(at)) return 0;
        break;
    }
    default:
        break;
    }
    return TCustomTreeView::WndProc(message, wParam, lParam);
}
