#include "vcl/ListView.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "vcl/Application.h"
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
    const auto& list = FView->FItems.FList;
    if (FIndexHint >= 0 && static_cast<std::size_t>(FIndexHint) < list.size() &&
        list[static_cast<std::size_t>(FIndexHint)] == this)
        return FIndexHint;
    FIndexHint = FView->FItems.Find(this);
    return FIndexHint;
}

void TListItem::Changed()
{
    const int index = Index();
    if (index < 0) return;
    if (FView->HandleAllocated()) {
        FView->FItems.SyncCount();
        FView->Perform(LVM_REDRAWITEMS, index, index);
    }
    FView->Change(this);
}

void TListItem::SetCaption(const std::string& caption)
{
    FCaption = caption;
    Changed();
}

void TListItem::AddSubItem(const std::string& text)
{
    FSubItems.push_back(text);
    Changed();
}

void TListItem::SetSubItem(int index, const std::string& text)
{
    if (index < 0) return;
    if (FSubItems.size() <= static_cast<std::size_t>(index)) FSubItems.resize(static_cast<std::size_t>(index) + 1);
    FSubItems[static_cast<std::size_t>(index)] = text;
    Changed();
}

void TListItem::SetImageIndex(int index)
{
    FImageIndex = index;
    Changed();
}

void TListItem::SetOverlayIndex(int index)
{
    FOverlayIndex = index;
    Changed();
}

bool TListItem::Selected() const
{
    const int index = Index();
    if (index < 0 || !FView->HandleAllocated()) return false;
    FView->FItems.SyncCount();
    return (FView->Perform(LVM_GETITEMSTATE, index, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void TListItem::SetSelected(bool selected)
{
    const int index = Index();
    if (index < 0 || !FView->HandleAllocated()) return;
    FView->FItems.SyncCount();
    LVITEMA item{};
    item.state = selected ? LVIS_SELECTED : 0;
    item.stateMask = LVIS_SELECTED;
    FView->Perform(LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

// --- TListItems -------------------------------------------------------------------

TListItems::~TListItems()
{
    for (TListItem* item : FList) delete item;
}

TListItem* TListItems::operator[](int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= FList.size()) return nullptr;
    TListItem* found = FList[static_cast<std::size_t>(index)];
    found->FIndexHint = index;
    return found;
}

int TListItems::Find(const TListItem* item) const
{
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i] == item) return static_cast<int>(i);
    return -1;
}

void TListItems::Renumber(std::size_t first)
{
    for (std::size_t i = first; i < FList.size(); ++i) FList[i]->FIndexHint = static_cast<int>(i);
}

void TListItems::SyncCount()
{
    if (!FView->HandleAllocated() || FCountInControl == FList.size()) return;
    FCountInControl = FList.size();
    FView->Perform(LVM_SETITEMCOUNT, static_cast<WPARAM>(FCountInControl), LVSICF_NOSCROLL);
}

TListItem* TListItems::Add(const std::string& caption)
{
    TNewItem item;
    item.Caption = caption;
    return Add(std::move(item));
}

TListItem* TListItems::Add(TNewItem newItem)
{
    if (!FView->HandleAllocated()) throw Exception("The list view has no window for an item");
    std::unique_ptr<TListItem> made(FView->CreateListItem());
    made->FCaption = std::move(newItem.Caption);
    made->FSubItems = std::move(newItem.SubItems);
    made->FImageIndex = newItem.ImageIndex;
    made->FOverlayIndex = newItem.OverlayIndex;
    made->Data = newItem.Data;
    made->FIndexHint = static_cast<int>(FList.size());
    FList.push_back(made.get());
    TListItem* added = made.release();
    // Every new row would be a scroll-bar update in the control: a burst of
    // them under BeginUpdate tells it once, at the end.
    if (FUpdateDepth == 0) SyncCount();
    FView->Insert(added);
    return added;
}

void TListItems::Delete(TListItem* item)
{
    const int index = item ? item->Index() : -1;
    if (index < 0) return;
    // The host hears of the deletion with the item still in place; the item
    // goes even when its handler throws, whose error goes to the application's
    // report, as one from the control's own notice would.
    struct Remove {
        TListItems& Items;
        TListItem* Item;
        std::size_t At;
        ~Remove()
        {
            Items.FList.erase(Items.FList.begin() + static_cast<std::ptrdiff_t>(At));
            Items.Renumber(At);
            if (Items.FView->HandleAllocated() && Items.FCountInControl > At) {
                // The control moves the selection of the rows behind it up.
                --Items.FCountInControl;
                Items.FView->Perform(LVM_DELETEITEM, At, 0);
            }
            delete Item;
        }
    } remove{*this, item, static_cast<std::size_t>(index)};
    NoticeDeletion(item);
}

void TListItems::NoticeDeletion(TListItem* item)
{
    try {
        FView->Delete(item);
    } catch (...) {
        Application->HandleException();
    }
}

void TListItems::Clear()
{
    std::vector<TListItem*> items;
    items.swap(FList);
    FCountInControl = 0;
    if (FView->HandleAllocated()) FView->Perform(LVM_DELETEALLITEMS, 0, 0);
    // Every item goes, and every deletion notice is given, even when one of
    // them throws.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        std::unique_ptr<TListItem> item(*it);
        NoticeDeletion(item.get());
    }
}

void TListItems::BeginUpdate()
{
    ++FUpdateDepth;
    FView->LockRepaint();
}

void TListItems::EndUpdate()
{
    if (FUpdateDepth > 0 && --FUpdateDepth == 0) SyncCount();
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
    return ViewStyleBits(FViewStyle) | LVS_OWNERDATA | LVS_SHAREIMAGELISTS | (FMultiSelect ? 0 : LVS_SINGLESEL) |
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
    // The overlays are the items' own: the control asks for them as it draws.
    Perform(LVM_SETCALLBACKMASK, LVIS_OVERLAYMASK, 0);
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
        // The timer goes with the window; a new window starts from the style bits.
        FRenameMayCome = FEditsHeld = false;
    }
    if (message == WM_TIMER && wParam == RenameTimer()) {
        RenameCannotCome();
        return 0;
    }
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_KEYDOWN) &&
        DropsSelection(message, wParam, lParam))
        DropSelectionAtOnce();
    return TInputControl::WndProc(message, wParam, lParam);
}

