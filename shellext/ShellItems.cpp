/*
 * Walks and copies item identifier lists with the shell's allocator. TItemCopies::Take steps
 * through a packed block of items and turns each into a separately allocated, terminated list, the
 * form GetUIObjectOf expects in its array. The allocator that made the copies also frees them, so
 * it must outlive them.
 */
#include "shellext/ShellItems.h"

#include <cstring>

namespace ShellExt {

TMallocSource MallocSource = &SHGetMalloc;

TComPtr<IMalloc> TakeShellMalloc()
{
    TComPtr<IMalloc> malloc;
    if (!MallocSource || FAILED(MallocSource(&malloc))) malloc.Reset();
    return malloc;
}

LPITEMIDLIST CopyFirstItemID(IMalloc* malloc, LPCITEMIDLIST pidl)
{
    if (!pidl || !malloc) return nullptr;
    const UINT size = pidl->mkid.cb;
    // Room for the item and the two-byte zero that ends a list: an item of 20 bytes takes 22.
    auto* copy = static_cast<BYTE*>(malloc->Alloc(size + sizeof(USHORT)));
    if (!copy) return nullptr;
    std::memcpy(copy, pidl, size);
    std::memset(copy + size, 0, sizeof(USHORT));
    return reinterpret_cast<LPITEMIDLIST>(copy);
}

LPITEMIDLIST NextItemIDOrNil(LPCITEMIDLIST pidl)
{
    if (!pidl || pidl->mkid.cb == 0) return nullptr;
    // The lists handed in are read-only here; the type follows the shell's convention.
    auto next = reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(pidl)) + pidl->mkid.cb);
    // Items must follow one another directly, since a zero size at the next position counts as the
    // end.
    return next->mkid.cb == 0 ? nullptr : next;
}

bool GetDisplayName(IMalloc* malloc, IShellFolder* folder, LPCITEMIDLIST item, DWORD flags, std::string& name)
{
    name.clear();
    if (!folder) return false;
    STRRET result{};
    if (folder->GetDisplayNameOf(item, flags, &result) != S_OK) return false;
    switch (result.uType) {
    case STRRET_WSTR: {
        const LPWSTR wide = result.pOleStr;
        if (!wide) return false;
        const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        // The size includes the terminator: "abc" gives 4 and is trimmed to 3 below, while 1 means
        // an empty name.
        if (size > 1) {
            name.resize(static_cast<std::size_t>(size));
            WideCharToMultiByte(CP_ACP, 0, wide, -1, name.data(), size, nullptr, nullptr);
            name.resize(static_cast<std::size_t>(size - 1));
        }
        if (malloc) malloc->Free(wide);
        else CoTaskMemFree(wide);
        return true;
    }
    case STRRET_OFFSET:
        name = reinterpret_cast<const char*>(item) + result.uOffset;
        return true;
    case STRRET_CSTR:
        name.assign(result.cStr, strnlen(result.cStr, sizeof result.cStr));
        return true;
    default:
        return false;
    }
}

TItemCopies::~TItemCopies() { FreeAll(); }

void TItemCopies::FreeAll()
{
    for (LPITEMIDLIST item : FItems) FMalloc->Free(item);
    FItems.clear();
}

bool TItemCopies::Take(LPCITEMIDLIST pidls, int count)
{
    // Earlier copies go first, so a refused call also leaves the object empty.
    FreeAll();
    if (!FMalloc || !pidls || count < 1 || count > MaxItems) return false;
    FItems.reserve(static_cast<std::size_t>(count));
    LPCITEMIDLIST current = pidls;
    for (int i = 0; i < count; ++i) {
        // A block that ends before `count` items fails as a whole; no partial set is kept.
        if (!current || current->mkid.cb == 0) {
            FreeAll();
            return false;
        }
        LPITEMIDLIST copy = CopyFirstItemID(FMalloc, current);
        if (!copy) {
            FreeAll();
            return false;
        }
        FItems.push_back(copy);
        current = NextItemIDOrNil(current);
    }
    return true;
}

}  // namespace ShellExt
