/*
 * Keeps the buttons as objects apart from the window, so they can be added before it exists:
 * AddButton numbers and stores them, and CreateWnd puts the stored buttons, pictures and sizes
 * into each new window. Commands and notifications come back with such a number, which FindButton
 * turns into its object again. While there is a window, the control holds the pressed state that
 * Down reports; without one, FDown stands in for it.
 */
#include "vcl/ToolBar.h"

#include <algorithm>

#include "vcl/Menus.h"

void TToolButton::SetDown(bool down)
{
    // Kept even with no window yet: InsertButtonWindow reads it when the button enters one.
    FDown = down;
    if (FToolBar && FToolBar->HandleAllocated())
        SendMessageA(FToolBar->Handle(), TB_CHECKBUTTON, FCommand, MAKELPARAM(down ? TRUE : FALSE, 0));
}

bool TToolButton::Down() const
{
    if (FToolBar && FToolBar->HandleAllocated())
        return SendMessageA(const_cast<TToolBar*>(FToolBar)->Handle(), TB_ISBUTTONCHECKED, FCommand, 0) != 0;
    return FDown;
}

TToolBar::~TToolBar()
{
    if (FImages) ImageList_Destroy(FImages);
}

void TToolBar::SetImages(HIMAGELIST images)
{
    if (FImages) ImageList_Destroy(FImages);
    FImages = images;
    if (HandleAllocated()) SendMessageA(Handle(), TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
}

void TToolBar::SetButtonSize(int width, int height)
{
    FButtonWidth = width;
    FButtonHeight = height;
    if (HandleAllocated()) SendMessageA(Handle(), TB_SETBUTTONSIZE, 0, MAKELPARAM(width, height));
}

void TToolBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = TOOLBARCLASSNAMEA;
    // CCS_NORESIZE and CCS_NOPARENTALIGN keep the control from sizing and placing itself along the
    // parent's edge.
    params.Style |= TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;
}

void TToolBar::CreateWnd()
{
    TWinControl::CreateWnd();
    HWND window = Handle();
    // The control must know the structure's size before the first button goes in.
    SendMessageA(window, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(window, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    if (FImages) SendMessageA(window, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages));
    SendMessageA(window, TB_SETINDENT, Indent, 0);
    for (TToolButton* button : FButtons) InsertButtonWindow(button);
    SendMessageA(window, TB_SETBUTTONSIZE, 0, MAKELPARAM(FButtonWidth, FButtonHeight));
}

void TToolBar::AddButton(TToolButton* button)
{
    button->FToolBar = this;
    // The first button gets 100, the next 101; a removed button's number is not given out again.
    button->FCommand = FNextCommand++;
    FButtons.push_back(button);
    button->FreeNotification(this);
    if (HandleAllocated()) InsertButtonWindow(button);
}

void TToolBar::InsertButtonWindow(TToolButton* button)
{
    TBBUTTON info{};
    // For a separator this field is its width in pixels, not a picture.
    info.iBitmap = button->Style == TToolButtonStyle::tbsSeparator ? 6 : button->ImageIndex;
    info.idCommand = button->FCommand;
    info.fsState = TBSTATE_ENABLED | (button->FDown ? TBSTATE_CHECKED : 0);
    switch (button->Style) {
    case TToolButtonStyle::tbsButton: info.fsStyle = BTNS_BUTTON; break;
    case TToolButtonStyle::tbsCheck: info.fsStyle = BTNS_CHECK | (button->Grouped ? BTNS_GROUP : 0); break;
    case TToolButtonStyle::tbsDropDown: info.fsStyle = BTNS_DROPDOWN; break;
    case TToolButtonStyle::tbsSeparator: info.fsStyle = BTNS_SEP; break;
    }
    info.iString = button->Hint.empty() ? -1 : reinterpret_cast<INT_PTR>(button->Hint.c_str());
    SendMessageA(Handle(), TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&info));
}

TToolButton* TToolBar::FindButton(int command) const
{
    for (TToolButton* button : FButtons)
        if (button->FCommand == command) return button;
    return nullptr;
}

bool TToolBar::CNCommandId(WORD, WORD id)
{
    TToolButton* button = FindButton(id);
    if (!button) return false;
    // The control has already toggled a check button here, so the new state is stored before
    // OnClick runs.
    button->FDown = SendMessageA(Handle(), TB_ISBUTTONCHECKED, id, 0) != 0;
    if (button->OnClick) button->OnClick(this);
    return true;
}

void TToolBar::ShowDropdown(TToolButton* button)
{
    if (!button || !button->DropdownMenu) return;
    RECT rect{};
    SendMessageA(Handle(), TB_GETRECT, button->FCommand, reinterpret_cast<LPARAM>(&rect));
    // A RECT passes as two points. With the client origin at (200, 100) on screen, a button at
    // (10, 2)-(33, 24) has its menu open at (210, 124).
    MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    button->DropdownMenu->Popup(Handle(), rect.left, rect.bottom);
}

bool TToolBar::CNNotify(NMHDR* header, LRESULT& result)
{
    if (header->code == TBN_DROPDOWN) {
        ShowDropdown(FindButton(reinterpret_cast<NMTOOLBARA*>(header)->iItem));
        result = TBDDRET_DEFAULT;
        return true;
    }
    if (header->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        if (TToolButton* button = FindButton(static_cast<int>(header->idFrom))) {
            // The tooltip gets a pointer into Hint, not a copy, so the string must outlive its
            // use.
            info->lpszText = const_cast<char*>(button->Hint.c_str());
            return true;
        }
    }
    return false;
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove)
        FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), component), FButtons.end());
}
