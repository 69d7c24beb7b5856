/*
 * Measures, copies, joins and splits item lists by walking their size-prefixed records until a
 * zero size. New lists get their memory through AllocPidl and go back through FreePidl, both of
 * which rely on the ShellMalloc that a static object fills at start-up. CopyParentPidl and
 * CopyLastItemID are built from the smaller operations, so the byte arithmetic stays in a few
 * places.
 */
#include "shell/Pidl.h"

#include <cstring>

TComPtr<IShellFolder> DesktopFolder;
TComPtr<IMalloc> ShellMalloc;

namespace {

// Takes the shell objects before any component exists and gives them back
// after the last one is gone: ShellMalloc first, then the desktop.
struct ShellObjects {
    ShellObjects()
    {
        if (SUCCEEDED(SHGetMalloc(&ShellMalloc))) SHGetDesktopFolder(&DesktopFolder);
    }
    ~ShellObjects()
    {
        ShellMalloc.Reset();
        DesktopFolder.Reset();
    }
};
// Must stay defined below the two pointers: statics of one source file are constructed in order
// and destroyed in reverse, so both exist whenever this object touches them.
const ShellObjects TheShellObjects;

USHORT RecordSize(LPCITEMIDLIST pidl)
{
    return pidl->mkid.cb;
}

}  // namespace

LPITEMIDLIST NextItemID(LPCITEMIDLIST pidl)
{
    auto* bytes = reinterpret_cast<const BYTE*>(pidl);
    return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(bytes + RecordSize(pidl)));
}

UINT GetPidlSize(LPCITEMIDLIST pidl)
{
    if (!pidl) return 0;
    // Starts at 2 for the terminator; each record's size counts its own size field, so records of
    // 20 and 30 bytes give 52.
    UINT size = 2;
    for (; RecordSize(pidl) != 0; pidl = NextItemID(pidl)) size += RecordSize(pidl);
    return size;
}

LPITEMIDLIST AllocPidl(UINT size)
{
    if (!ShellMalloc) return nullptr;
    void* block = ShellMalloc->Alloc(size);
    if (block) std::memset(block, 0, size);
    return static_cast<LPITEMIDLIST>(block);
}

LPITEMIDLIST CopyFirstItemID(LPCITEMIDLIST pidl)
{
    if (!pidl) return nullptr;
    const UINT size = RecordSize(pidl);
    // The two extra bytes stay zero from AllocPidl and end the list.
    LPITEMIDLIST copy = AllocPidl(size + 2);
    if (copy) std::memcpy(copy, pidl, size);
    return copy;
}

LPITEMIDLIST ConcatPidls(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    // A list that is not nil measures at least 2, so dropping its terminator cannot wrap below
    // zero.
    const UINT firstSize = first ? GetPidlSize(first) - 2 : 0;
    const UINT secondSize = GetPidlSize(second);
    LPITEMIDLIST result = AllocPidl(firstSize + secondSize + 2);
    if (!result) return nullptr;
    auto* bytes = reinterpret_cast<BYTE*>(result);
    if (first) std::memcpy(bytes, first, firstSize);
    if (second) std::memcpy(bytes + firstSize, second, secondSize);
    // A nil second brings no terminator, so this pair ends the list; otherwise it follows the one
    // copied with second.
    bytes[firstSize + secondSize] = 0;
    bytes[firstSize + secondSize + 1] = 0;
    return result;
}

LPITEMIDLIST ConcatPidlsAndFree(LPITEMIDLIST first, LPITEMIDLIST second)
{
    LPITEMIDLIST result = ConcatPidls(first, second);
    FreePidl(first);
    FreePidl(second);
    return result;
}

LPITEMIDLIST NextItemIDOrNil(LPCITEMIDLIST pidl)
{
    if (RecordSize(pidl) == 0) return nullptr;
    LPITEMIDLIST next = NextItemID(pidl);
    return RecordSize(next) == 0 ? nullptr : next;
}

LPITEMIDLIST CopyParentPidl(LPCITEMIDLIST pidl)
{
    if (!pidl) return nullptr;
    LPITEMIDLIST result = nullptr;
    LPCITEMIDLIST record = pidl;
    while (LPITEMIDLIST next = NextItemIDOrNil(record)) {
        // Without memory for one step there is no list: going on would
        // leave a record out.
        LPITEMIDLIST item = CopyFirstItemID(record);
        if (!item) {
            FreePidl(result);
            return nullptr;
        }
        // Frees the shorter list and the item even on failure. For records A, B, C the result
        // grows to A, then A B, and the loop stops at C.
        result = ConcatPidlsAndFree(result, item);
        if (!result) return nullptr;
        record = next;
    }
    return result;
}

LPITEMIDLIST CopyLastItemID(LPCITEMIDLIST pidl)
{
    if (!pidl) return nullptr;
    LPCITEMIDLIST last = pidl;
    while (LPITEMIDLIST next = NextItemIDOrNil(last)) last = next;
    // The last record is already followed by the terminator, so copying from there yields a
    // complete one-item list.
    return ConcatPidls(nullptr, last);
}

void FreePidl(void* pidl)
{
    if (!pidl) return;
    // Without the shell's allocator the block still came from the task allocator.
    if (ShellMalloc) ShellMalloc->Free(pidl);
    else CoTaskMemFree(pidl);
}
