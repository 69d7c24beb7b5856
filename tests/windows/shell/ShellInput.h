// Real input for the shell components' tests: mouse and key messages posted
// to a control's queue (the cursor moved to the point first, since the
// controls read it for their right-click notification), files dropped as
// another program drops them, and stand-ins for the context menu and the
// drag source that record what the views hand them.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "shellext/DrpComEx.h"

// Processes pending messages; with `milliseconds`, keeps doing so that long.
void Pump(DWORD milliseconds = 0);

void PostKey(HWND window, WORD key);
// Each byte as a WM_CHAR (ASCII text).
void PostText(HWND window, const std::string& text);
void PostLeftClick(HWND window, POINT point, WPARAM keys = 0);
void PostDoubleClick(HWND window, POINT point);
void PostRightClick(HWND window, POINT point);
// Presses the left button at `from`, moves to `to` with it held, releases it.
void PostDrag(HWND window, POINT from, POINT to);
// The same with the right button.
void PostRightDrag(HWND window, POINT from, POINT to);

// A drop of those paths (ANSI), as another program hands it over; the
// receiver frees it.
HDROP MakeDrop(const std::vector<std::string>& paths);
// The same with UTF-16 paths, as a program of wide texts hands them over.
HDROP MakeWideDrop(const std::vector<std::wstring>& paths);

// What a view handed over: the items' full parsing names (the folder joined
// to each item, in block order), the count, the window and the point.
struct THandOver {
    HWND Window = nullptr;
    std::vector<std::string> Paths;
    int Count = 0;
    POINT Point{};
};

class TMenuStandIn : public TContextMenuEx {
public:
    using TContextMenuEx::TContextMenuEx;
    std::vector<THandOver> Calls;
    void ShowContextMenu(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidls, int count, POINT point) override;
};

class TDragStandIn : public TDropSourceEx {
public:
    using TDropSourceEx::TDropSourceEx;
    std::vector<THandOver> Calls;
    void StartShellDrag(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidls, int count) override;
};
