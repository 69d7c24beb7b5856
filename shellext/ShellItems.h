// The few item-list operations the shell companions need, kept here so that
// they stand on shell32 and OLE alone. Every list is allocated and freed
// through the shell allocator that the caller took for its call.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/ComPtr.h"

namespace ShellExt {

// Where each call takes the shell allocator from; SHGetMalloc unless a test
// puts an allocator of its own in its place.
using TMallocSource = HRESULT(WINAPI*)(IMalloc** malloc);
extern TMallocSource MallocSource;

// The shell allocator for one call, or empty when it cannot be had.
TComPtr<IMalloc> TakeShellMalloc();

// A one-item list copying the first record (an empty list for an empty one),
// nil for nil or when the allocator refuses.
LPITEMIDLIST CopyFirstItemID(IMalloc* malloc, LPCITEMIDLIST pidl);
// The record after the first, or nil when there is none.
LPITEMIDLIST NextItemIDOrNil(LPCITEMIDLIST pidl);
// The item's name in the form `flags` asks for, in the ANSI code page; false,
// with an empty name, when the folder gives none.
bool GetDisplayName(IMalloc* malloc, IShellFolder* folder, LPCITEMIDLIST item, DWORD flags, std::string& name);

// A list owned through the allocator it came from.
class TMallocPidlDeleter {
public:
    explicit TMallocPidlDeleter(IMalloc* malloc = nullptr) : FMalloc(malloc) {}
    void operator()(ITEMIDLIST* pidl) const
    {
        if (pidl && FMalloc) FMalloc->Free(pidl);
    }

private:
    IMalloc* FMalloc;
};
using TMallocPidl = std::unique_ptr<ITEMIDLIST, TMallocPidlDeleter>;

// The most items one call carries.
constexpr int MaxItems = 1024;

// One-item copies of the first `count` records of a block of items, in an
// array as GetUIObjectOf takes it; all freed when this goes.
class TItemCopies {
public:
    explicit TItemCopies(IMalloc* malloc) : FMalloc(malloc) {}
    ~TItemCopies();
    TItemCopies(const TItemCopies&) = delete;
    TItemCopies& operator=(const TItemCopies&) = delete;

    // False, keeping no copy, when `count` lies outside 1 to MaxItems or the
    // block ends before `count` items (an empty record ends it too: it names
    // the folder itself, not an item of it).
    bool Take(LPCITEMIDLIST pidls, int count);
    UINT Count() const { return static_cast<UINT>(FItems.size()); }
    LPCITEMIDLIST* Items() { return const_cast<LPCITEMIDLIST*>(FItems.data()); }

private:
    void FreeAll();
    IMalloc* FMalloc;
    std::vector<LPITEMIDLIST> FItems;
};

}  // namespace ShellExt