void TCustomListView::DropSelectionAtOnce()
{
    // Under the repaint lock (row by row, each row's repaint cost the control
    // as much as the rest), one notice for every row.
    TUpdateLock<TListItems> lock(FItems);
    SetAllSelected(false);
}

int TCustomListView::RowAt(int x, int y)
{
    LVHITTESTINFO hit{};
    hit.pt = {x, y};
    const int row = static_cast<int>(Perform(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return row >= 0 && (hit.flags & LVHT_ONITEM) != 0 ? row : -1;
}

bool TCustomListView::DropsSelection(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!FMultiSelect || !HandleAllocated()) return false;
    const int pressed = FPressedSelected;
    if (message == WM_LBUTTONUP) FPressedSelected = -1;
    if (message == WM_KEYDOWN) {
        // A move of the focus without Shift or Ctrl selects the row it reaches alone.
        switch (wParam) {
        case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
            break;
        default:
            return false;
        }
        if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0) return false;
    } else if (wParam & (MK_SHIFT | MK_CONTROL)) {
        return false;
    }
    if (Perform(LVM_GETSELECTEDCOUNT, 0, 0) < 2) return false;
    if (message == WM_KEYDOWN) return true;
    const int row = RowAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const bool onRow = row >= 0;
    if (message == WM_LBUTTONUP) return onRow && row == pressed;
    // A press on a selected row may begin a drag of them all: its release decides.
    if (onRow && (Perform(LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED)) {
        FPressedSelected = row;
        return false;
    }
    return true;
}

void TCustomListView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == TMouseButton::mbLeft && !(shift & (ssShift | ssCtrl))) RenameMayCome(x, y);
    TInputControl::MouseUp(button, shift, x, y);
}

