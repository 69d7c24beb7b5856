// The tree's renames, its hand-over of a node to a linked context menu or
// drag source, files dropped on it, and its links to those components.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "shell/ComboView.h"
#include "shell/FileView.h"
#include "shell/FolderChanges.h"
#include "shell/FolderListing.h"
#include "shell/FolderView.h"
#include "shell/ShellRename.h"
#include "shell/ShellServices.h"
#include "shellext/DrpComEx.h"
#include "vcl/ViewSupport.h"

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

void TFolderView::SelectDroppedPath(const std::wstring& path)
{
    // Only file-system paths, and only as long as a path can be: the shell's
    // parser does not survive every text.
    if (!DesktopFolder || !IsFileSystemPath(path) || path.size() > MAX_PATH - 1) return;
    std::wstring text = path;
    TPidl pidl;
    ULONG eaten = 0;
    const HRESULT parsed = DesktopFolder->ParseDisplayName(nullptr, nullptr, text.data(), &eaten, &PidlOut(pidl), nullptr);
    if (FAILED(parsed) || !pidl) return;
    // A file, or a folder the nodes do not lead to, leaves the current
    // folder selected.
    if (TTreeNode* node = FindNodeByPidl(pidl.get())) SetSelected(node);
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

TTreeNode* TFolderView::NodeAtScreen(POINT screenPoint)
{
    ScreenToClient(Handle(), &screenPoint);
    return GetNodeAt(screenPoint.x, screenPoint.y);
}

bool TFolderView::ShowContextMenuFor(TTreeNode* node, POINT screenPoint)
{
    if (!FContextMenu || !node || !node->Parent() || !node->Data) return false;
    TTreeNode* parent = node->Parent();
    TComPtr<IShellFolder> folder = NodeFolder(parent);
    if (!folder) return false;
    if (ItemIsGone(folder.Get(), DataOf(node))) {
        // A folder that went away behind the tree's back: its node goes, and
        // nothing acts on it.
        RereadChildNodes(parent);
        return true;
    }
    TPidl parentPidl = GetNodePidl(parent);
    TPidl nodePidl = GetNodePidl(node);
    const std::wstring parentPath = ParsingPathOf(parentPidl.get());
    const std::wstring nodePath = ParsingPathOf(nodePidl.get());
    const TFolderStamp parentBefore(parentPath), nodeBefore(nodePath);
    const unsigned listChanges = FFileView ? FFileView->FFolderChanges : 0;
    FContextMenu->ShowContextMenu(Handle(), folder.Get(), DataOf(node), 1, screenPoint);
    // The command may have deleted or renamed the folder, or changed what it
    // or its parent holds: the tree and the list show what is there now.
    if (TFolderStamp(parentPath).Matches(parentBefore) && TFolderStamp(nodePath).Matches(nodeBefore)) return true;
    RereadChildNodes(FindNodeByPidl(parentPidl.get()));
    RereadChildNodes(FindNodeByPidl(nodePidl.get()));
    // A list that moved to another folder meanwhile has read it afresh.
    if (FFileView && FFileView->FFolderChanges == listChanges) FFileView->RereadFolder();
    return true;
}

void TFolderView::RereadChildNodes(TTreeNode* node)
{
    if (FBusy || !node || !node->Data) return;
    if (!node->GetFirstChild()) {
        // Never read, or read empty: the next expansion reads what is there.
        node->SetHasChildren(true);
        return;
    }
    TComPtr<IShellFolder> folder = NodeFolder(node);
    TComPtr<IEnumIDList> children;
    if (!folder || FAILED(folder->EnumObjects(Handle(), SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &children)) ||
        !children)
        return;
    std::vector<TPidl> present;
    for (;;) {
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        if (children->Next(1, &next, &fetched) != S_OK || !next) break;
        present.emplace_back(next);
    }
    IShellFolder* shell = folder.Get();
    std::sort(present.begin(), present.end(),
              [shell](const TPidl& a, const TPidl& b) { return CompareItemIDs(shell, a.get(), b.get()) < 0; });
    std::vector<bool> matched(present.size(), false);
    std::vector<TTreeNode*> gone;
    for (TTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        const auto at = std::lower_bound(present.begin(), present.end(), child, [shell](const TPidl& a, TTreeNode* b) {
            return CompareItemIDs(shell, a.get(), DataOf(b)) < 0;
        });
        if (at != present.end() && CompareItemIDs(shell, at->get(), DataOf(child)) == 0)
            matched[static_cast<std::size_t>(at - present.begin())] = true;
        else gone.push_back(child);
    }
    const bool added = std::find(matched.begin(), matched.end(), false) != matched.end();
    if (gone.empty() && !added) return;

    // The selection leaves what goes first, so that the list and the host
    // hear of a folder that is there.
    TPidl keep;
    if (Selected() != node && IsOnTheWayTo(node, Selected())) {
        keep = GetNodePidl(Selected());
        SetSelected(node);
    }
    if (added) {
        // New folders: the level is read again as a whole, in the shell's order.
        const bool expanded = node->Expanded();
        {
            TUpdateLock<TTreeNodes> lock(Items());
            while (TTreeNode* child = node->GetFirstChild()) child->Delete();
            node->SetHasChildren(true);
            FillChildNodes(node);
        }
        if (expanded) node->Expand(false);
    } else {
        for (TTreeNode* child : gone) child->Delete();
    }
    if (keep)
        if (TTreeNode* again = FindNodeByPidl(keep.get())) SetSelected(again);
}

void TFolderView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomTreeView::MouseUp(button, shift, x, y);
    if (button != TMouseButton::mbRight || !FRelease.Active || FRelease.MenuShown) return;
    POINT at{x, y};
    ClientToScreen(Handle(), &at);
    if (ShowContextMenuFor(FRelease.Node, at)) FRelease.MenuShown = true;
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
    case NM_RCLICK: {
        // The node that was clicked, before the click selects it: a list that
        // cannot read its folder sends the tree back, and the menu is still
        // for the folder the person clicked.
        const DWORD at = GetMessagePos();
        FRelease = {NodeAtScreen({static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))}), true, false};
        TCustomTreeView::CNNotify(header, result);
        const bool shown = FRelease.MenuShown;
        FRelease = {};
        if (!shown) return false;
        // Shown: no WM_CONTEXTMENU follows.
        result = TRUE;
        return true;
    }
    case TVN_BEGINRDRAGA:
    case TVN_BEGINRDRAGW:
        // The release after a right drag arrives as the button's own message:
        // its menu is for the node the drag began on.
        FRightDragNode = reinterpret_cast<TTreeNode*>(reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.lParam);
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
    case WM_DROPFILES:
        // A dropped folder is selected; a dropped file changes nothing.
        SelectDroppedPath(TakeFirstDroppedPath(reinterpret_cast<HDROP>(wParam)));
        return 0;
    case WM_RBUTTONUP: {
        // Its default handling asks for the context menu as well, and this
        // release raises MouseUp: one menu for the two.
        TTreeNode* node = FRightDragNode ? FRightDragNode : GetNodeAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        FRightDragNode = nullptr;
        FRelease = {node, true, false};
        const LRESULT handled = TCustomTreeView::WndProc(message, wParam, lParam);
        FRelease = {};
        return handled;
    }
    case WM_CONTEXTMENU: {
        // The menu key and Shift+F10 give no point: the menu opens at the
        // selected node. A click's menu is for the node that was clicked.
        // Without a linked menu the message goes on to the parent.
        if (FRelease.Active && FRelease.MenuShown) return 0;
        const bool fromKeys = static_cast<short>(LOWORD(lParam)) == -1 && static_cast<short>(HIWORD(lParam)) == -1;
        const POINT at = fromKeys ? SelectedNodePoint() : POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        TTreeNode* node = fromKeys ? Selected() : FRelease.Active ? FRelease.Node : NodeAtScreen(at);
        if (ShowContextMenuFor(node, at)) {
            FRelease.MenuShown = FRelease.Active;
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return TCustomTreeView::WndProc(message, wParam, lParam);
}
