#include "cli/LinkRead.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Room for a link every this many bytes is made at once (the benchmark's
// pages have one every 160 bytes), so that the list of a large page does not
// grow by copying, each fresh page touched a fault; memory never touched
// costs nothing, and a large list lies in 2 MiB pages (TLargePageAllocator).
// A denser page grows the list as it must.
constexpr std::size_t kBytesALink = 32;

// memcpy, with the bytes written past the cache where the machine can.
void CopyPastCache(char* to, const char* from, std::size_t size)
{
    if (size == 0) return;  // an empty page's buffer may be no memory at all
#if defined(__SSE2__)
    const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16;
    if (size < head + 64) {
        std::memcpy(to, from, size);
        return;
    }
    std::memcpy(to, from, head);
    std::size_t at = head;
    for (; at + 64 <= size; at += 64) {
        auto* out = reinterpret_cast<__m128i*>(to + at);
        const auto* in = reinterpret_cast<const __m128i*>(from + at);
        _mm_stream_si128(out, _mm_loadu_si128(in));
        _mm_stream_si128(out + 1, _mm_loadu_si128(in + 1));
        _mm_stream_si128(out + 2, _mm_loadu_si128(in + 2));
        _mm_stream_si128(out + 3, _mm_loadu_si128(in + 3));
    }
    std::memcpy(to + at, from + at, size - at);
    _mm_sfence();
#else
    std::memcpy(to, from, size);
#endif
}

}  // namespace

void TPageLinks::Begin(std::string_view text)
{
    FText = text;
    FMade = false;
    FRecords.clear();
    FCopies.clear();
    FRecords.reserve(text.size() / kBytesALink);
}

void TPageLinks::Link(const TextLink& link)
{
    const auto kept = static_cast<std::uint32_t>(link.NewUrl.size());
    if (link.InText) {
        FRecords.push_back({.Start = static_cast<std::size_t>(link.Url.data() - FText.data()),
                            .At = link.At,
                            .Length = static_cast<std::uint32_t>(link.Url.size()),
                            .Kept = kept,
                            .Copy = 0});
        return;
    }
    FCopies.emplace_back(link.Url);
    FRecords.push_back({.Start = 0,
                        .At = link.At,
                        .Length = static_cast<std::uint32_t>(link.Url.size()),
                        .Kept = kept,
                        .Copy = static_cast<std::uint32_t>(FCopies.size())});
}

const std::vector<TextLink>& TPageLinks::Links()
{
    if (FMade) return FLinks;
    FLinks.clear();
    FLinks.reserve(FRecords.size());
    ForEach([this](const TextLink& link) { FLinks.push_back(link); });
    FMade = true;
    return FLinks;
}

void TPageLinks::CopyFrom(const TPageLinks& other, std::string_view text)
{
    FText = text;
    FMade = false;
    FCopies = other.FCopies;
    FRecords.clear();
    FRecords.resize(other.FRecords.size());
    CopyPastCache(reinterpret_cast<char*>(FRecords.data()), reinterpret_cast<const char*>(other.FRecords.data()),
                  other.FRecords.size() * sizeof(TRecord));
}

void CopyCheckedPage(const TCheckedPage& from, TCheckedPage& to)
{
    const std::string_view bytes = from.Bytes.View();
    to.Bytes.Reserve(bytes.size());
    CopyPastCache(to.Bytes.Data(), bytes.data(), bytes.size());
    to.Bytes.SetSize(bytes.size());
    to.Links.CopyFrom(from.Links, to.Bytes.View());
}
