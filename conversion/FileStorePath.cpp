/*
 * Gives a path both its forms on Windows, deriving the missing one through the ANSI code page;
 * elsewhere the single string is kept.
 */
#include "conversion/FileStorePath.h"

#ifdef _WIN32
#include <windows.h>
#endif

TFilePath::TFilePath(std::string path) : FShown(std::move(path))
{
#ifdef _WIN32
    // Converts the member, as `path` has already been moved from.
    FWide = AnsiToWide(FShown);
#endif
}

#ifdef _WIN32
TFilePath::TFilePath(std::wstring wide, std::string shown) : FShown(std::move(shown)), FWide(std::move(wide)) {}

TFilePath TFilePath::FromWide(std::wstring wide)
{
    // Made before `wide` is moved away.
    std::string shown = WideToAnsi(wide);
    return TFilePath(std::move(wide), std::move(shown));
}

std::wstring AnsiToWide(const std::string& text)
{
    // The system call fails on a length of zero, so empty text is answered here.
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string WideToAnsi(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    // Measured first, as lengths differ: one kanji takes two bytes in the Japanese code page.
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, ansi.data(), length, nullptr, nullptr);
    return ansi;
}
#endif
