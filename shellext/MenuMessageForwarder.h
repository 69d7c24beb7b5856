// While a shell context menu is shown, the messages its owner window gets for
// the menu's own drawing and lazily filled submenus go to the shell's menu
// object (IContextMenu3, else IContextMenu2). Without this, submenus such as
// "Open with" stay empty on Windows.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include "vcl/ComPtr.h"

class TMenuMessageForwarder {
public:
    // Subclasses `owner` when `menu` offers either interface; does nothing otherwise.
    TMenuMessageForwarder(HWND owner, IContextMenu* menu);
    ~TMenuMessageForwarder();
    TMenuMessageForwarder(const TMenuMessageForwarder&) = delete;
    TMenuMessageForwarder& operator=(const TMenuMessageForwarder&) = delete;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR self);
    bool Forward(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    HWND FOwner = nullptr;
    TComPtr<IContextMenu2> FMenu2;
    TComPtr<IContextMenu3> FMenu3;
    bool FSubclassed = false;
};
