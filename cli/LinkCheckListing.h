// A folder's names as the link check looks them up: hashed with ASCII letters
// folded, so that one probe tells a name that is there from one that is there
// only in another letter case, without sorting the listing or copying the name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A hash of `name` that ignores the case of ASCII letters: names that differ
// only so hash alike.
std::uint64_t FoldedHash(std::string_view name);
// The same without folding: for text that is compared as it is.
std::uint64_t TextHash(std::string_view text);

// Whether `a` and `b` are the same but for the case of ASCII letters.
bool EqualFolded(std::string_view a, std::string_view b);

class TFolderListing {
public:
    TFolderListing() = default;
    explicit TFolderListing(std::vector<std::string> names);

    struct TMatch {
        bool Exact = false;
        // With no exact match: the name that matches when letter case is
        // ignored (the first in byte order, when several do), or null.
        const std::string* Similar = nullptr;
    };
    // `hash` is FoldedHash(name).
    TMatch Find(std::string_view name, std::uint64_t hash) const;

private:
    std::vector<std::string> FNames;
    std::vector<std::uint64_t> FHashes;  // FoldedHash of each name
    // Index + 1 into FNames, 0 for a free slot; a power of two at most half full.
    std::vector<std::uint32_t> FSlots;
};
