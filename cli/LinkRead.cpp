#include "cli/LinkRead.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Room for a link every this many bytes is made at once (the benchmark's
// pages have one every 160 bytes), so that the list of a large page does not
// grow by copying, each fresh page touched a fault; memory never touched
// costs nothing. A denser page grows the list as it must.
constexpr std::size_t kBytesALink = 32;

// A large list is asked for in 2 MiB pages, as the page buffer is: the links
// of a 12 MiB page would otherwise fault about 900 times.
void AskForLargePages(void* data, std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
    if (bytes < 2 * kLargePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kLargePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace

void TPageLinks::Begin(std::string_view text)
{
    FLinks.clear();
    FCopies.clear();
    const std::size_t capacity = FLinks.capacity();
    FLinks.reserve(text.size() / kBytesALink);
    if (FLinks.capacity() != capacity) AskForLargePages(FLinks.data(), FLinks.capacity() * sizeof(TextLink));
}

void TPageLinks::Link(const TextLink& link)
{
    if (link.InText) {
        FLinks.push_back(link);
        return;
    }
    const std::string_view url = FCopies.emplace_back(link.Url);
    FLinks.push_back({.Line = link.Line, .Url = url, .NewUrl = url.substr(url.size() - link.NewUrl.size())});
}
