// A counting shell allocator for the tests of the shell components and of the
// shell companions alike.
#pragma once

#include <windows.h>

#include <objidl.h>

#include <cstddef>
#include <set>

#include "vcl/ComPtr.h"

// Puts `malloc` where the unit under test takes its shell allocator from, or
// the real one back for nil. Each test program that uses TCountingMalloc
// defines it for the seam of its own unit.
void InstallTestMalloc(IMalloc* malloc);

// Stands in for the shell allocator while it lives: forwards to the task
// allocator and keeps the blocks it handed out, plus those the test says the
// shell handed out (Track), so a test can see that every one was given back.
// A block given back is held until the allocator goes (its address cannot
// come back for another block meanwhile), so giving it back twice fails the
// test. References are counted, so a test can also see that every one taken
// was released.
class TCountingMalloc final : public IMalloc {
public:
    TCountingMalloc();
    ~TCountingMalloc();
    TCountingMalloc(const TCountingMalloc&) = delete;
    TCountingMalloc& operator=(const TCountingMalloc&) = delete;

    // Blocks handed out and not given back yet.
    std::size_t Live() const { return FLive.size(); }
    // Allocations asked for, the refused ones included.
    std::size_t Allocations() const { return FAllocations; }
    // References held, the allocator's own one included.
    LONG References() const { return FRefs; }
    // Counts a block the shell made as handed out through this allocator.
    void Track(void* block);
    // A refused allocation from now on (0: never).
    std::size_t RefuseAfter = 0;
    // Only the allocation of that number (counted by Allocations) refused (0: none).
    std::size_t RefuseOnly = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&FRefs)); }
    void* STDMETHODCALLTYPE Alloc(SIZE_T size) override;
    void* STDMETHODCALLTYPE Realloc(void* block, SIZE_T size) override;
    void STDMETHODCALLTYPE Free(void* block) override;
    SIZE_T STDMETHODCALLTYPE GetSize(void* block) override { return FReal->GetSize(block); }
    int STDMETHODCALLTYPE DidAlloc(void* block) override { return FReal->DidAlloc(block); }
    void STDMETHODCALLTYPE HeapMinimize() override { FReal->HeapMinimize(); }

    // The allocator living now, or nil.
    static TCountingMalloc* Current;

private:
    TComPtr<IMalloc> FReal;  // the task allocator: the shell's blocks come from it too
    std::set<void*> FLive;
    std::set<void*> FGivenBack;
    std::size_t FAllocations = 0;
    LONG FRefs = 1;
};
