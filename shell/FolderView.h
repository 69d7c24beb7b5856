// TFolderView: a tree of the shell namespace. Its single root is the desktop,
// every other node a folder (hidden ones included); a node's children are
// read from the shell at its first expansion. It owns the current folder and
// hands every change of its selection, as a full item identifier list, to a
// linked file list. Shell failures stay silent: nothing changes, or there is
// no node.
//
// What the main window uses: GetCurrentPath, SelectPath, RefreshTree,
// OnChange (raised for every change of the selection, with nullptr when it
// was cleared), Width, Color and Font (call ColorChanged / FontChanged after
// setting them).
#pragma once

#include "shell/MenuRelease.h"
#include "shell/Pidl.h"
#include "vcl/TreeView.h"

class TComboView;
class TFileView;
class TContextMenuEx;
class TDropSourceEx;

class TFolderView : public TCustomTreeView {
public:
    explicit TFolderView(TComponent* owner);
    ~TFolderView() override;

    // The file list that shows the current folder; nullptr unlinks it.
    TFileView* FileView() const { return FFileView; }
    void SetFileView(TFileView* view);
    // The shell context menu shown for the node a right-button release was
    // on (the selected node for the menu key); nullptr unlinks it. Linking
    // one makes a right click select the node under the cursor. After a
    // command the tree and the list show what it changed.
    TContextMenuEx* ContextMenu() const { return FContextMenu; }
    void SetContextMenu(TContextMenuEx* menu);
    // The drag source started for a node dragged with the left button;
    // nullptr unlinks it.
    TDropSourceEx* DropSource() const { return FDropSource; }
    void SetDropSource(TDropSourceEx* source);
    // Accept files dropped from other programs: a dropped item's path is selected.
    bool DropFiles() const { return FDropFiles; }
    void SetDropFiles(bool accept);
    // Both icons of every child asked of the shell child by child: many times
    // slower. What the usual expansion, which asks once for all ordinary
    // folders, must look like.
    bool PerItemFill = false;
    // Raised for every deleted node, after its Data was freed.
    TTVChangedEvent OnDeleting;

    // Moves to the folder with that path (a Windows path, or a shell parsing
    // name such as "::{...}"). A path that does not parse, or that the folder
    // nodes cannot follow to its end, changes nothing.
    void SelectPath(const std::string& path);
    // The selected node's parsing name (a folder's path), or empty.
    std::string GetCurrentPath();
    // Builds the tree anew: the desktop and its folders, the desktop selected.
    void RefreshTree();
    // Selects the node of a full list (the empty list: the desktop), or none.
    void SelectPidl(LPCITEMIDLIST pidl);
    // After the file list renamed a folder of the selected node's folder: the
    // child named `oldItem` takes `newItem` (a copy) and its name. A child
    // that was never read changes nothing: reading it gives the new name.
    void RenameChildFolder(LPCITEMIDLIST oldItem, LPCITEMIDLIST newItem);
    // Selects the child of the selected node that `item` names (a one-item
    // list relative to the selected node's folder), reading the node's
    // children again when none is found; without one the selection stays.
    void SelectChildFolder(LPCITEMIDLIST item);
    // Reads the children of a node whose children were read again, after a
    // command may have changed them: nodes of folders that are gone are
    // deleted (a selection on them moves to `node`), and new folders get
    // nodes. A node never read changes nothing but its expand button.
    void RereadChildNodes(TTreeNode* node);

    // The node that was selected before the current one (nullptr when none):
    // the file list goes back to it when it cannot read a folder.
    TTreeNode* PreviousNode() const { return FPreviousNode; }
    TTreeNode* CurrentNode() const { return FCurrentNode; }

    // A node's full list (relative to the desktop), built anew; the caller owns it.
    TPidl GetNodePidl(TTreeNode* node);
    // Reads a node's children from the shell (once, unless RefreshTree).
    void FillChildNodes(TTreeNode* node);
    // The child of `node` that `item` names (relative to its folder), or nullptr.
    TTreeNode* FindChildNode(TTreeNode* node, LPCITEMIDLIST item);
    // The node of a full list, expanding every node on the way, or nullptr.
    TTreeNode* FindNodeByPidl(LPCITEMIDLIST pidl);

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool CanExpand(TTreeNode* node) override;
    void Change(TTreeNode* node) override;
    // Frees the node's list and forgets it as current or previous node before
    // any host hears of the deletion (OnDeletion), then raises OnDeleting.
    void Delete(TTreeNode* node) override;
    // The root (the desktop) cannot be renamed.
    bool CanEdit(TTreeNode* node) override;
    // Renames the node's folder through the shell; the label shows the name
    // the folder has afterwards (the old one when the shell refused).
    void Edit(TTreeNode* node, const char* text) override;
    // A right-button release hands the selected node to a linked context menu.
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool CNNotify(NMHDR* header, LRESULT& result) override;

private:
    friend class TComboView;
    friend class TFileView;
    void NotifyLinkedViews(TTreeNode* node);
    // Takes away the node of a folder no longer on disk; true when it went.
    bool DroppedAsGone(TTreeNode* node);
    // Tells a linked combo box of the node's folder after a rename.
    void ShowChainInComboView(TTreeNode* node);
    // Tells a linked combo box that the folder of `oldFull` is now the node's.
    void RenameInComboView(LPCITEMIDLIST oldFull, TTreeNode* node);
    // Shows the linked context menu for `node` (not the root) at a screen
    // point, then shows what its command changed; false when there was
    // nothing to show it for.
    bool ShowContextMenuFor(TTreeNode* node, POINT screenPoint);
    TTreeNode* NodeAtScreen(POINT screenPoint);
    // Selects the folder of a dropped item's path; a path no node leads to
    // changes nothing.
    void SelectDroppedPath(const std::wstring& path);
    // The menu key or Shift+F10: where the selected node is, on the screen.
    POINT SelectedNodePoint();
    // The node's folder: the desktop for the root, else bound from its full list.
    TComPtr<IShellFolder> NodeFolder(TTreeNode* node);
    void DeleteAllNodes();

    bool FBusy = false;
    TFileView* FFileView = nullptr;
    // The combo box that shows the current folder's chain; linked from its side.
    TComboView* FComboView = nullptr;
    TContextMenuEx* FContextMenu = nullptr;
    TDropSourceEx* FDropSource = nullptr;
    // One right-button release while it is handled, and the node it is for.
    TMenuRelease<TTreeNode*> FRelease;
    // The node a right drag began on, until the button's release.
    TTreeNode* FRightDragNode = nullptr;
    TTreeNode* FCurrentNode = nullptr;
    TTreeNode* FPreviousNode = nullptr;
    bool FDropFiles = false;
};