void TCustomListView::RenameMayCome(int x, int y)
{
    if (FReadOnly || !FMultiSelect || !HandleAllocated()) return;
    const int row = RowAt(x, y);
    if (row < 0 ||
        !(Perform(LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED))
        return;
    FRenameMayCome = true;
    // The control waits the double-click time from this same release, having
    // set its timer first: this one ends later.
    SetTimer(Handle(), RenameTimer(), GetDoubleClickTime() + 100, nullptr);
    HoldEditsForSelection();
}

void TCustomListView::RenameCannotCome()
{
    if (HandleAllocated()) KillTimer(Handle(), RenameTimer());
    FRenameMayCome = false;
    HoldEditsForSelection();
}

void TCustomListView::HoldEditsForSelection()
{
    // Asked during the control's own notices: the row count is not touched.
    const bool hold = FRenameMayCome && HandleAllocated() && Perform(LVM_GETSELECTEDCOUNT, 0, 0) > 1;
    if (hold == FEditsHeld) return;
    FEditsHeld = hold;
    ApplyEditStyle();
}

void TCustomListView::ApplyEditStyle()
{
    // The control begins no label edit, its own delayed one included, without the style.
    ChangeStyle(LVS_EDITLABELS, FReadOnly || FEditsHeld ? 0 : LVS_EDITLABELS);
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
    ApplyEditStyle();
}

void TCustomListView::SetHideSelection(bool hide)
{
    FHideSelection = hide;
    ChangeStyle(LVS_SHOWSELALWAYS, hide ? 0 : LVS_SHOWSELALWAYS);
}

int TCustomListView::SelCount()
{
    if (!HandleAllocated()) return 0;
    FItems.SyncCount();
    return static_cast<int>(Perform(LVM_GETSELECTEDCOUNT, 0, 0));
}

void TCustomListView::SetAllSelected(bool selected)
{
    if (!HandleAllocated()) return;
    // The control's row count first comes up to the list's.
    FItems.SyncCount();
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED;
    state.state = selected ? LVIS_SELECTED : 0;
    if (Perform(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state)) != FALSE) return;
    for (int i = 0; i < FItems.Count(); ++i) FItems[i]->SetSelected(selected);
}

TListItem* TCustomListView::Selected()
{
    return GetNextSelected(nullptr);
}

TListItem* TCustomListView::GetNextSelected(TListItem* item)
{
    if (!HandleAllocated()) return nullptr;
    FItems.SyncCount();
    const int start = item ? item->Index() : -1;
    if (item && start < 0) return nullptr;
    const int next = static_cast<int>(Perform(LVM_GETNEXTITEM, start, MAKELPARAM(LVNI_SELECTED, 0)));
    return FItems[next];
}

bool TCustomListView::CustomSort(TCompare compare, LPARAM data)
{
    std::vector<TListItem*> sorted = FItems.FList;
    // Sorted apart from the list: a comparison that throws leaves it as it was.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](TListItem* a, TListItem* b) { return compare(a, b, data) < 0; });
    Reorder(std::move(sorted));
    return true;
}

void TCustomListView::Reorder(std::vector<TListItem*> sorted)
{
    if (sorted.size() != FItems.FList.size()) throw std::invalid_argument("a new order of other items");
    if (!HandleAllocated()) {
        FItems.FList = std::move(sorted);
        FItems.Renumber(0);
        return;
    }
    FItems.SyncCount();
    // The control keeps the selection by row: it moves with the items.
    std::vector<TListItem*> selected;
    for (int i = -1; (i = static_cast<int>(Perform(LVM_GETNEXTITEM, i, MAKELPARAM(LVNI_SELECTED, 0)))) >= 0;)
        selected.push_back(FItems[i]);
    TListItem* focused = FItems[static_cast<int>(Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)))];
    FItems.FList = std::move(sorted);
    FItems.Renumber(0);
    struct Quiet {
        bool& Flag;
        ~Quiet() { Flag = false; }
    } quiet{FQuietStates};
    FQuietStates = true;
    const bool all = !selected.empty() && selected.size() == FItems.FList.size();
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = all ? LVIS_SELECTED : 0;
    // Wine's control sets the states of every row one by one (100,000 take
    // 0.05 s): not when no row holds one.
    if (!selected.empty() || focused)
        Perform(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED;
    state.stateMask = LVIS_SELECTED;
    if (!all)
        for (TListItem* item : selected) Perform(LVM_SETITEMSTATE, item->Index(), reinterpret_cast<LPARAM>(&state));
    if (focused) {
        state.state = LVIS_FOCUSED;
        state.stateMask = LVIS_FOCUSED;
        Perform(LVM_SETITEMSTATE, focused->Index(), reinterpret_cast<LPARAM>(&state));
    }
    InvalidateRect(Handle(), nullptr, TRUE);
}

