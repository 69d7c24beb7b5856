/*
 * Puts a window subclass on the menu's owner for as long as the forwarder lives. Proc offers each
 * message to Forward, and whatever the shell's menu does not handle continues to DefSubclassProc.
 * The subclass holds the forwarder's address, so the destructor must remove it before the object
 * is gone.
 */
#include "shellext/MenuMessageForwarder.h"

#include <commctrl.h>

#include "vcl/Application.h"

namespace {
// One forwarder per owner window at a time: menus are modal.
constexpr UINT_PTR ForwarderId = 0x4D4E;  // 'MN'
}  // namespace

TMenuMessageForwarder::TMenuMessageForwarder(HWND owner, IContextMenu* menu) : FOwner(owner)
{
    if (!owner || !menu) return;
    menu->QueryInterface(IID_IContextMenu3, reinterpret_cast<void**>(&FMenu3));
    if (!FMenu3) menu->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(&FMenu2));
    if (FMenu3 || FMenu2)
        FSubclassed = SetWindowSubclass(owner, &Proc, ForwarderId, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

TMenuMessageForwarder::~TMenuMessageForwarder()
{
    if (FSubclassed) RemoveWindowSubclass(FOwner, &Proc, ForwarderId);
}

bool TMenuMessageForwarder::Forward(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        // Only the menu's items (wParam 0), never the owner's own controls.
        if (wParam != 0) return false;
        break;
    case WM_INITMENUPOPUP:
    case WM_MENUCHAR:
        break;
    default:
        return false;
    }
    result = 0;
    if (FMenu3) return SUCCEEDED(FMenu3->HandleMenuMsg2(message, wParam, lParam, &result));
    // IContextMenu2 knows nothing of WM_MENUCHAR.
    if (message == WM_MENUCHAR) return false;
    // FMenu2 is set here: the subclass is installed only when one of the two interfaces was found,
    // and FMenu3 was ruled out above.
    return SUCCEEDED(FMenu2->HandleMenuMsg(message, wParam, lParam));
}

LRESULT CALLBACK TMenuMessageForwarder::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR self)
{
    try {
        LRESULT result = 0;
        if (reinterpret_cast<TMenuMessageForwarder*>(self)->Forward(message, wParam, lParam, result))
            return result;
    } catch (...) {
        // No exception may leave a window procedure through the system's code; after the report
        // the message still gets its default handling.
        if (Application) Application->HandleException();
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
