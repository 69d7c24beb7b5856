#include "vcl/ListView.h"

#include <climits>

#include "vcl/Exception.h"
#include "vcl/ViewSupport.h"

namespace {

DWORD ViewStyleBits(TViewStyle style)
{
    switch (style) {
    case TViewStyle::vsSmallIcon: return LVS_SMALLICON;
    case TViewStyle::vsList: return LVS_LIST;
    case TViewStyle::vsReport: return LVS_REPORT;
    default: return LVS_ICON;
    }
}

int ColumnFormat(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify: return LVCFMT_RIGHT;
    case TAlignment::taCenter: return LVCFMT_CENTER;
    default: return LVCFMT_LEFT;
    }
}

}  // namespace

// --- TListItem ------------------------------------------------------------------

int TListItem::Index() const
{
    if (!FView->HandleAllocated()) return -1;
    if (FIndexHint >= 0) {
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = FIndexHint;
        if (FView->Perform(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) &&
            item.lParam == reinterpret_cast<LPARAM>(this))
            return FIndexHint;
    }
    LVFINDINFOA find{};
    find.flags = LVFI_PARAM;
    find.lParam = reinterpret_cast<LPARAM>(this);
    FIndexHint = static_cast<int>(FView->Perform(LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    return FIndexHint;
}

void TListItem::TextChanged(int subItem)
{
    const int index = Index();
    if (index < 0) return;
    const std::string& text = subItem == 0 ? FCaption : FSubItems[static_cast<std::size_t>(subItem) - 1];
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<char*>(text.c_str());
    FView->Perform(LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
}

void TListItem::SetCaption(const std::string& caption)
{
    FCaption = caption;
    TextChanged(0);
}

void TListItem::AddSubItem(const std::string& text)
{
    FSubItems.push_back(text);
    TextChanged(static_cast<int>(FSubItems.size()));
}

void TListItem::SetSubItem(int index, const std::string& text)
{
    if (index < 0) return;
    if (FSubItems.size() <= static_cast<std::size_t>(index)) FSubItems.resize(static_cast<std::size_t>(index) + 1);
    FSubItems[static_cast<std::size_t>(index)] = text;
    TextChanged(index + 1);
}

int TListItem::ImageIndex() const
{
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = Index();
    FView->Perform(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

void TListItem::SetImageIndex(int index)
{
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = Index();
    item.iImage = index;
    FView->Perform(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

UINT TListItem::State(UINT mask) const
{
    return static_cast<UINT>(FView->Perform(LVM_GETITEMSTATE, Index(), mask));
}

void TListItem::SetState(UINT state, UINT mask)
{
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    FView->Perform(LVM_SETITEMSTATE, Index(), reinterpret_cast<LPARAM>(&item));
}

int TListItem::OverlayIndex() const
{
    return static_cast<int>((State(LVIS_OVERLAYMASK) & LVIS_OVERLAYMASK) >> 8);
}

void TListItem::SetOverlayIndex(int index)
{
    SetState(INDEXTOOVERLAYMASK(index), LVIS_OVERLAYMASK);
}

bool TListItem::Selected() const
{
    return (State(LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void TListItem::SetSelected(bool selected)
{
    SetState(selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

// --- TListItems -------------------------------------------------------------------

int TListItems::Count() const
{
    if (!FView->HandleAllocated()) return 0;
    return static_cast<int>(FView->Perform(LVM_GETITEMCOUNT, 0, 0));
}

TListItem* TListItems::operator[](int index) const
{
    if (!FView->HandleAllocated() || index < 0) return nullptr;
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!FView->Perform(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    auto* found = reinterpret_cast<TListItem*>(item.lParam);
    if (found) found->FIndexHint = index;
    return found;
}

TListItem* TListItems::Add(const std::string& caption)
{
    TNewItem item;
    item.Caption = caption;
    return Add(std::move(item));
}

TListItem* TListItems::Add(TNewItem newItem)
{
    TListItem* added = FView->CreateListItem();
    added->FCaption = std::move(newItem.Caption);
    added->FSubItems = std::move(newItem.SubItems);
    added->Data = newItem.Data;
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
    item.iItem = INT_MAX;  // behind the last
    item.pszText = const_cast<char*>(added->FCaption.c_str());
    item.iImage = newItem.ImageIndex;
    item.state = INDEXTOOVERLAYMASK(newItem.OverlayIndex);
    item.stateMask = LVIS_OVERLAYMASK;
    item.lParam = reinterpret_cast<LPARAM>(added);
    added->FIndexHint = static_cast<int>(FView->Perform(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (added->FIndexHint < 0) {
        delete added;
        throw Exception("The list view refused an item");
    }
    // Every message costs (under Wine, a server round trip for the subclass):
    // the sub-items go straight to the index just had.
    for (std::size_t i = 0; i < added->FSubItems.size(); ++i) {
        LVITEMA text{};
        text.iSubItem = static_cast<int>(i) + 1;
        text.pszText = const_cast<char*>(added->FSubItems[i].c_str());
        FView->Perform(LVM_SETITEMTEXTA, added->FIndexHint, reinterpret_cast<LPARAM>(&text));
    }
    FView->Insert(added);
    return added;
}

void TListItems::Clear()
{
    if (FView->HandleAllocated()) FView->Perform(LVM_DELETEALLITEMS, 0, 0);
}

void TListItems::BeginUpdate()
{
    FView->LockRepaint();
}

void TListItems::EndUpdate()
{
    FView->UnlockRepaint();
}

// --- TListColumn ------------------------------------------------------------------

void TListColumn::Apply(UINT mask) const
{
    if (!FView->HandleAllocated()) return;
    // The control keeps no widths outside the report style: they go in when it enters it.
    if (FView->ViewStyle() != TViewStyle::vsReport) mask &= ~LVCF_WIDTH;
    LVCOLUMNA column{};
    column.mask = mask;
    column.fmt = ColumnFormat(FAlignment);
    column.cx = FWidth;
    column.pszText = const_cast<char*>(FCaption.c_str());
    FView->Perform(LVM_SETCOLUMNA, FIndex, reinterpret_cast<LPARAM>(&column));
}

void TListColumn::InsertIntoControl() const
{
    LVCOLUMNA insert{};
    insert.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    insert.fmt = ColumnFormat(FAlignment);
    insert.cx = FWidth;
    insert.pszText = const_cast<char*>(FCaption.c_str());
    FView->Perform(LVM_INSERTCOLUMNA, FIndex, reinterpret_cast<LPARAM>(&insert));
}

void TListColumn::SetCaption(const std::string& caption)
{
    FCaption = caption;
    Apply(LVCF_TEXT);
}

int TListColumn::Width() const
{
    if (FView->HandleAllocated() && FView->ViewStyle() == TViewStyle::vsReport)
        FWidth = static_cast<int>(FView->Perform(LVM_GETCOLUMNWIDTH, FIndex, 0));
    return FWidth;
}

void TListColumn::SetWidth(int width)
{
    FWidth = width;
    Apply(LVCF_WIDTH);
}

void TListColumn::SetAlignment(TAlignment alignment)
{
    FAlignment = alignment;
    Apply(LVCF_FMT);
}

// --- TCustomListView --------------------------------------------------------------

TCustomListView::TCustomListView(TComponent* owner) : TInputControl(owner)
{
    Color = clWindow;
}

TCustomListView::~TCustomListView()
{
    // A derived list's hooks are gone by now: the items go without events.
    OnDeletion = nullptr;
    OnChange = nullptr;
    DestroyWnd();
}

TListColumn& TCustomListView::AddColumn()
{
    FColumns.push_back(std::make_unique<TListColumn>(this, ColumnCount()));
    if (HandleAllocated()) FColumns.back()->InsertIntoControl();
    return *FColumns.back();
}

DWORD TCustomListView::StyleBits() const
{
    // Image lists belong to whoever made them, never to the control.
    return ViewStyleBits(FViewStyle) | LVS_SHAREIMAGELISTS | (FMultiSelect ? 0 : LVS_SINGLESEL) |
           (FReadOnly ? 0 : LVS_EDITLABELS) | (FHideSelection ? 0 : LVS_SHOWSELALWAYS);
}

void TCustomListView::CreateParams(TCreateParams& params)
{
    TInputControl::CreateParams(params);
    params.ClassName = WC_LISTVIEWA;
    params.Style |= WS_TABSTOP | WS_BORDER | StyleBits();
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListView::CreateWnd()
{
    TInputControl::CreateWnd();
    for (const auto& column : FColumns) column->InsertIntoControl();
    if (FLargeImages) SetImageList(FLargeImages, LVSIL_NORMAL);
    if (FSmallImages) SetImageList(FSmallImages, LVSIL_SMALL);
    ColorChanged();
}

void TCustomListView::DestroyWnd()
{
    if (HandleAllocated()) {
        for (const auto& column : FColumns) column->Width();
        FDestroyingHandle = true;
        FItems.Clear();
        FDestroyingHandle = false;
    }
    TInputControl::DestroyWnd();
}

LRESULT TCustomListView::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // The parent still hears the deletion notices now; by the control's
        // own deletion at the window's end it may be gone.
        for (const auto& column : FColumns) column->Width();
        FDestroyingHandle = true;
        FItems.Clear();
        FDestroyingHandle = false;
    }
    return TInputControl::WndProc(message, wParam, lParam);
}

void TCustomListView::SetViewStyle(TViewStyle style)
{
    if (style == FViewStyle) return;
    // Widths the user dragged in the report style are read before it goes.
    for (const auto& column : FColumns) column->Width();
    FViewStyle = style;
    ChangeStyle(LVS_TYPEMASK, ViewStyleBits(style));
    if (style == TViewStyle::vsReport)
        for (const auto& column : FColumns) column->Apply(LVCF_WIDTH);
    // Not every control repaints when only its style bits change (Wine's
    // leaves the old layout on screen: report rows, the header line, labels
    // and selection marks): the whole control, header included, is drawn anew.
    if (HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TCustomListView::SetMultiSelect(bool multiSelect)
{
    FMultiSelect = multiSelect;
    ChangeStyle(LVS_SINGLESEL, multiSelect ? 0 : LVS_SINGLESEL);
}

void TCustomListView::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    ChangeStyle(LVS_EDITLABELS, readOnly ? 0 : LVS_EDITLABELS);
}

void TCustomListView::SetHideSelection(bool hide)
{
    FHideSelection = hide;
    ChangeStyle(LVS_SHOWSELALWAYS, hide ? 0 : LVS_SHOWSELALWAYS);
}

int TCustomListView::SelCount()
{
    if (!HandleAllocated()) return 0;
    return static_cast<int>(Perform(LVM_GETSELECTEDCOUNT, 0, 0));
}

TListItem* TCustomListView::Selected()
{
    return GetNextSelected(nullptr);
}

TListItem* TCustomListView::GetNextSelected(TListItem* item)
{
    if (!HandleAllocated()) return nullptr;
    const int start = item ? item->Index() : -1;
    const int next = static_cast<int>(Perform(LVM_GETNEXTITEM, start, MAKELPARAM(LVNI_SELECTED, 0)));
    return FItems[next];
}

bool TCustomListView::CustomSort(TCompare compare, LPARAM data)
{
    TSortContext<TListItem> context{compare, data, nullptr};
    return context.Run([&] {
        return Perform(LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context),
                            reinterpret_cast<LPARAM>(&TSortContext<TListItem>::Callback)) != FALSE;
    });
}

void TCustomListView::SetImageList(HIMAGELIST images, int which)
{
    (which == LVSIL_NORMAL ? FLargeImages : FSmallImages) = images;
    if (HandleAllocated()) Perform(LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images));
}

void TCustomListView::ColorChanged()
{
    if (!HandleAllocated()) return;
    const auto background = static_cast<LPARAM>(ColorToRGB(Color));
    Perform(LVM_SETBKCOLOR, 0, background);
    Perform(LVM_SETTEXTBKCOLOR, 0, background);
    Perform(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font().Color)));
    InvalidateRect(Handle(), nullptr, TRUE);
}

TListItem* TCustomListView::CreateListItem()
{
    return new TListItem(this);
}

void TCustomListView::Change(TListItem* item)
{
    if (OnChange) OnChange(this, item);
}

void TCustomListView::Insert(TListItem* item)
{
    if (OnInsert) OnInsert(this, item);
}

void TCustomListView::Delete(TListItem* item)
{
    if (OnDeletion && !FDestroyingHandle) OnDeletion(this, item);
}

void TCustomListView::ColClick(int column)
{
    if (OnColumnClick) OnColumnClick(this, column);
}

bool TCustomListView::CanEdit(TListItem* item)
{
    bool allow = true;
    if (OnEditing) OnEditing(this, item, allow);
    return allow;
}

void TCustomListView::Edit(TListItem* item, const std::string& text)
{
    std::string edited = text;
    if (OnEdited) OnEdited(this, item, edited);
    item->SetCaption(edited);
}

void TCustomListView::KeyDown(WORD& key, TShiftState shift)
{
    TInputControl::KeyDown(key, shift);
    if (key != VK_F2 || shift != 0 || FReadOnly) return;
    int index = static_cast<int>(Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED | LVNI_SELECTED, 0)));
    if (index < 0) index = static_cast<int>(Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    if (index < 0) return;
    // The control edits only with the focus.
    SetFocus(Handle());
    Perform(LVM_EDITLABELA, index, 0);
    key = 0;
}

bool TCustomListView::CNNotify(NMHDR* header, LRESULT& result)
{
    auto* view = reinterpret_cast<NMLISTVIEW*>(header);
    switch (header->code) {
    case LVN_ITEMCHANGED:
        Change(view->iItem < 0 ? nullptr : reinterpret_cast<TListItem*>(view->lParam));
        return true;
    case LVN_DELETEITEM:
        if (auto* item = reinterpret_cast<TListItem*>(view->lParam)) {
            // The object goes even when the notice's handler throws.
            struct Free { TListItem* Item; ~Free() { delete Item; } } free{item};
            Delete(item);
        }
        return true;
    case LVN_DELETEALLITEMS:
        result = FALSE;  // a notice for every item
        return true;
    case LVN_COLUMNCLICK:
        ColClick(view->iSubItem);
        return true;
    case LVN_BEGINLABELEDITA:
    case LVN_BEGINLABELEDITW: {
        TListItem* item = FItems[reinterpret_cast<NMLVDISPINFOA*>(header)->item.iItem];
        FEditing = item && CanEdit(item);
        result = FEditing ? FALSE : TRUE;
        return true;
    }
    case LVN_ENDLABELEDITA:
    case LVN_ENDLABELEDITW: {
        auto* edit = reinterpret_cast<NMLVDISPINFOA*>(header);
        result = FALSE;
        if (!FEditing) return true;
        FEditing = false;
        TListItem* item = FItems[edit->item.iItem];
        if (item && edit->item.pszText) Edit(item, ViewText(edit->item.pszText, header->code == LVN_ENDLABELEDITW));
        return true;
    }
    case NM_CLICK:
        Click();
        return false;
    case NM_DBLCLK:
        DblClick();
        return false;
    case NM_RCLICK:
        RightButtonReleased();
        return false;
    default:
        return false;
    }
}
