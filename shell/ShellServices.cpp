/*
 * Wraps single shell calls so that callers get plain values instead of HRESULTs and shell-owned
 * memory. The two name functions ask the folder for a STRRET and unpack whichever of its three
 * forms comes back, one into ANSI text and the other into UTF-16. The session object brackets the
 * use of the shared allocator and desktop folder.
 */
#include "shell/ShellServices.h"

#include <commctrl.h>

#include "shell/Pidl.h"
#include "vcl/ViewSupport.h"

int SortDirections[4] = {0, 0, 0, 0};

bool GetDisplayName(IShellFolder* folder, LPCITEMIDLIST item, DWORD flags, std::string& name)
{
    name.clear();
    STRRET text{};
    if (folder->GetDisplayNameOf(item, flags, &text) != S_OK) return false;
    switch (text.uType) {
    case STRRET_WSTR:
        if (text.pOleStr) {
            name = ViewText(text.pOleStr, true);
            FreePidl(text.pOleStr);
        }
        return true;
    case STRRET_OFFSET:
        // The offset counts bytes from the start of `item`, so the name is read out of the list
        // itself and nothing is freed.
        name = reinterpret_cast<const char*>(item) + text.uOffset;
        return true;
    case STRRET_CSTR:
        name.assign(text.cStr, strnlen(text.cStr, sizeof text.cStr));
        return true;
    default:
        return false;
    }
}

bool GetWideDisplayName(IShellFolder* folder, LPCITEMIDLIST item, DWORD flags, std::wstring& name)
{
    name.clear();
    STRRET text{};
    if (folder->GetDisplayNameOf(item, flags, &text) != S_OK) return false;
    const auto fromAnsi = [&name](const char* ansi, int length) {
        // An explicit length keeps the terminator out of the size; an empty name gives 0 here and
        // leaves `name` empty.
        const int size = MultiByteToWideChar(CP_ACP, 0, ansi, length, nullptr, 0);
        if (size <= 0) return;
        name.resize(static_cast<std::size_t>(size));
        MultiByteToWideChar(CP_ACP, 0, ansi, length, name.data(), size);
    };
    switch (text.uType) {
    case STRRET_WSTR:
        if (text.pOleStr) {
            name = text.pOleStr;
            FreePidl(text.pOleStr);
        }
        return true;
    case STRRET_OFFSET: {
        const char* ansi = reinterpret_cast<const char*>(item) + text.uOffset;
        fromAnsi(ansi, static_cast<int>(strlen(ansi)));
        return true;
    }
    case STRRET_CSTR:
        fromAnsi(text.cStr, static_cast<int>(strnlen(text.cStr, sizeof text.cStr)));
        return true;
    default:
        return false;
    }
}

int GetIconIndex(LPCITEMIDLIST pidl, UINT flags)
{
    SHFILEINFOA info{};
    info.iIcon = I_IMAGENONE;
    if (!SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl), 0, &info, sizeof info, flags | SHGFI_PIDL))
        return I_IMAGENONE;
    return info.iIcon;
}

int CompareItemIDs(IShellFolder* folder, LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    const HRESULT result = folder->CompareIDs(0, a, b);
    if (FAILED(result)) return -1;
    // The order sits in the low 16 bits as a signed number: 0xFFFF must become -1, not 65535.
    return static_cast<short>(HRESULT_CODE(result));
}

std::wstring TakeFirstDroppedPath(HDROP drop)
{
    struct Finish {
        HDROP Drop;
        ~Finish() { DragFinish(Drop); }
    } finish{drop};
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return {};
    // The path at its real length, in UTF-16: names the ANSI code page cannot
    // hold survive, and nothing is cut.
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    // One extra place for the terminator, which the returned count leaves out: 300 characters need
    // 301 places and are trimmed back to 300.
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
    return path;
}

TShellSession::TShellSession()
{
    if (!ShellMalloc && SUCCEEDED(SHGetMalloc(&ShellMalloc)) && !DesktopFolder) SHGetDesktopFolder(&DesktopFolder);
}

TShellSession::~TShellSession()
{
    // Members are destroyed after this body, so FOle still keeps OLE up while these references go.
    ShellMalloc.Reset();
    DesktopFolder.Reset();
}
