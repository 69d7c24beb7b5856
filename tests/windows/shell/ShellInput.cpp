/*
 * Posts mouse and key messages to a window's queue, builds the memory block of a file drop, and
 * records what a view passes to a context menu or drag source. The posting functions return before
 * anything is handled, so a test calls Pump afterwards to have the messages dispatched. The
 * cursor, by contrast, moves at once, so of several clicks queued before one Pump, the last
 * decides where it stands.
 */
#include "ShellInput.h"

#include <cstring>

#include "shell/Pidl.h"
#include "shell/ShellServices.h"

namespace {

LPARAM PointParam(POINT point)
{
    // Each coordinate keeps 16 bits, x in the low word: (30, 20) becomes 0x0014001E.
    return MAKELPARAM(point.x, point.y);
}

void MoveCursorTo(HWND window, POINT point)
{
    // `point` is a copy, so callers still hold client coordinates for their messages.
    ClientToScreen(window, &point);
    SetCursorPos(point.x, point.y);
}

// Every record of the block, each as its full parsing name in `folder`.
THandOver Record(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidls, int count, POINT point)
{
    THandOver call;
    call.Window = handle;
    call.Count = count;
    call.Point = point;
    for (LPCITEMIDLIST record = pidls; record && record->mkid.cb; record = NextItemID(record)) {
        // The copy holds one record, since `record` itself runs on into the rest of the block.
        TPidl item(CopyFirstItemID(record));
        std::string path;
        GetDisplayName(folder, item.get(), SHGDN_FORPARSING, path);
        call.Paths.push_back(path);
    }
    return call;
}

}  // namespace

void Pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // With 0 the queue is emptied once and the loop ends, as no unsigned difference is below
        // 0.
        if (milliseconds) Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

void PostKey(HWND window, WORD key)
{
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // The top two bits mark a key that was down and is now released.
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

void PostText(HWND window, const std::string& text)
{
    // Without the cast, a signed char above 127 would be sign-extended into a wrong character
    // code.
    for (char c : text) PostMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void PostLeftClick(HWND window, POINT point, WPARAM keys)
{
    MoveCursorTo(window, point);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | keys, PointParam(point));
    PostMessageA(window, WM_LBUTTONUP, keys, PointParam(point));
}

void PostDoubleClick(HWND window, POINT point)
{
    PostLeftClick(window, point);
    // Posted clicks are not paired by the system, so the double-click message is posted
    // explicitly.
    PostMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(point));
    PostMessageA(window, WM_LBUTTONUP, 0, PointParam(point));
}

void PostRightClick(HWND window, POINT point)
{
    MoveCursorTo(window, point);
    PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, PointParam(point));
    PostMessageA(window, WM_RBUTTONUP, 0, PointParam(point));
}

namespace {

void PostButtonDrag(HWND window, POINT from, POINT to, UINT down, UINT up, WPARAM held)
{
    MoveCursorTo(window, from);
    PostMessageA(window, down, held, PointParam(from));
    // From (10, 10) to (50, 30) the first move goes to (30, 20).
    const POINT half{(from.x + to.x) / 2, (from.y + to.y) / 2};
    PostMessageA(window, WM_MOUSEMOVE, held, PointParam(half));
    PostMessageA(window, WM_MOUSEMOVE, held, PointParam(to));
    PostMessageA(window, up, 0, PointParam(to));
}

}  // namespace

void PostDrag(HWND window, POINT from, POINT to)
{
    PostButtonDrag(window, from, to, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
}

void PostRightDrag(HWND window, POINT from, POINT to)
{
    PostButtonDrag(window, from, to, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON);
}

namespace {

template <typename TChar>
HDROP DropOf(const std::vector<std::basic_string<TChar>>& paths, BOOL wide)
{
    std::basic_string<TChar> names;
    for (const auto& path : paths) names += path + TChar(0);
    // An empty name ends the list: two four-character paths take 5 + 5 + 1 = 11 characters, 22
    // bytes when wide.
    names += TChar(0);
    const std::size_t bytes = names.size() * sizeof(TChar);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = wide;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), bytes);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

}  // namespace

HDROP MakeDrop(const std::vector<std::string>& paths)
{
    return DropOf(paths, FALSE);
}

HDROP MakeWideDrop(const std::vector<std::wstring>& paths)
{
    return DropOf(paths, TRUE);
}

// The inherited method is not called, so no menu opens to hold up the test.
void TMenuStandIn::ShowContextMenu(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidls, int count, POINT point)
{
    Calls.push_back(Record(handle, folder, pidls, count, point));
}

void TDragStandIn::StartShellDrag(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidls, int count)
{
    Calls.push_back(Record(handle, folder, pidls, count, POINT{}));
}
