/*
 * Runs top-level windows: sizing, showing, closing, the modal loop and the keyboard routes to
 * menus and buttons. Closing goes through Close(), whether asked for by code or by WM_CLOSE, so
 * OnCloseQuery is heard first. ModalResult links the parts of a modal run: ShowModal pumps
 * messages until Close, a cancel key or other code sets it. Commands without a control behind them
 * are matched to a button or menu item here, and the rest go to TWinControl.
 */
#include "vcl/Forms.h"

#include "vcl/Application.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    SetVisible(false);
}

// Grows the client size by the frame, so BorderStyle and SystemMenu must be set beforehand. If the
// frame takes 8 pixels at the sides and bottom and 31 at the top, 400 by 300 becomes the rectangle
// -8,-31,408,308 and the bounds 416 by 339.
void TForm::SetClientSize(int width, int height)
{
    FClientWidth = width;
    FClientHeight = height;
    TCreateParams params;
    CreateParams(params);
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, params.Style, FALSE, params.ExStyle);
    SetBounds(Left(), Top(), rect.right - rect.left, rect.bottom - rect.top);
}

void TForm::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // Assigned, not added, to drop the WS_CHILD and WS_VISIBLE the base may have set.
    params.Style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (SystemMenu) params.Style |= WS_SYSMENU;
    if (BorderStyle == TFormBorderStyle::bsDialog) {
        params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    } else {
        params.Style |= WS_THICKFRAME | (SystemMenu ? WS_MINIMIZEBOX | WS_MAXIMIZEBOX : 0);
        params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    params.Parent = nullptr;
}

void TForm::Show()
{
    HWND window = Handle();
    if (Position == TPosition::poScreenCenter) {
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // The work area may not start at 0: from 60 to 1920, a form 800 wide goes to 60 + (1860 -
        // 800) / 2 = 590.
        const int left = work.left + ((work.right - work.left) - Width()) / 2;
        const int top = work.top + ((work.bottom - work.top) - Height()) / 2;
        SetBounds(left, top, Width(), Height());
    }
    if (Menu && !GetMenu(window)) SetMenu(window, Menu->Handle());
    switch (FWindowState) {
    case TWindowState::wsMaximized: ShowWindow(window, SW_SHOWMAXIMIZED); break;
    case TWindowState::wsMinimized: ShowWindow(window, SW_SHOWMINIMIZED); break;
    case TWindowState::wsNormal: SetVisible(true); break;
    }
    SetForegroundWindow(window);
    UpdateWindow(window);
}

void TForm::Close()
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) return;
    if (FModal) {
        // Only ends the loop in ShowModal, which then hides the form itself.
        ModalResult = mrCancel;
    } else if (Application && Application->MainForm() == this) {
        Application->Terminate();
    } else if (HandleAllocated()) {
        SetVisible(false);
    }
}

int TForm::ShowModal()
{
    // Read before Show, which makes this form the active window.
    HWND owner = GetActiveWindow();
    if (owner) EnableWindow(owner, FALSE);
    FModal = true;
    ModalResult = mrNone;
    Show();
    while (ModalResult == mrNone && !Application->Terminated()) Application->HandleMessage();
    // The owner is enabled before this hides, so that it gets the activation back.
    if (owner) EnableWindow(owner, TRUE);
    SetVisible(false);
    if (owner) SetActiveWindow(owner);
    FModal = false;
    return ModalResult;
}

void TForm::SetWindowState(TWindowState state)
{
    FWindowState = state;
    // Without a visible window the state is only stored, and Show applies it.
    if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
    switch (state) {
    case TWindowState::wsNormal: ShowWindow(Handle(), SW_RESTORE); break;
    case TWindowState::wsMinimized: ShowWindow(Handle(), SW_MINIMIZE); break;
    case TWindowState::wsMaximized: ShowWindow(Handle(), SW_MAXIMIZE); break;
    }
}

TWindowState TForm::WindowState() const
{
    // Once there is a window it is asked directly, as the user can change its state without
    // SetWindowState.
    if (!HandleAllocated()) return FWindowState;
    HWND window = const_cast<TForm*>(this)->Handle();
    if (IsZoomed(window)) return TWindowState::wsMaximized;
    if (IsIconic(window)) return TWindowState::wsMinimized;
    return TWindowState::wsNormal;
}

bool TForm::IsShortCut(const MSG& message)
{
    if (!Menu || (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)) return false;
    TShortCut key;
    key.Key = static_cast<WORD>(message.wParam);
    // GetKeyState sets the top bit while a key is down, which makes the value negative.
    key.Ctrl = GetKeyState(VK_CONTROL) < 0;
    key.Shift = GetKeyState(VK_SHIFT) < 0;
    key.Alt = GetKeyState(VK_MENU) < 0;
    TMenuItem* item = Menu->Items->FindShortCut(key);
    if (!item) return false;
    item->Click();
    return true;
}

bool TForm::IsTabKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    HWND focus = GetFocus();
    // With the focus in another top-level window, the search starts afresh at this form's first or
    // last tab stop.
    if (focus && GetAncestor(focus, GA_ROOT) != Handle()) focus = nullptr;
    HWND next = GetNextDlgTabItem(Handle(), focus, GetKeyState(VK_SHIFT) < 0);
    if (!next) return false;
    SetFocus(next);
    return true;
}

TButton* TForm::FindButton(bool cancel)
{
    // Looks through owned components rather than child windows, so a button inside a panel is
    // found if the form owns it. The first match wins.
    for (TComponent* component : Components()) {
        auto* button = dynamic_cast<TButton*>(component);
        if (button && button->Visible() && button->Enabled() && (cancel ? button->Cancel : button->Default))
            return button;
    }
    return nullptr;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // IDOK and IDCANCEL come from the dialog keys, with no control behind them.
        if (lParam == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            if (TButton* button = FindButton(LOWORD(wParam) == IDCANCEL)) button->Press();
            else if (LOWORD(wParam) == IDCANCEL && FModal) ModalResult = mrCancel;
            return 0;
        }
        // A menu choice has both lParam and the high word of wParam at zero.
        if (lParam == 0 && HIWORD(wParam) == 0 && Menu) {
            if (TMenuItem* item = Menu->Items->FindCommand(LOWORD(wParam))) {
                item->Click();
                return 0;
            }
        }
        break;
    case WM_ERASEBKGND: {
        RECT rect;
        GetClientRect(Handle(), &rect);
        FillRect(reinterpret_cast<HDC>(wParam), &rect, CtlColor(reinterpret_cast<HDC>(wParam)));
        return 1;
    }
    case WM_CLOSE:
        // The default handling would destroy the window, even if OnCloseQuery refused.
        Close();
        return 0;
    default:
        break;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}
