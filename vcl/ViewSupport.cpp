/*
 * Turns a notification's text into an ANSI string, whichever form it came in; null gives an empty
 * one.
 */
#include "vcl/ViewSupport.h"

std::string ViewText(const void* text, bool wide)
{
    if (!text) return {};
    if (!wide) return static_cast<const char*>(text);
    const auto* source = static_cast<const wchar_t*>(text);
    const int size = WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, source, -1, result.data(), size, nullptr, nullptr);
    // The size counts the terminator: "abc" gives 4, trimmed to 3.
    result.resize(static_cast<std::size_t>(size - 1));
    return result;
}
