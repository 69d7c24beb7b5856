/*
 * Tracks shell memory blocks in two sets while forwarding to the task allocator. Alloc, Realloc
 * and Track enter blocks as live; Free moves a live one to the given-back set without releasing
 * its memory. The destructor uninstalls the object, then frees what was given back.
 */
#include "tests/windows/CountingMalloc.h"

#include <gtest/gtest.h>

TCountingMalloc* TCountingMalloc::Current = nullptr;

TCountingMalloc::TCountingMalloc()
{
    CoGetMalloc(1, &FReal);
    Current = this;
    // Comes last because calls can arrive from here on and need FReal.
    InstallTestMalloc(this);
}

TCountingMalloc::~TCountingMalloc()
{
    InstallTestMalloc(nullptr);
    Current = nullptr;
    for (void* block : FGivenBack) FReal->Free(block);
}

void TCountingMalloc::Track(void* block)
{
    FLive.insert(block);
}

HRESULT TCountingMalloc::QueryInterface(REFIID iid, void** object)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMalloc)) {
        *object = static_cast<IMalloc*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

void* TCountingMalloc::Alloc(SIZE_T size)
{
    ++FAllocations;
    // The count is already raised, so numbering starts at 1: RefuseAfter 3 refuses the third call
    // and later ones, RefuseOnly 3 just the third.
    if (RefuseAfter && FAllocations >= RefuseAfter) return nullptr;
    if (RefuseOnly && FAllocations == RefuseOnly) return nullptr;
    void* block = FReal->Alloc(size);
    if (block) FLive.insert(block);
    return block;
}

// Resizing neither raises FAllocations nor obeys the refusal settings.
void* TCountingMalloc::Realloc(void* block, SIZE_T size)
{
    if (FGivenBack.count(block)) {
        ADD_FAILURE() << "a block was used after it was given back";
        return nullptr;
    }
    FLive.erase(block);
    void* moved = FReal->Realloc(block, size);
    if (moved) FLive.insert(moved);
    return moved;
}

void TCountingMalloc::Free(void* block)
{
    if (!block) return;
    if (FGivenBack.count(block)) {
        ADD_FAILURE() << "a block was given back twice";
        return;
    }
    // Blocks the shell made without this allocator go straight back.
    if (!FLive.erase(block)) {
        FReal->Free(block);
        return;
    }
    FGivenBack.insert(block);
}
