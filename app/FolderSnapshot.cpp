/*
 * Reads a folder once and answers name lookups from memory. The constructor appends each name to
 * one shared string and its facts to FListed, then Index builds the hash table that Find probes.
 * Names match exactly, letter case included.
 */
#include "app/FolderSnapshot.h"

#include <functional>

#include "base/SystemHandles.h"

namespace {

std::size_t HashOf(std::wstring_view name)
{
    return std::hash<std::wstring_view>{}(name);
}

}  // namespace

TFolderSnapshot::TFolderSnapshot(const std::wstring& folder) : FFolder(folder)
{
    if (folder.empty()) return;
    WIN32_FIND_DATAW find;
    const TFindHandle search = FindFolderEntries(folder, find);
    if (!search) return;
    do {
        const std::size_t length = wcsnlen(find.cFileName, MAX_PATH);
        TListed listed;
        listed.Entry.Attributes = find.dwFileAttributes;
        listed.Entry.Size = (static_cast<unsigned long long>(find.nFileSizeHigh) << 32) | find.nFileSizeLow;
        // An offset, not a pointer: FNames may move as it grows.
        listed.NameStart = static_cast<std::uint32_t>(FNames.size());
        listed.NameLength = static_cast<std::uint32_t>(length);
        FNames.append(find.cFileName, length);
        FListed.push_back(listed);
    } while (FindNextFileW(search.Get(), &find));
    Index();
}

std::wstring_view TFolderSnapshot::NameOf(const TListed& listed) const
{
    return std::wstring_view(FNames).substr(listed.NameStart, listed.NameLength);
}

void TFolderSnapshot::Index()
{
    // At most half full: a search ends within a few slots.
    std::size_t slots = 16;
    while (slots < FListed.size() * 2) slots *= 2;
    // The count is a power of two, so slots - 1 serves as a mask: 100 entries get 256 slots.
    FSlots.assign(slots, 0);
    for (std::size_t i = 0; i < FListed.size(); ++i) {
        std::size_t slot = HashOf(NameOf(FListed[i])) & (slots - 1);
        while (FSlots[slot] != 0) slot = (slot + 1) & (slots - 1);
        FSlots[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

const TFolderSnapshot::TEntry* TFolderSnapshot::Find(std::wstring_view name) const
{
    // No table exists when the folder path was empty or the search failed, and the mask below
    // would wrap around.
    if (FSlots.empty()) return nullptr;
    const std::size_t mask = FSlots.size() - 1;
    // A free slot ends the probe, and the half-empty table guarantees there is one.
    for (std::size_t slot = HashOf(name) & mask; FSlots[slot] != 0; slot = (slot + 1) & mask) {
        const TListed& listed = FListed[FSlots[slot] - 1];
        if (NameOf(listed) == name) return &listed.Entry;
    }
    return nullptr;
}
