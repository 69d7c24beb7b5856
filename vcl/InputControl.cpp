/*
 * Turns the window messages of a control into key and mouse events. A key press goes to its
 * handler before the inherited WndProc, which lets the handler change or cancel it; a mouse button
 * goes to the inherited WndProc first. Perform works the other way, sending messages to the
 * control without passing through WndProc. The repaint lock is built on it and counts its nesting.
 */
#include "vcl/InputControl.h"

#include <windowsx.h>

namespace {

TShiftState KeyShiftState()
{
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
    return shift;
}

// The message's key flags have no bit for Alt, so it is asked for separately. A release no longer
// counts its own button: letting go of the left one with Shift held gives ssShift alone.
TShiftState MouseShiftState(WPARAM keys)
{
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    return shift;
}

// Double-click messages match no case and so raise no MouseDown. On false, both outputs stay as
// they were.
bool MouseButtonOf(UINT message, TMouseButton& button, bool& down)
{
    switch (message) {
    case WM_LBUTTONDOWN: button = TMouseButton::mbLeft; down = true; return true;
    case WM_RBUTTONDOWN: button = TMouseButton::mbRight; down = true; return true;
    case WM_MBUTTONDOWN: button = TMouseButton::mbMiddle; down = true; return true;
    case WM_LBUTTONUP: button = TMouseButton::mbLeft; down = false; return true;
    case WM_RBUTTONUP: button = TMouseButton::mbRight; down = false; return true;
    case WM_MBUTTONUP: button = TMouseButton::mbMiddle; down = false; return true;
    default: return false;
    }
}

}  // namespace

LRESULT TInputControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Keys pressed with Alt held arrive as system keys.
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        // The handler gets a copy it may replace: the inherited handling then sees the new key.
        WORD key = static_cast<WORD>(wParam);
        KeyDown(key, KeyShiftState());
        if (key == 0) return 0;
        return TWinControl::WndProc(message, key, lParam);
    }
    if (message == WM_KEYUP && wParam == VK_APPS) {
        // The menu key asks for the context menu as Shift+F10 does (Wine's
        // default handling knows only the latter). The release goes no
        // further, so that no system makes a second request of it.
        SendMessageA(Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), static_cast<LPARAM>(-1));
        return 0;
    }
    TMouseButton button{};
    bool down = false;
    if (MouseButtonOf(message, button, down)) {
        const LRESULT result = TWinControl::WndProc(message, wParam, lParam);
        // Read as signed: a captured mouse left of the window gives -5, not 65531.
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (down) MouseDown(button, MouseShiftState(wParam), x, y);
        else MouseUp(button, MouseShiftState(wParam), x, y);
        return result;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TInputControl::KeyDown(WORD& key, TShiftState shift)
{
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TInputControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TInputControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// The message position is in screen coordinates, while MouseUp takes client ones.
void TInputControl::RightButtonReleased()
{
    const DWORD at = GetMessagePos();
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    ScreenToClient(Handle(), &point);
    MouseUp(TMouseButton::mbRight, KeyShiftState(), point.x, point.y);
}

void TInputControl::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

LRESULT TInputControl::Perform(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = Handle();
    // Read from the class, not the window, which skips any subclassing. The value may be a handle
    // instead of an address, hence CallWindowProcA.
    if (!FClassProc) FClassProc = reinterpret_cast<WNDPROC>(GetClassLongPtrA(window, GCLP_WNDPROC));
    return CallWindowProcA(FClassProc, window, message, wParam, lParam);
}

void TInputControl::LockRepaint()
{
    if (FRepaintLocks++ == 0) Perform(WM_SETREDRAW, FALSE, 0);
}

// Locks nest: after two, the first unlock only counts down from 2 to 1. An unlock without a lock
// does nothing.
void TInputControl::UnlockRepaint()
{
    // A window destroyed meanwhile is not made again here: a new one paints.
    if (FRepaintLocks == 0 || --FRepaintLocks > 0 || !HandleAllocated()) return;
    Perform(WM_SETREDRAW, TRUE, 0);
    // Turning redraw on paints nothing by itself.
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TInputControl::ChangeStyle(DWORD mask, DWORD bits)
{
    if (!HandleAllocated()) return;
    LONG_PTR style = GetWindowLongPtrA(Handle(), GWL_STYLE);
    // Clearing first matters for multi-bit fields: going from LVS_LIST (3) to LVS_REPORT (1), a
    // plain OR would stay at 3.
    style = (style & ~static_cast<LONG_PTR>(mask)) | static_cast<LONG_PTR>(bits);
    SetWindowLongPtrA(Handle(), GWL_STYLE, style);
}
