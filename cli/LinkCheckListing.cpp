#include "cli/LinkCheckListing.h"

#include <cstring>

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// The eight bytes of `word` with ASCII capitals made small: a byte below 0x80
// that lies in 'A'..'Z' gets 0x20 added, all at once.
std::uint64_t FoldWord(std::uint64_t word)
{
    const std::uint64_t low = word & (0x7F * kOnes);
    const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
    const std::uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t capitals = atLeastA & ~aboveZ & ~word & (0x80 * kOnes);
    return word | (capitals >> 2);
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word)
{
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::size_t SlotCount(std::size_t names)
{
    std::size_t count = 16;
    while (count < names * 2) count *= 2;
    return count;
}

}  // namespace

namespace {

// Eight bytes at a time, each word as `fold` leaves it.
template <typename TFold>
std::uint64_t HashOf(std::string_view name, const TFold& fold)
{
    std::uint64_t hash = name.size();
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, 8);
        hash = Mix(hash, fold(word));
    }
    if (i < name.size()) {
        // The last eight bytes, the word before overlapping them (a copy of
        // the few bytes left would be a library call); a short name byte by byte.
        std::uint64_t word = 0;
        if (name.size() >= 8)
            std::memcpy(&word, name.data() + name.size() - 8, 8);
        else
            for (std::size_t k = name.size(); k-- > 0;) word = word << 8 | static_cast<unsigned char>(name[k]);
        hash = Mix(hash, fold(word));
    }
    // Every bit of the result stirred, as tables take their slot from the low ones.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    return hash ^ (hash >> 33);
}

}  // namespace

std::uint64_t FoldedHash(std::string_view name)
{
    return HashOf(name, FoldWord);
}

std::uint64_t TextHash(std::string_view text)
{
    return HashOf(text, [](std::uint64_t word) { return word; });
}

bool EqualFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

TFolderListing::TFolderListing(std::vector<std::string> names)
    : FNames(std::move(names)), FSlots(SlotCount(FNames.size()), 0)
{
    const std::size_t mask = FSlots.size() - 1;
    FHashes.reserve(FNames.size());
    for (std::size_t n = 0; n < FNames.size(); ++n) {
        FHashes.push_back(FoldedHash(FNames[n]));
        std::size_t slot = FHashes.back() & mask;
        while (FSlots[slot] != 0) slot = (slot + 1) & mask;
        FSlots[slot] = static_cast<std::uint32_t>(n + 1);
    }
}

TFolderListing::TMatch TFolderListing::Find(std::string_view name, std::uint64_t hash) const
{
    TMatch match;
    if (FSlots.empty()) return match;
    const std::size_t mask = FSlots.size() - 1;
    // Every name that folds alike lies in this run of slots; all are seen.
    for (std::size_t slot = hash & mask; FSlots[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t n = FSlots[slot] - 1;
        if (FHashes[n] != hash) continue;
        // Most names looked up are there as they are: that compare comes first.
        if (FNames[n] == name) return {.Exact = true, .Similar = nullptr};
        if (!EqualFolded(FNames[n], name)) continue;
        if (!match.Similar || FNames[n] < *match.Similar) match.Similar = &FNames[n];
    }
    return match;
}
