// Item identifier lists: the shell's byte format for naming items (records of
// a 16-bit size and opaque data, ended by a zero size), the two process-wide
// shell objects, and the operations that measure, copy, join, split and free
// lists. Every list these operations return is a new block from ShellMalloc
// that the caller owns; none of them keeps or frees a list it was given,
// except ConcatPidlsAndFree.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <memory>

#include "vcl/ComPtr.h"

// The desktop folder, root of the namespace: every full list resolves against
// it. Taken at start-up (only when ShellMalloc was had) and released at exit.
extern TComPtr<IShellFolder> DesktopFolder;
// The shell's task allocator, the only source and sink of list memory here.
extern TComPtr<IMalloc> ShellMalloc;

// The address just behind one record; no checks.
LPITEMIDLIST NextItemID(LPCITEMIDLIST pidl);
// Byte size of the list with its terminator; 0 for nil.
UINT GetPidlSize(LPCITEMIDLIST pidl);
// A zero-filled block from ShellMalloc, or nil when it refuses.
LPITEMIDLIST AllocPidl(UINT size);
// A one-item list copying the first record; an empty list for an empty one.
LPITEMIDLIST CopyFirstItemID(LPCITEMIDLIST pidl);
// The records of the first, then of the second, then the terminator; nil
// arguments count as no records. Nil only when the allocation fails.
LPITEMIDLIST ConcatPidls(LPCITEMIDLIST first, LPCITEMIDLIST second);
// ConcatPidls, then frees both arguments, whether or not it succeeded.
LPITEMIDLIST ConcatPidlsAndFree(LPITEMIDLIST first, LPITEMIDLIST second);
// The record after the first, or nil when there is none.
LPITEMIDLIST NextItemIDOrNil(LPCITEMIDLIST pidl);
// Every record but the last; nil for nil, the empty list and one record.
LPITEMIDLIST CopyParentPidl(LPCITEMIDLIST pidl);
// A one-item list copying the last record; an empty list for an empty one.
LPITEMIDLIST CopyLastItemID(LPCITEMIDLIST pidl);
// Gives a block back to ShellMalloc; nil does nothing.
void FreePidl(void* pidl);

// Whether the list holds no record.
inline bool IsEmptyPidl(LPCITEMIDLIST pidl) { return pidl && pidl->mkid.cb == 0; }

// The one owning type for lists: frees through FreePidl.
struct TPidlDeleter {
    void operator()(ITEMIDLIST* pidl) const { FreePidl(pidl); }
};
using TPidl = std::unique_ptr<ITEMIDLIST, TPidlDeleter>;

// Fills a TPidl from a call's list out-parameter: `Call(&PidlOut(owner));`.
// The owner holds the list only once the statement has ended: test it in the next.
class PidlOut {
public:
    explicit PidlOut(TPidl& owner) : FOwner(owner) {}
    ~PidlOut() { FOwner.reset(FPidl); }
    PidlOut(const PidlOut&) = delete;
    PidlOut& operator=(const PidlOut&) = delete;
    LPITEMIDLIST* operator&() { return &FPidl; }

private:
    TPidl& FOwner;
    LPITEMIDLIST FPidl = nullptr;
};
