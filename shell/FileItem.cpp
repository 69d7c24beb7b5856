#include "shell/FileItem.h"

std::wstring LastWidePart(const std::wstring& parsingName)
{
    const std::size_t separator = parsingName.find_last_of(L"\\:");
    return separator == std::wstring::npos ? parsingName : parsingName.substr(separator + 1);
}
