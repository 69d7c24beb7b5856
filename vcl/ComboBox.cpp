/*
 * Drives a system combo box by messages, with no second copy of the items: texts and object
 * pointers are read from and written to the control itself. Style, item height and drop-down count
 * are members that shape the window when it is made. Notifications come back through CNCommand,
 * which resizes the list as it opens and passes selections on to Click and Change.
 */
#include "vcl/ComboBox.h"

#include <algorithm>
#include <vector>

int TComboItems::Count() const
{
    return static_cast<int>(FCombo->Perform(CB_GETCOUNT, 0, 0));
}

int TComboItems::InsertObject(int index, const std::string& text, void* object)
{
    // An index of -1 makes CB_INSERTSTRING append. The message never sorts, so the returned
    // position is where the text was put.
    const auto position = static_cast<int>(
        FCombo->Perform(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
    // Both failure codes, CB_ERR (-1) and CB_ERRSPACE (-2), are negative and come out as -1.
    if (position < 0) return -1;
    FCombo->Perform(CB_SETITEMDATA, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(object));
    return position;
}

void TComboItems::Delete(int index)
{
    FCombo->Perform(CB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void TComboItems::Clear()
{
    FCombo->Perform(CB_RESETCONTENT, 0, 0);
    FCombo->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
}

std::string TComboItems::Strings(int index) const
{
    const LRESULT length = FCombo->Perform(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, hence the extra
    // byte.
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    FCombo->Perform(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

void* TComboItems::Objects(int index) const
{
    const LRESULT data = FCombo->Perform(CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // CB_ERR is -1, so a failed lookup gives null instead of a pointer with all bits set.
    return data == CB_ERR ? nullptr : reinterpret_cast<void*>(data);
}

void TComboItems::SetObject(int index, void* object)
{
    FCombo->Perform(CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
}

TCustomComboBox::TCustomComboBox(TComponent* owner) : TInputControl(owner)
{
    Color = clWindow;
    SetBounds(0, 0, 145, 24);
}

int TCustomComboBox::ItemIndex()
{
    return static_cast<int>(Perform(CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(int index)
{
    // An index of -1 clears the selection. CB_SETCURSEL sends no CBN_SELCHANGE, so CNCommand is
    // not reached from here.
    Perform(CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool TCustomComboBox::OwnerDrawn() const
{
    return FStyle == TComboBoxStyle::csOwnerDrawFixed || FStyle == TComboBoxStyle::csOwnerDrawVariable;
}

void TCustomComboBox::SetItemHeight(int height)
{
    FItemHeight = height;
    // Otherwise the height is only stored. In the messages below, -1 addresses the selection
    // field, and 0 stands for all the items of a fixed-height list.
    if (HandleAllocated() && OwnerDrawn()) {
        Perform(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
        Perform(CB_SETITEMHEIGHT, 0, height);
    }
}

bool TCustomComboBox::DroppedDown()
{
    return Perform(CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

void TCustomComboBox::SetDroppedDown(bool dropped)
{
    // Sent through the queue's path, not straight to the class: the control
    // may notify its parent, and the layer wants to hear it.
    SendMessageA(Handle(), CB_SHOWDROPDOWN, dropped, 0);
}

// Both owner-drawn styles are built on CBS_DROPDOWNLIST, so they have no edit field. The height is
// raised to hold the field, the list and 8 pixels more: with the default item height of 16 and 8
// rows, 16 * (8 + 1) + 8 = 152.
void TCustomComboBox::CreateParams(TCreateParams& params)
{
    TInputControl::CreateParams(params);
    params.ClassName = "COMBOBOX";
    params.Style |= WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL;
    switch (FStyle) {
    case TComboBoxStyle::csDropDown: params.Style |= CBS_DROPDOWN; break;
    case TComboBoxStyle::csSimple: params.Style |= CBS_SIMPLE; break;
    case TComboBoxStyle::csDropDownList: params.Style |= CBS_DROPDOWNLIST; break;
    case TComboBoxStyle::csOwnerDrawFixed: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case TComboBoxStyle::csOwnerDrawVariable: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
    }
    // The window's height is that of the field and the dropped-down list together.
    params.Height = std::max(params.Height, FItemHeight * (FDropDownCount + 1) + 8);
}

// Asked inside CreateWindowEx, for the selection field and for the items.
bool TCustomComboBox::CNMeasureItem(MEASUREITEMSTRUCT& item)
{
    if (!OwnerDrawn()) return false;
    // A height set before the window existed reaches the control here.
    item.itemHeight = static_cast<UINT>(FItemHeight);
    return true;
}

LRESULT TCustomComboBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dropped-down list asks the combo box for its colours: the box's own.
    if (message == WM_CTLCOLORLISTBOX)
        if (HBRUSH brush = CtlColor(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
    return TInputControl::WndProc(message, wParam, lParam);
}

// Runs on CBN_DROPDOWN, which arrives before the list is shown. An empty list still gets one row.
// With a field 24 pixels high and items of 16, three items give 24 + 3 * 16 + 2 = 74, and twenty
// items with DropDownCount 8 give 24 + 8 * 16 + 2 = 154.
void TCustomComboBox::AdjustDropDown()
{
    // Room for DropDownCount items (fewer when there are fewer), so that the
    // list does not keep the height the window was made with.
    const int shown = std::max(1, std::min(Items().Count(), FDropDownCount));
    RECT field{};
    GetWindowRect(Handle(), &field);
    const int itemHeight = static_cast<int>(Perform(CB_GETITEMHEIGHT, 0, 0));
    SetWindowPos(Handle(), nullptr, 0, 0, field.right - field.left, field.bottom - field.top + shown * itemHeight + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

bool TCustomComboBox::CNCommand(WORD code)
{
    switch (code) {
    case CBN_SELCHANGE:
        Click();
        Change();
        return true;
    case CBN_DROPDOWN:
        // The list is sized before DropDown runs the OnDropDown handler.
        AdjustDropDown();
        DropDown();
        return true;
    case CBN_DBLCLK: DblClick(); return true;
    default: return false;
    }
}

void TCustomComboBox::Change()
{
    if (OnChange) OnChange(this);
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown) OnDropDown(this);
}
