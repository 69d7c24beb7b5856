/*
 * Converts names between the page's encoding, UTF-8 and the form shown in messages, and lists a
 * folder's entries so that both sides of a comparison are UTF-8. FolderOfPage cuts a page's path
 * to its folder, which then serves FolderKey as a lookup key and ReadFolderNames as the path to
 * open. On Windows each conversion goes through UTF-16; elsewhere paths and entry names pass as
 * the bytes they are, and only code page 932 text is converted.
 */
#include "cli/FolderNames.h"

#include <cerrno>

#include "base/SystemHandles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <iconv.h>
#endif

namespace {

// ASCII bytes mean the same in UTF-8 and in code page 932, so the converters return such text at
// once. An empty text counts as ASCII.
bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7F) return false;
    return true;
}

#ifdef _WIN32
std::wstring ToWide(std::string_view text, UINT codePage)
{
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    // MB_ERR_INVALID_CHARS makes the sizing call give 0 for bytes the code page can't decode, so
    // an empty result stands for failure as well as for empty input.
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(const std::wstring& wide, UINT codePage)
{
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

#else
struct TDirTraits {
    static void Close(DIR* dir) { closedir(dir); }
};
struct TIconvTraits {
    // iconv_open reports failure as -1, not as a null pointer.
    static iconv_t None() { return reinterpret_cast<iconv_t>(-1); }
    static void Close(iconv_t cd) { iconv_close(cd); }
};
#endif

}  // namespace

TFilePath FolderOfPage(const TFilePath& page)
{
#ifdef _WIN32
    const std::wstring& wide = page.Wide();
    const std::size_t slash = wide.find_last_of(L"\\/");
    const std::string& shown = page.Shown();
    const std::size_t shownSlash = shown.find_last_of("\\/");
    // The separator stays on the folder, as ReadFolderNames appends "*" directly to it. Each form
    // is cut at its own separator, because offsets in UTF-16 and in the shown text can differ.
    return TFilePath(slash == std::wstring::npos ? L".\\" : wide.substr(0, slash + 1),
                     shownSlash == std::string::npos ? "." : shown.substr(0, shownSlash + 1));
#else
    const std::string& path = page.Shown();
    const std::size_t slash = path.rfind('/');
    // "img/a.html" gives "img/", "/a.html" gives "/" and "a.html" gives "./".
    return slash == std::string::npos ? TFilePath("./") : TFilePath(path.substr(0, slash + 1));
#endif
}

std::string FolderKey(const TFilePath& folder)
{
#ifdef _WIN32
    return FromWide(folder.Wide(), CP_UTF8);
#else
    return folder.Shown();
#endif
}

// Names are appended to what `names` holds, and those read before an error stay there.
bool ReadFolderNames(const TFilePath& folder, std::vector<std::string>& names, int& error)
{
#ifdef _WIN32
    WIN32_FIND_DATAW data;
    const TFindHandle find(FindFirstFileW((folder.Wide() + L"*").c_str(), &data));
    if (!find) {
        error = static_cast<int>(GetLastError());
        // A search that matches nothing, as in an empty drive root without even a "." entry, is an
        // empty folder and counts as read.
        return error == ERROR_FILE_NOT_FOUND;
    }
    // FindFirstFileW has already filled in the first entry, so it is used before the next is asked
    // for.
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(FromWide(name, CP_UTF8));
    } while (FindNextFileW(find.Get(), &data));
    error = static_cast<int>(GetLastError());
    return error == ERROR_NO_MORE_FILES;
#else
    const TUniqueHandle<DIR*, TDirTraits> dir(opendir(folder.Shown().c_str()));
    if (!dir) {
        error = errno;
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before each
        // call, tells them apart.
        errno = 0;
        const dirent* entry = readdir(dir.Get());
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    error = errno;
    return error == 0;
#endif
}

std::string PageNameToUtf8(std::string_view name, bool codePage932)
{
    if (IsAscii(name)) return std::string(name);
#ifdef _WIN32
    const std::wstring wide = ToWide(name, codePage932 ? 932 : CP_UTF8);
    // An empty name has returned above as ASCII, so an empty `wide` here means the conversion
    // failed.
    return wide.empty() ? std::string(name) : FromWide(wide, CP_UTF8);
#else
    if (!codePage932) return std::string(name);
    // A conversion descriptor keeps state from call to call: one for each
    // thread (the link check runs on several).
    static thread_local const TUniqueHandle<iconv_t, TIconvTraits> cd(iconv_open("UTF-8", "CP932"));
    if (!cd) return std::string(name);
    std::string utf8(name.size() * 3 / 2 + 4, '\0');
    std::string in(name);
    char* from = in.data();
    char* to = utf8.data();
    std::size_t fromLeft = in.size(), toLeft = utf8.size();
    if (iconv(cd.Get(), &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return std::string(name);
    // iconv leaves the unused room in `toLeft`: two double-byte characters that become 6 bytes in
    // a buffer of 10 leave 4, and the text is cut to 6.
    utf8.resize(utf8.size() - toLeft);
    return utf8;
#endif
}

std::string Utf8ToShown(std::string_view name)
{
#ifdef _WIN32
    if (IsAscii(name)) return std::string(name);
    return FromWide(ToWide(name, CP_UTF8), CP_ACP);
#else
    return std::string(name);
#endif
}

// The view points into `name` or `scratch`, so it holds only while that one is unchanged; two
// names shown together need a scratch each.
std::string_view Utf8ToShown(std::string_view name, std::string& scratch)
{
#ifdef _WIN32
    if (IsAscii(name)) return name;
    scratch = Utf8ToShown(name);
    return scratch;
#else
    (void)scratch;
    return name;
#endif
}

std::string ShownToUtf8(const std::string& text)
{
#ifdef _WIN32
    if (IsAscii(text)) return text;
    return FromWide(ToWide(text, CP_ACP), CP_UTF8);
#else
    return text;
#endif
}
