// The data of the link rule that every front end shares: the attribute
// keywords whose double-quoted URL is cut to its bare file name, and the
// extensions of the pages a folder offers for conversion (letter case ignored).
// The program fills its keyword list and its file list's mask from these, the
// converter its keys and its folder walk, and the tests the same.
#pragma once

#include <array>
#include <string>
#include <vector>

inline constexpr std::array<const char*, 3> kLinkKeywords = {"HREF", "IMG SRC", "BACKGROUND"};
inline constexpr std::array<const char*, 3> kPageExtensions = {".html", ".htm", ".shtml"};

// kLinkKeywords as strings, the form MakeLinkKeys takes.
inline std::vector<std::string> LinkKeywordList() { return {kLinkKeywords.begin(), kLinkKeywords.end()}; }
