/*
 * Gives each item of the Win32 tree view a TTreeNode object, whose address is stored as the item's
 * lParam: AddChild puts it there, NodeOf and CNNotify read it back. Texts, images and states are
 * asked of the control by message, not cached. An object dies when the control reports its item
 * deleted: CNNotify calls Delete, then frees it, whether one node, a Clear or the end of the
 * window started it. CNNotify also turns the other notifications into the virtual calls that raise
 * the events. FDestroyingHandle silences selection and deletion events during teardown.
 */
#include "vcl/TreeView.h"

#include "vcl/Exception.h"
#include "vcl/ViewSupport.h"

namespace {

HTREEITEM NextItem(TCustomTreeView* tree, HTREEITEM item, UINT relation)
{
    return reinterpret_cast<HTREEITEM>(
        tree->Perform(TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

// --- TTreeNode ----------------------------------------------------------------

bool TTreeNode::GetItem(TVITEMA& item) const
{
    item.hItem = FItem;
    return FTree->Perform(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != FALSE;
}

void TTreeNode::SetItem(TVITEMA& item)
{
    item.hItem = FItem;
    FTree->Perform(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

UINT TTreeNode::State(UINT mask) const
{
    return static_cast<UINT>(FTree->Perform(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(FItem), mask));
}

std::string TTreeNode::Text() const
{
    // A longer text comes back cut to 1023 characters; if the message fails, the result is empty.
    char text[1024] = "";
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    GetItem(item);
    return text;
}

void TTreeNode::SetText(const std::string& text)
{
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.pszText = const_cast<char*>(text.c_str());
    SetItem(item);
}

int TTreeNode::ImageIndex() const
{
    TVITEMA item{};
    item.mask = TVIF_IMAGE;
    GetItem(item);
    return item.iImage;
}

void TTreeNode::SetImageIndex(int index)
{
    TVITEMA item{};
    item.mask = TVIF_IMAGE;
    item.iImage = index;
    SetItem(item);
}

int TTreeNode::SelectedIndex() const
{
    TVITEMA item{};
    item.mask = TVIF_SELECTEDIMAGE;
    GetItem(item);
    return item.iSelectedImage;
}

void TTreeNode::SetSelectedIndex(int index)
{
    TVITEMA item{};
    item.mask = TVIF_SELECTEDIMAGE;
    item.iSelectedImage = index;
    SetItem(item);
}

bool TTreeNode::HasChildren() const
{
    TVITEMA item{};
    item.mask = TVIF_CHILDREN;
    GetItem(item);
    return item.cChildren != 0;
}

void TTreeNode::SetHasChildren(bool hasChildren)
{
    TVITEMA item{};
    item.mask = TVIF_CHILDREN;
    item.cChildren = hasChildren ? 1 : 0;
    SetItem(item);
}

// Counts the steps up to the top: a top node has no parent and gives 0, a child of its child takes
// two steps and gives 2.
int TTreeNode::Level() const
{
    int level = 0;
    for (HTREEITEM item = NextItem(FTree, FItem, TVGN_PARENT); item;
         item = NextItem(FTree, item, TVGN_PARENT))
        ++level;
    return level;
}

TTreeNode* TTreeNode::Parent() const
{
    return FTree->Items().NodeOf(NextItem(FTree, FItem, TVGN_PARENT));
}

TTreeNode* TTreeNode::GetFirstChild() const
{
    return FTree->Items().NodeOf(NextItem(FTree, FItem, TVGN_CHILD));
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    return FTree->Items().NodeOf(NextItem(FTree, FItem, TVGN_NEXT));
}

int TTreeNode::Count() const
{
    int count = 0;
    for (HTREEITEM item = NextItem(FTree, FItem, TVGN_CHILD); item;
         item = NextItem(FTree, item, TVGN_NEXT))
        ++count;
    return count;
}

bool TTreeNode::Expanded() const
{
    return (State(TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void TTreeNode::Expand(bool recurse)
{
    // The control asks (TVN_ITEMEXPANDING) only at the first expansion; a node
    // that got no children then must be asked about again.
    if (!GetFirstChild() && (State(TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE)) {
        TVITEMA item{};
        item.mask = TVIF_STATE;
        // With state left at 0, naming this bit in the mask clears it and leaves the other state
        // bits alone.
        item.stateMask = TVIS_EXPANDEDONCE;
        SetItem(item);
    }
    FTree->Perform(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(FItem));
    if (!recurse) return;
    // Children are looked up after the expansion, since an OnExpanding handler may only just have
    // added them.
    for (TTreeNode* child = GetFirstChild(); child; child = child->GetNextSibling()) child->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    FTree->Perform(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(FItem));
    if (!recurse) return;
    for (TTreeNode* child = GetFirstChild(); child; child = child->GetNextSibling()) child->Collapse(true);
}

bool TTreeNode::Selected() const
{
    return NextItem(FTree, nullptr, TVGN_CARET) == FItem;
}

bool TTreeNode::CustomSort(TCompare compare, LPARAM data)
{
    // The control hands the callback the lParams of two items, which are their TTreeNode
    // addresses. If compare throws on the third pair, the later calls return 0, the control
    // finishes, and Run rethrows the error from here.
    TSortContext<TTreeNode> context{compare, data, nullptr};
    TVSORTCB sort{FItem, &TSortContext<TTreeNode>::Callback, reinterpret_cast<LPARAM>(&context)};
    return context.Run(
        [&] { return FTree->Perform(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)) != FALSE; });
}

void TTreeNode::EditText()
{
    FTree->Perform(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(FItem));
}

void TTreeNode::Delete()
{
    // The deletion notice arrives inside this call and CNNotify frees this object, so no member
    // may be used afterwards. The nodes below it go the same way.
    FTree->Perform(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(FItem));
}

// --- TTreeNodes -----------------------------------------------------------------

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text)
{
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data)
{
    TNewNode node;
    node.Text = text;
    node.Data = data;
    return AddChild(parent, node);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const TNewNode& newNode)
{
    // Made before the item, because the item's lParam must hold its address; FItem stays null
    // until the insertion returns.
    auto* node = new TTreeNode(FTree);
    node->Data = newNode.Data;
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent ? parent->FItem : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.pszText = const_cast<char*>(newNode.Text.c_str());
    insert.item.iImage = newNode.ImageIndex;
    insert.item.iSelectedImage = newNode.SelectedIndex;
    insert.item.cChildren = newNode.HasChildren ? 1 : 0;
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    node->FItem = reinterpret_cast<HTREEITEM>(
        FTree->Perform(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // The control never took this object, so no deletion notice would free it. Data stays with the
    // caller.
    if (!node->FItem) {
        delete node;
        throw Exception("The tree view refused a node");
    }
    return node;
}

void TTreeNodes::Clear()
{
    if (FTree->HandleAllocated())
        FTree->Perform(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

TTreeNode* TTreeNodes::GetFirstNode() const
{
    if (!FTree->HandleAllocated()) return nullptr;
    return NodeOf(NextItem(FTree, nullptr, TVGN_ROOT));
}

int TTreeNodes::Count() const
{
    if (!FTree->HandleAllocated()) return 0;
    // Counts the items of every level, unlike TTreeNode::Count, which stops at the direct
    // children.
    return static_cast<int>(FTree->Perform(TVM_GETCOUNT, 0, 0));
}

TTreeNode* TTreeNodes::NodeOf(HTREEITEM handle) const
{
    // Lets callers pass the result of NextItem unchecked: past the last sibling or above a top
    // node the handle is null, and so is the node.
    if (!handle) return nullptr;
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = handle;
    if (!FTree->Perform(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<TTreeNode*>(item.lParam);
}

void TTreeNodes::BeginUpdate()
{
    FTree->LockRepaint();
}

void TTreeNodes::EndUpdate()
{
    FTree->UnlockRepaint();
}

// --- TCustomTreeView --------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* owner) : TInputControl(owner)
{
    Color = clWindow;
}

TCustomTreeView::~TCustomTreeView()
{
    // A derived tree's hooks are gone by now: the nodes go without events.
    OnDeletion = nullptr;
    OnChange = nullptr;
    // Must happen here: in a base destructor virtual calls no longer reach this class, and its
    // CNNotify would not free the nodes.
    DestroyWnd();
}

DWORD TCustomTreeView::StyleBits() const
{
    // Read-only and hide-selection are stored the other way round from their style bits. The
    // defaults give edit labels, buttons, lines and lines at the root, without TVS_SHOWSELALWAYS.
    return (FReadOnly ? 0 : TVS_EDITLABELS) | (FShowButtons ? TVS_HASBUTTONS : 0) | (FShowLines ? TVS_HASLINES : 0) |
           (FShowRoot ? TVS_LINESATROOT : 0) | (FHideSelection ? 0 : TVS_SHOWSELALWAYS);
}

void TCustomTreeView::CreateParams(TCreateParams& params)
{
    TInputControl::CreateParams(params);
    params.ClassName = WC_TREEVIEWA;
    params.Style |= WS_TABSTOP | WS_BORDER | StyleBits();
}

void TCustomTreeView::CreateWnd()
{
    // WndProc leaves the flag set after WM_DESTROY; a new window starts with its events on.
    FDestroyingHandle = false;
    TInputControl::CreateWnd();
    if (FImages) SetImageList(FImages, TVSIL_NORMAL);
    ColorChanged();
}

void TCustomTreeView::DestroyWnd()
{
    if (HandleAllocated()) {
        FDestroyingHandle = true;
        // Done while the window still works, so the items' deletion notices can reach CNNotify.
        // When WM_DESTROY comes later, the Clear in WndProc finds no items.
        FItems.Clear();
        FDestroyingHandle = false;
    }
    TInputControl::DestroyWnd();
}

LRESULT TCustomTreeView::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The nodes go while the parent still hears their deletion notices; the
    // selection moving among them meanwhile is ignored (see CNNotify).
    if (message == WM_DESTROY) {
        FDestroyingHandle = true;
        FItems.Clear();
    }
    return TInputControl::WndProc(message, wParam, lParam);
}

void TCustomTreeView::SetStyleBit(DWORD bit, bool on)
{
    // The bit goes in as the mask, then as its new value: SetReadOnly(true) ends as
    // ChangeStyle(TVS_EDITLABELS, 0). The setters also keep their flags, from which StyleBits
    // rebuilds the style for a new window.
    ChangeStyle(bit, on ? bit : 0);
}

void TCustomTreeView::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    SetStyleBit(TVS_EDITLABELS, !readOnly);
}

void TCustomTreeView::SetShowButtons(bool show)
{
    FShowButtons = show;
    SetStyleBit(TVS_HASBUTTONS, show);
}

void TCustomTreeView::SetShowLines(bool show)
{
    FShowLines = show;
    SetStyleBit(TVS_HASLINES, show);
}

void TCustomTreeView::SetShowRoot(bool show)
{
    FShowRoot = show;
    SetStyleBit(TVS_LINESATROOT, show);
}

void TCustomTreeView::SetHideSelection(bool hide)
{
    FHideSelection = hide;
    SetStyleBit(TVS_SHOWSELALWAYS, !hide);
}

void TCustomTreeView::SetImageList(HIMAGELIST images, int which)
{
    if (which == TVSIL_NORMAL) FImages = images;
    if (HandleAllocated()) Perform(TVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images));
}

void TCustomTreeView::ColorChanged()
{
    if (!HandleAllocated()) return;
    Perform(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color)));
    Perform(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font().Color)));
}

TTreeNode* TCustomTreeView::Selected()
{
    if (!HandleAllocated()) return nullptr;
    return FItems.NodeOf(NextItem(this, nullptr, TVGN_CARET));
}

void TCustomTreeView::SetSelected(TTreeNode* node)
{
    if (node == Selected()) return;
    Perform(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->ItemId() : nullptr));
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y)
{
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    Perform(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // Only the icon, the state icon and the label count; the expand button, the indent and the
    // space beside the label give nullptr.
    return (hit.flags & TVHT_ONITEM) ? FItems.NodeOf(hit.hItem) : nullptr;
}

// The Can... methods share this form: allow starts as true, so without a handler the action goes
// ahead, and a handler refuses by setting it to false.
bool TCustomTreeView::CanChange(TTreeNode* node)
{
    bool allow = true;
    if (OnChanging) OnChanging(this, node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* node)
{
    if (OnChange) OnChange(this, node);
}

bool TCustomTreeView::CanExpand(TTreeNode* node)
{
    bool allow = true;
    if (OnExpanding) OnExpanding(this, node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode* node)
{
    if (OnExpanded) OnExpanded(this, node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* node)
{
    bool allow = true;
    if (OnCollapsing) OnCollapsing(this, node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode* node)
{
    if (OnCollapsed) OnCollapsed(this, node);
}

void TCustomTreeView::Delete(TTreeNode* node)
{
    if (OnDeletion && !FDestroyingHandle) OnDeletion(this, node);
}

bool TCustomTreeView::CanEdit(TTreeNode* node)
{
    bool allow = true;
    if (OnEditing) OnEditing(this, node, allow);
    return allow;
}

void TCustomTreeView::Edit(TTreeNode* node, const char* text)
{
    if (!text) return;
    std::string edited = text;
    // The handler may change the string, and the changed text is what the node gets. It must leave
    // the node alive, which is used right after.
    if (OnEdited) OnEdited(this, node, edited);
    node->SetText(edited);
}

void TCustomTreeView::KeyDown(WORD& key, TShiftState shift)
{
    TInputControl::KeyDown(key, shift);
    if (key != VK_F2 || shift != 0 || FReadOnly) return;
    if (TTreeNode* node = Selected()) {
        node->EditText();
        key = 0;
    }
}

bool TCustomTreeView::CNNotify(NMHDR* header, LRESULT& result)
{
    // The ANSI and wide structures differ only in the type of the text pointer, so one cast serves
    // both; only lParam and action are read through it.
    auto* view = reinterpret_cast<NMTREEVIEWA*>(header);
    auto nodeOf = [](const TVITEMA& item) { return reinterpret_cast<TTreeNode*>(item.lParam); };
    switch (header->code) {
    // TRUE forbids the change. During teardown the test stops at FDestroyingHandle, so CanChange
    // is not even called.
    case TVN_SELCHANGINGA:
    case TVN_SELCHANGINGW:
        // While the window goes, its nodes go with it: the selection moving
        // among them is nobody's business (the host may be half gone).
        result = FDestroyingHandle || CanChange(nodeOf(view->itemNew)) ? FALSE : TRUE;
        return true;
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
        if (!FDestroyingHandle) Change(nodeOf(view->itemNew));
        return true;
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
        TTreeNode* node = nodeOf(view->itemNew);
        const bool allow = view->action == TVE_EXPAND ? CanExpand(node) : CanCollapse(node);
        result = allow ? FALSE : TRUE;
        return true;
    }
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW:
        if (view->action == TVE_EXPAND) Expand(nodeOf(view->itemNew));
        else Collapse(nodeOf(view->itemNew));
        return true;
    case TVN_DELETEITEMA:
    case TVN_DELETEITEMW:
        // A deletion describes its item in itemOld, where the selection and expansion notices use
        // itemNew.
        if (TTreeNode* node = nodeOf(view->itemOld)) {
            // The object goes even when the hook throws.
            struct Free { TTreeNode* Node; ~Free() { delete Node; } } free{node};
            Delete(node);
        }
        return true;
    case TVN_BEGINLABELEDITA:
    case TVN_BEGINLABELEDITW: {
        auto* edit = reinterpret_cast<NMTVDISPINFOA*>(header);
        TTreeNode* node = nodeOf(edit->item);
        FEditing = node && CanEdit(node);
        result = FEditing ? FALSE : TRUE;
        return true;
    }
    case TVN_ENDLABELEDITA:
    case TVN_ENDLABELEDITW: {
        auto* edit = reinterpret_cast<NMTVDISPINFOA*>(header);
        const bool wide = header->code == TVN_ENDLABELEDITW;
        // FALSE keeps the control from storing the typed text itself; the default Edit does that
        // through SetText, with the text OnEdited left.
        result = FALSE;
        if (!FEditing) return true;
        // Cleared before Edit runs, so a further end notice during a handler is ignored too.
        FEditing = false;
        if (TTreeNode* node = nodeOf(edit->item)) {
            // ViewText turns null into an empty string, so a cancelled edit is told apart first;
            // otherwise it would blank the label.
            if (edit->item.pszText) Edit(node, ViewText(edit->item.pszText, wide).c_str());
            else Edit(node, nullptr);
        }
        return true;
    }
    case NM_CLICK:
        Click();
        return false;
    case NM_DBLCLK:
        DblClick();
        return false;
    case NM_RCLICK:
        if (RightClickSelect) {
            DWORD at = GetMessagePos();
            // The position is on screen, in two signed 16-bit halves. Left of the primary monitor
            // x is negative: 0xFFF6 must become -10, not 65526.
            POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
            ScreenToClient(Handle(), &point);
            if (TTreeNode* node = GetNodeAt(point.x, point.y)) SetSelected(node);
        }
        RightButtonReleased();
        return false;
    default:
        return false;
    }
}
