// A tree view over the common control: nodes with a text, a data pointer, a
// normal and a selected image index and a has-children flag (the expand
// button), levels (the top nodes are level 0), expansion, selection, label
// editing, a custom sort of one node's children and a node-deletion hook.
// The control holds the nodes' texts, images and states; a node object holds
// only its data. Its parent window must be a TWinControl, which reflects the
// control's notifications back to it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>

#include "vcl/InputControl.h"

class TCustomTreeView;

class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    // Not owned by the node: whoever puts something here frees it (the
    // deletion hook is the place).
    void* Data = nullptr;

    TCustomTreeView* TreeView() const { return FTree; }
    HTREEITEM ItemId() const { return FItem; }

    std::string Text() const;
    void SetText(const std::string& text);
    int ImageIndex() const;
    void SetImageIndex(int index);
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    // The expand button, whether or not children were added yet.
    bool HasChildren() const;
    void SetHasChildren(bool hasChildren);

    int Level() const;
    TTreeNode* Parent() const;
    TTreeNode* GetFirstChild() const;
    TTreeNode* GetNextSibling() const;
    int Count() const;  // of the children

    bool Expanded() const;
    // Expands (raising the expansion events); `recurse` does the same for
    // every child below.
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;

    // Reorders the children: `compare` gets two children and `data`.
    using TCompare = int (*)(TTreeNode* a, TTreeNode* b, LPARAM data);
    bool CustomSort(TCompare compare, LPARAM data);

    // Starts editing the label in place.
    void EditText();
    void Delete();

private:
    friend class TTreeNodes;
    explicit TTreeNode(TCustomTreeView* tree) : FTree(tree) {}
    UINT State(UINT mask) const;
    bool GetItem(TVITEMA& item) const;
    void SetItem(TVITEMA& item);

    TCustomTreeView* FTree;
    HTREEITEM FItem = nullptr;
};

// The nodes of one tree.
class TTreeNodes {
public:
    explicit TTreeNodes(TCustomTreeView* tree) : FTree(tree) {}

    // Appends a node as the last child of `parent` (nullptr: a top node).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
    // Appends a node made whole at once: one message to the control.
    struct TNewNode {
        std::string Text;
        void* Data = nullptr;
        int ImageIndex = 0;
        int SelectedIndex = 0;
        bool HasChildren = false;
    };
    TTreeNode* AddChild(TTreeNode* parent, const TNewNode& node);
    // Deletes every node (each through the deletion hook).
    void Clear();
    TTreeNode* GetFirstNode() const;
    int Count() const;
    TTreeNode* NodeOf(HTREEITEM item) const;

    // Repainting stays off from the first BeginUpdate to the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();

private:
    TCustomTreeView* FTree;
};

using TTVChangedEvent = std::function<void(TWinControl* sender, TTreeNode* node)>;
using TTVChangingEvent = std::function<void(TWinControl* sender, TTreeNode* node, bool& allow)>;
using TTVEditedEvent = std::function<void(TWinControl* sender, TTreeNode* node, std::string& text)>;

class TCustomTreeView : public TInputControl {
public:
    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;

    TTreeNodes& Items() { return FItems; }

    // The selected node, or nullptr.
    TTreeNode* Selected();
    // Selects a node (nullptr clears the selection). Selecting the node that
    // is selected already changes nothing and raises nothing.
    void SetSelected(TTreeNode* node);
    TTreeNode* GetNodeAt(int x, int y);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool show);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool show);
    // Lines and buttons at the top nodes.
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool show);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool hide);
    // A right-button click selects the node under the cursor.
    bool RightClickSelect = false;

    // Sets an image list on the control (TVSIL_NORMAL or TVSIL_STATE); the
    // control never destroys it.
    void SetImageList(HIMAGELIST images, int which);
    // Applies Color and Font().Color to the control: call after changing them.
    void ColorChanged();

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVChangingEvent OnExpanding;
    TTVChangedEvent OnExpanded;
    TTVChangingEvent OnCollapsing;
    TTVChangedEvent OnCollapsed;
    TTVChangedEvent OnDeletion;
    TTVChangingEvent OnEditing;
    TTVEditedEvent OnEdited;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    // Deletes the nodes (through the deletion hook) before the window goes.
    void DestroyWnd() override;
    // A window destroyed by anyone else deletes its nodes as DestroyWnd does.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool CNNotify(NMHDR* header, LRESULT& result) override;
    // F2 edits the selected node's label (unless ReadOnly), after OnKeyDown.
    void KeyDown(WORD& key, TShiftState shift) override;

    // While the window is being destroyed and its nodes deleted with it.
    bool DestroyingHandle() const { return FDestroyingHandle; }

    virtual bool CanChange(TTreeNode* node);
    // After every change of the selection (node nullptr: cleared); raises OnChange.
    virtual void Change(TTreeNode* node);
    virtual bool CanExpand(TTreeNode* node);
    virtual void Expand(TTreeNode* node);
    virtual bool CanCollapse(TTreeNode* node);
    virtual void Collapse(TTreeNode* node);
    // Raises OnDeletion (not while the window is being destroyed: its host
    // may be going too; a derived tree frees the nodes' data in its override,
    // which runs then as well). The node object goes right after.
    virtual void Delete(TTreeNode* node);
    virtual bool CanEdit(TTreeNode* node);
    // The end of a label edit, once per edit; `text` is nullptr when it was
    // cancelled. The default raises OnEdited and puts the text into the node.
    virtual void Edit(TTreeNode* node, const char* text);

private:
    void SetStyleBit(DWORD bit, bool on);
    DWORD StyleBits() const;

    TTreeNodes FItems{this};
    bool FReadOnly = false;
    bool FShowButtons = true;
    bool FShowLines = true;
    bool FShowRoot = true;
    bool FHideSelection = true;
    bool FDestroyingHandle = false;
    // Between an edit's start and its first end: Wine reports the end of an
    // edit ended by TVM_ENDEDITLABELNOW twice, and an edit ends once.
    bool FEditing = false;
    HIMAGELIST FImages = nullptr;
};
