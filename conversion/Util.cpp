/*
 * Joins and tests paths, reads and formats file sizes, and runs the link conversion on one file
 * with the system's lead bytes. Narrow paths go through the ANSI calls and need character-wise
 * checks; wide ones go through the UTF-16 calls.
 */
#include "conversion/Util.h"

#include <windows.h>

#include "conversion/FileConversion.h"
#include "conversion/SizeText.h"
#include "conversion/SystemCodePage.h"
#include "vcl/Application.h"
#include "vcl/StringList.h"

std::string JoinFolderFile(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return std::string();
    // "表" ends in byte 0x5C in code page 932 without being a "\": compare characters.
    if (EndsWithBackslash(folder, SystemLeadBytes())) return folder + name;
    return folder + "\\" + name;
}

std::wstring JoinFolderFile(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty()) return std::wstring();
    // In UTF-16 a backslash is always a unit of its own, so the last unit is enough to look at.
    if (folder.back() == L'\\') return folder + name;
    return folder + L'\\' + name;
}

bool IsFolderPath(const std::string& path)
{
    // A failed call answers INVALID_FILE_ATTRIBUTES, all bits set: a folder.
    return (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFolderPath(const std::wstring& path)
{
    return (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsExistingFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The failure value has the directory bit set too, so it must be ruled out separately.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

class KeepWindowsAlive final : public ConversionObserver {
public:
    void KeepAlive() override
    {
        // The conversion can run without an Application object; then there are no messages to
        // process.
        if (Application) Application->ProcessMessagesIfDue();
    }
};

}  // namespace

void ConvertFile(const TFilePath& path, const TStringList& keywords)
{
    KeepWindowsAlive observer;
    TConversionContext context;
    // The context holds only a pointer, so the observer has to outlive the conversion call below.
    context.Observer = &observer;
    ConvertFileInPlace(path, MakeLinkKeys(keywords.Items()), SystemLeadBytes(), context);
}

std::string SizeToStr(long long bytes)
{
    // The "." stays in place if the locale call fails.
    char separator[8] = ".";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
    return FormatSizeText(bytes, separator);
}

long long GetFileSizeByName(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    // 0 therefore means either no match or an empty file.
    if (find == INVALID_HANDLE_VALUE) return 0;
    FindClose(find);
    // Widened before the shift, which a 32-bit value could not take: high 1 and low 0 give
    // 4294967296.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
