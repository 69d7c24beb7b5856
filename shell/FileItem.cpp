#include "shell/FileItem.h"

std::wstring LastWidePart(const std::wstring& parsingName)
{
    const std::size_t separator = parsingName.find_last_of(L"\\:");
    return separator == std::wstring::npos ? parsingName : parsingName.substr(separator + 1);
}

namespace {

template <typename T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int CompareSizes(const TFileFacts& a, const TFileFacts& b)
{
    const bool aShown = a.HasFindData && !a.IsFolder;
    const bool bShown = b.HasFindData && !b.IsFolder;
    if (aShown != bShown) return aShown ? 1 : -1;
    return aShown ? Order(a.Size, b.Size) : 0;
}

int CompareDates(const TFileFacts& a, const TFileFacts& b)
{
    if (a.HasFindData != b.HasFindData) return a.HasFindData ? 1 : -1;
    return a.HasFindData ? CompareFileTime(&a.LastWrite, &b.LastWrite) : 0;
}
