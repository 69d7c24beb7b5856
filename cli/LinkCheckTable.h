// A table of one page's (or one folder's) entries by a 64-bit hash, for the
// link check: slots at most half full, each holding part of the hash so that
// most probes read no entry, emptied slot by slot for the next page (or
// folder) and made small again, as a table sized for the largest page would
// spread every small page's probes over more memory than the cache holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/LargePages.h"

template <typename TEntry>
class TPageTable {
public:
    // The entry of `hash` that `same` accepts; when there is none, `make()` is
    // added. `added` tells which. The reference lasts until the next add.
    template <typename TSame, typename TMake>
    TEntry& FindOrAdd(std::uint64_t hash, const TSame& same, const TMake& make, bool& added)
    {
        if ((FEntries.size() + 1) * 2 > FSlots.size()) Grow();
        const std::size_t mask = FSlots.size() - 1;
        const std::uint32_t tag = TagOf(hash);
        std::size_t slot = hash & mask;
        for (; FSlots[slot].Index != 0; slot = (slot + 1) & mask) {
            // The tag and the slot's place tell most of the hash: the entry
            // itself is compared at once, with no read of its whole hash,
            // one memory miss fewer on a large page's table.
            if (FSlots[slot].Tag != tag) continue;
            const std::size_t index = FSlots[slot].Index - 1;
            if (same(FEntries[index])) {
                added = false;
                return FEntries[index];
            }
        }
        FEntries.push_back(make());
        FHashes.push_back(hash);
        FSlotOf.push_back(slot);
        FSlots[slot] = {.Index = static_cast<std::uint32_t>(FEntries.size()), .Tag = tag};
        added = true;
        return FEntries.back();
    }

    std::size_t Size() const { return FEntries.size(); }
    // An entry by its place, in the order they were added (until Clear).
    TEntry& At(std::size_t place) { return FEntries[place]; }
    std::size_t PlaceOf(const TEntry& entry) const { return static_cast<std::size_t>(&entry - FEntries.data()); }

    void Clear()
    {
        for (const std::size_t slot : FSlotOf) FSlots[slot] = TSlot{};
        if (FSlots.size() > kSmall) FSlots.resize(kSmall);
        FEntries.clear();
        FHashes.clear();
        FSlotOf.clear();
    }

private:
    static constexpr std::size_t kSmall = 64;
    struct TSlot {
        std::uint32_t Index = 0;  // + 1 into FEntries; 0: free
        std::uint32_t Tag = 0;    // the hash's upper half
    };
    static std::uint32_t TagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    void Grow()
    {
        FSlots.assign(std::max(kSmall, FSlots.size() * 2), TSlot{});
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = 0; i < FEntries.size(); ++i) {
            std::size_t slot = FHashes[i] & mask;
            while (FSlots[slot].Index != 0) slot = (slot + 1) & mask;
            FSlots[slot] = {.Index = static_cast<std::uint32_t>(i + 1), .Tag = TagOf(FHashes[i])};
            FSlotOf[i] = slot;
        }
    }

    template <typename T>
    using TList = std::vector<T, TLargePageAllocator<T>>;
    TList<TEntry> FEntries;
    TList<std::uint64_t> FHashes;  // of each entry, to place it when the table grows
    TList<std::size_t> FSlotOf;    // each entry's slot
    TList<TSlot> FSlots;
};

// Text kept for a table's entries, in blocks that never move: a view of what
// was kept lasts until Clear.
class TTextArena {
public:
    std::string_view Keep(std::string_view text)
    {
        if (FBlocks.empty() || FLeft < text.size()) NewBlock(text.size());
        char* const at = FBlocks.back().Bytes.get() + (FBlocks.back().Size - FLeft);
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        FLeft -= text.size();
        FKept += text.size();
        return {at, text.size()};
    }
    // Bytes kept since the last Clear.
    std::size_t Size() const { return FKept; }
    void Clear()
    {
        // The first block is used again, when it is one of the usual size.
        if (FBlocks.size() > 1) FBlocks.resize(1);
        if (!FBlocks.empty() && FBlocks[0].Size != kBlock) FBlocks.clear();
        FLeft = FBlocks.empty() ? 0 : kBlock;
        FKept = 0;
    }

private:
    static constexpr std::size_t kBlock = 64 << 10;
    struct TBlock {
        std::unique_ptr<char[]> Bytes;
        std::size_t Size;
    };
    void NewBlock(std::size_t size)
    {
        const std::size_t blockSize = std::max(kBlock, size);
        FBlocks.push_back({.Bytes = std::make_unique_for_overwrite<char[]>(blockSize), .Size = blockSize});
        FLeft = blockSize;
    }
    std::vector<TBlock> FBlocks;
    std::size_t FLeft = 0;  // bytes free at the end of the last block
    std::size_t FKept = 0;
};
