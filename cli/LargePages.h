// Memory for the link check's long lists (a page's links, a folder's URLs and
// names), in 2 MiB pages where the system has them. Each 4 KiB of fresh
// memory touched is a fault, and under a hypervisor a dear one (about 9 µs
// here, against 0.3 µs for each 4 KiB of a 2 MiB page): a run reporting every
// link of the benchmark's no-change pages faulted 2,250 times with these lists
// on the heap, 1,050 times with them here. Small lists stay on the heap.
#pragma once

#include <cstddef>
#include <new>

// `bytes` of memory: from 256 KiB, a mapping of its own on a 2 MiB boundary,
// asked for in 2 MiB pages (Linux); else operator new. Raises std::bad_alloc.
void* AllocateInLargePages(std::size_t bytes);
// Gives back what AllocateInLargePages(bytes) gave.
void FreeInLargePages(void* memory, std::size_t bytes) noexcept;

template <typename T>
struct TLargePageAllocator {
    using value_type = T;
    TLargePageAllocator() = default;
    template <typename U>
    TLargePageAllocator(const TLargePageAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateInLargePages(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { FreeInLargePages(memory, count * sizeof(T)); }
    template <typename U>
    bool operator==(const TLargePageAllocator<U>&) const noexcept
    {
        return true;
    }
};
