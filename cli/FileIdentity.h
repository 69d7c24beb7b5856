// Which file a path reaches, whatever it is called: the same page named twice,
// through a symbolic link, by another hard link, or (on Windows) by another
// spelling or its short name is one file, converted and counted once.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

#include "conversion/FileStorePath.h"

// Which file, not which content: the page store notes size and time as well.
struct TFileKey {
    std::uint64_t Volume = 0;  // st_dev; the volume's serial number on Windows
    std::uint64_t Index = 0;   // st_ino; the file index on Windows
    auto operator<=>(const TFileKey&) const = default;
};

// The identity of the file `path` leads to (following links); none when it
// can't be reached, and the file layer then says why.
std::optional<TFileKey> FileKeyOf(const TFilePath& path);

// Leaves each file once, at its first place; a file whose identity can't be
// read stays, so that its failure is reported.
void RemoveRepeatedFiles(std::vector<TFilePath>& files);
