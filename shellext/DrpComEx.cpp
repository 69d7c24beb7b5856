#include "shellext/DrpComEx.h"

TContextMenuEx::TContextMenuEx(TComponent* owner) : TComponent(owner) {}
TContextMenuEx::~TContextMenuEx() = default;

void TContextMenuEx::SetCMFileName(const TStringList* names)
{
    if (names) FCMFileName = *names;
}

// The shell's menu is not shown yet: the hand-over point is in place.
void TContextMenuEx::ShowContextMenu(HWND, IShellFolder*, LPCITEMIDLIST, int, POINT) {}

TDropSourceEx::TDropSourceEx(TComponent* owner) : TComponent(owner) {}
TDropSourceEx::~TDropSourceEx() = default;

void TDropSourceEx::SetDSFileName(const TStringList* names)
{
    if (names) FDSFileName = *names;
}

// No drag starts yet: the hand-over point is in place.
void TDropSourceEx::StartShellDrag(HWND, IShellFolder*, LPCITEMIDLIST, int) {}
