#include "vcl/Forms.h"

#include "vcl/StdCtrls.h"

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    SetVisible(false);
}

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
        const int left = work.left + ((work.right - work.left) - Width()) / 2;
        const int top = work.top + ((work.bottom - work.top) - Height()) / 2;
        SetBounds(left, top, Width(), Height());
    }
    SetVisible(true);
    SetForegroundWindow(window);
    UpdateWindow(window);
}

void TForm::Close()
{
    if (HandleAllocated()) SetVisible(false);
}

TButton* TForm::FindButton(bool cancel)
{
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
            return 0;
        }
        break;
    case WM_ERASEBKGND: {
        RECT rect;
        GetClientRect(Handle(), &rect);
        FillRect(reinterpret_cast<HDC>(wParam), &rect, CtlColor(reinterpret_cast<HDC>(wParam)));
        return 1;
    }
    case WM_CLOSE:
        Close();
        return 0;
    default:
        break;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}
