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

#include "shell/Pidl.h"
#include "vcl/TreeView.h"

class TFileView;

class TFolderView : public TCustomTreeView {
public:
    explicit TFolderView(TComponent* owner);
    ~TFolderView() override;

    // The file list that shows the current folder; nullptr unlinks it.
    TFileView* FileView() const { return FFileView; }
    void SetFileView(TFileView* view);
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
    // name such as "::{...}"). A path that does not parse changes nothing; a
    // path the folder nodes cannot follow to its end clears the selection.
    void SelectPath(const std::string& path);
    // The selected node's parsing name (a folder's path), or empty.
    std::string GetCurrentPath();
    // Builds the tree anew: the desktop and its folders, the desktop selected.
    void RefreshTree();
    // Selects the node of a full list (the empty list: the desktop), or none.
    void SelectPidl(LPCITEMIDLIST pidl);
    // Selects the child of the selected node that `item` names (a one-item
    // list relative to the selected node's folder), or none.
    void SelectChildFolder(LPCITEMIDLIST item);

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

private:
    friend class TFileView;
    void NodeDeleted(TWinControl* sender, TTreeNode* node);
    void NotifyLinkedViews(TTreeNode* node);
    // The node's folder: the desktop for the root, else bound from its full list.
    TComPtr<IShellFolder> NodeFolder(TTreeNode* node);
    void DeleteAllNodes();

    bool FBusy = false;
    TFileView* FFileView = nullptr;
    TTreeNode* FCurrentNode = nullptr;
    TTreeNode* FPreviousNode = nullptr;
    bool FDropFiles = false;
};
