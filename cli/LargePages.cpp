#include "cli/LargePages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

#ifdef __linux__
constexpr std::size_t kLargePage = std::size_t{1} << 21;
// Below it a list is left to the heap: a mapping of its own would hold a whole
// 2 MiB page once touched.
constexpr std::size_t kOwnMappingFrom = std::size_t{256} << 10;

std::size_t MappedSize(std::size_t bytes)
{
    return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}
#endif

}  // namespace

void* AllocateInLargePages(std::size_t bytes)
{
#ifdef __linux__
    if (bytes >= kOwnMappingFrom && bytes <= SIZE_MAX - 2 * kLargePage) {
        const std::size_t size = MappedSize(bytes);
        // Mapped with a large page's slack, which is then given back on both
        // sides, so that the mapping starts on the boundary.
        void* const mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto base = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t start = (base + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
        if (start > base) ::munmap(mapped, start - base);
        if (base + kLargePage > start) ::munmap(reinterpret_cast<void*>(start + size), base + kLargePage - start);
        ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(start);
    }
#endif
    return ::operator new(bytes);
}

void FreeInLargePages(void* memory, std::size_t bytes) noexcept
{
#ifdef __linux__
    if (bytes >= kOwnMappingFrom && bytes <= SIZE_MAX - 2 * kLargePage) {
        ::munmap(memory, MappedSize(bytes));
        return;
    }
#else
    (void)bytes;
#endif
    ::operator delete(memory);
}