bool TCustomListView::InOrder(TCompare compare, LPARAM data)
{
    const auto& list = FItems.FList;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (compare(list[i - 1], list[i], data) > 0) return false;
    return true;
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
    FItems.SyncCount();
    int index = static_cast<int>(Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED | LVNI_SELECTED, 0)));
    if (index < 0) index = static_cast<int>(Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    if (index < 0) return;
    // This rename replaces any a click may have begun. The control's edit
    // selects its row alone, dropping the others row by row: they are
    // dropped at once first.
    RenameCannotCome();
    if (Perform(LVM_GETSELECTEDCOUNT, 0, 0) > 1) DropSelectionAtOnce();
    // The control edits only with the focus.
    SetFocus(Handle());
    Perform(LVM_EDITLABELA, index, 0);
    key = 0;
}

void TCustomListView::GiveItemData(NMHDR* header)
{
    const bool wide = header->code == LVN_GETDISPINFOW;
    // Both forms share the layout up to the text pointer's type.
    LVITEMA& asked = reinterpret_cast<NMLVDISPINFOA*>(header)->item;
    const TListItem* item = FItems[asked.iItem];
    if (!item) return;
    if (asked.mask & LVIF_TEXT && asked.pszText && asked.cchTextMax > 0) {
        static const std::string none;
        const std::size_t column = static_cast<std::size_t>(asked.iSubItem);
        const std::string& text = column == 0 ? item->FCaption
                                  : column <= item->FSubItems.size() ? item->FSubItems[column - 1]
                                                                     : none;
        if (wide) {
            auto* to = reinterpret_cast<LPWSTR>(asked.pszText);
            const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, to, asked.cchTextMax);
            if (length == 0) to[asked.cchTextMax - 1] = L'\0';
        } else {
            lstrcpynA(asked.pszText, text.c_str(), asked.cchTextMax);
        }
    }
    if (asked.mask & LVIF_IMAGE) asked.iImage = item->FImageIndex;
    if (asked.mask & LVIF_STATE) {
        asked.state = (asked.state & ~LVIS_OVERLAYMASK) | INDEXTOOVERLAYMASK(item->FOverlayIndex);
        asked.stateMask |= LVIS_OVERLAYMASK;
    }
}

int TCustomListView::FindCaption(const std::string& text, UINT flags, int start) const
{
    const auto& list = FItems.FList;
    const int count = static_cast<int>(list.size());
    if (count == 0 || !(flags & (LVFI_STRING | LVFI_PARTIAL))) return -1;
    if (start < 0 || start >= count) start = 0;
    const bool partial = (flags & LVFI_PARTIAL) != 0;
    const int end = (flags & LVFI_WRAP) ? start + count : count;
    for (int i = start; i < end; ++i) {
        const std::string& caption = list[static_cast<std::size_t>(i % count)]->FCaption;
        if (partial && caption.size() < text.size()) continue;
        const int length = partial ? static_cast<int>(text.size()) : -1;
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, caption.c_str(), length, text.c_str(), length) ==
            CSTR_EQUAL)
            return i % count;
    }
    return -1;
}

bool TCustomListView::CNNotify(NMHDR* header, LRESULT& result)
{
    auto* view = reinterpret_cast<NMLISTVIEW*>(header);
    switch (header->code) {
    case LVN_ITEMCHANGED:
        if (FRenameMayCome) HoldEditsForSelection();
        if (!FQuietStates) Change(FItems[view->iItem]);
        return true;
    case LVN_ODSTATECHANGED:
        // A range of rows changed state at once (a Shift+click, say).
        if (FRenameMayCome) HoldEditsForSelection();
        if (!FQuietStates) Change(nullptr);
        return true;
    case LVN_GETDISPINFOA:
    case LVN_GETDISPINFOW:
        GiveItemData(header);
        return true;
    case LVN_ODFINDITEMA:
    case LVN_ODFINDITEMW: {
        auto* find = reinterpret_cast<NMLVFINDITEMA*>(header);
        const bool wide = header->code == LVN_ODFINDITEMW;
        result = find->lvfi.psz ? FindCaption(ViewText(find->lvfi.psz, wide), find->lvfi.flags, find->iStart) : -1;
        return true;
    }
    case LVN_DELETEITEM:
        return true;  // the items' own deletion notices come from TListItems
    case LVN_DELETEALLITEMS:
        result = TRUE;  // no notice for every row: the items have had theirs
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
