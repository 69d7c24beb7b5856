#include "shell/ItemKinds.h"

#include <shellapi.h>

#include <vector>

#include "shell/FileTexts.h"
#include "shell/Pidl.h"
#include "shell/ShellServices.h"
#include "vcl/Handles.h"

namespace {

struct TKeyTraits {
    static void Close(HKEY key) { RegCloseKey(key); }
};
using TKeyHandle = TUniqueHandle<HKEY, TKeyTraits>;

// The default value of a key under HKEY_CLASSES_ROOT; false when there is none.
bool ClassValue(const std::string& path, std::string& value)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    const TKeyHandle key(opened);
    char text[MAX_PATH] = "";
    DWORD size = sizeof text - 1, type = 0;
    if (RegQueryValueExA(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
        return false;
    value = text;
    return true;
}

bool ClassKeyExists(const std::string& path)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    const TKeyHandle key(opened);
    return true;
}

constexpr DWORD kSpecialFolder = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;

// Whether the sub-folder `name` of the folder at `path` holds a desktop.ini;
// true when that cannot be told.
bool HoldsDesktopIni(std::wstring path, const std::wstring& name)
{
    if (path.empty() || name.empty()) return true;
    if (path.back() != L'\\') path += L'\\';
    return GetFileAttributesW((path + name + L"\\desktop.ini").c_str()) != INVALID_FILE_ATTRIBUTES;
}
const char kOrdinaryFolder[] = "\\folder";  // no extension holds a backslash

// A named value of a key under HKEY_CLASSES_ROOT, or of a key of the user's.
bool NamedValue(HKEY root, const std::string& path, const char* name, std::string& value)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    const TKeyHandle key(opened);
    char text[MAX_PATH] = "";
    DWORD size = sizeof text - 1, type = 0;
    if (RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    value = text;
    return !value.empty();
}

// Whether the class key gives its files their own icons: a registered icon
// that is the file itself ("%1"), or an icon handler.
bool ClassGivesOwnIcons(const std::string& key)
{
    std::string icon;
    if (ClassValue(key + "\\DefaultIcon", icon) && icon.find("%1") != std::string::npos) return true;
    return ClassKeyExists(key + "\\shellex\\IconHandler");
}

bool IsClsidText(const std::wstring& text)
{
    if (text.size() != 38 || text.front() != L'{' || text.back() != L'}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const wchar_t c = text[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
        if (dash ? c != L'-' : !hex) return false;
    }
    return true;
}

}  // namespace

bool TItemKinds::MayLookLikeItsKind(const std::wstring& name, DWORD attributes)
{
    // A mount point, a junction or any other reparse point: the shell may show
    // what lies behind it (a volume's icon and label).
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::size_t dot = name.find_last_of(L'.');
    // "name.{CLSID}": a folder the shell shows as the object of that class.
    if (folder) return dot == std::wstring::npos || !IsClsidText(name.substr(dot + 1));
    // All extension: its caption keeps the name whole where the rest lose
    // their extension.
    return dot != 0;
}

bool TItemKinds::HasOwnIcons(const std::string& extension)
{
    const std::string upper = UpperAscii(extension);
    for (const char* own : {".EXE", ".LNK", ".ICO", ".CUR", ".ANI", ".PIF", ".URL", ".SCR", ".CPL", ".DLL"})
        if (upper == own) return true;
    if (extension.empty()) return false;
    std::string type = extension;
    ClassValue(extension, type);
    std::vector<std::string> keys{type, extension, "SystemFileAssociations\\" + extension};
    std::string perceived;
    if (NamedValue(HKEY_CLASSES_ROOT, extension, "PerceivedType", perceived))
        keys.push_back("SystemFileAssociations\\" + perceived);
    // The type the user chose to open these files with, when one was chosen.
    std::string chosen;
    if (NamedValue(HKEY_CURRENT_USER,
                   "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + extension + "\\UserChoice",
                   "ProgId", chosen))
        keys.push_back(chosen);
    for (const std::string& key : keys)
        if (ClassGivesOwnIcons(key)) return true;
    return false;
}

TItemKinds::TItemKinds(IShellFolder* folder, LPCITEMIDLIST folderPidl, std::wstring folderPath, bool renamesFiles)
    : FFolder(folder), FFolderPidl(folderPidl), FFolderPath(std::move(folderPath)), FRenamesFiles(renamesFiles)
{
}

bool TItemKinds::HasDesktopIni(const std::wstring& name) const
{
    return HoldsDesktopIni(FFolderPath, name);
}

void TItemKinds::DescribeAlone(IShellFolder* folder, LPCITEMIDLIST folderPidl, LPCITEMIDLIST item, int icon,
                               TItemLook& look)
{
    look = TItemLook{};
    // An item gone before its list was made: nothing to ask about.
    if (!item) return;
    GetDisplayName(folder, item, SHGDN_INFOLDER, look.Caption);
    // One lookup gives the type name and, when still needed, the icon.
    TPidl full(ConcatPidls(folderPidl, item));
    SHFILEINFOA info{};
    const UINT flags = SHGFI_TYPENAME | SHGFI_PIDL | (icon == -1 ? SHGFI_SYSICONINDEX : 0);
    look.TypeName.clear();
    if (full && SHGetFileInfoA(reinterpret_cast<LPCSTR>(full.get()), 0, &info, sizeof info, flags)) {
        look.TypeName = info.szTypeName;
        if (icon == -1) icon = info.iIcon;
    }
    look.Icon = icon;
}

void TItemKinds::Describe(const TItemList& item, const std::string& fileName, const std::wstring& wideName, bool isFolder,
                          const DWORD* attributes, int icon, TItemLook& look)
{
    // Only file-system items whose find data agrees with the shell about
    // being a folder (a compressed file can be a folder to the shell).
    const bool fileSystem =
        attributes && ((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == isFolder && !fileName.empty();
    if (!fileSystem || !MayLookLikeItsKind(wideName, *attributes) ||
        (isFolder && ((*attributes & kSpecialFolder) || HasDesktopIni(wideName)))) {
        DescribeAlone(FFolder, FFolderPidl, item(), icon, look);
        return;
    }
    const std::size_t extension = isFolder ? std::string::npos : ExtensionStart(fileName);
    const std::string key =
        isFolder ? kOrdinaryFolder : (extension == std::string::npos ? std::string() : fileName.substr(extension));
    TKind& kind = FKinds[key];
    if (!kind.Looked) {
        // The first of its kind is asked alone; the rest look like it.
        kind.Looked = true;
        DescribeAlone(FFolder, FFolderPidl, item(), icon, look);
        if (isFolder || !HasOwnIcons(key)) {
            kind.Learned = true;
            kind.TypeName = look.TypeName;
            // An index from IShellIcon is the item's own, not its kind's.
            kind.Icon = icon == -1 ? look.Icon : -1;
            kind.Caption = RuleOf(look.Caption, fileName, extension);
        }
        return;
    }
    if (!kind.Learned || (icon == -1 && kind.Icon == -1)) {
        DescribeAlone(FFolder, FFolderPidl, item(), icon, look);
        return;
    }
    if (FRenamesFiles || kind.Caption == TCaptionRule::AskEach) {
        if (LPCITEMIDLIST list = item()) GetDisplayName(FFolder, list, SHGDN_INFOLDER, look.Caption);
    } else if (kind.Caption == TCaptionRule::WithoutExtension) look.Caption = fileName.substr(0, extension);
    else look.Caption = fileName;
    look.TypeName = kind.TypeName;
    look.Icon = icon == -1 ? kind.Icon : icon;
}

TItemKinds::TCaptionRule TItemKinds::RuleOf(const std::string& caption, const std::string& fileName,
                                            std::size_t extension) const
{
    // The shell shows names of one kind alike: the whole name, or the name
    // without its extension (a hidden extension). Anything else is asked of
    // every item, and so is every name in a folder whose desktop.ini can
    // rename its files.
    if (FRenamesFiles) return TCaptionRule::AskEach;
    if (caption == fileName) return TCaptionRule::FileName;
    if (extension != std::string::npos && caption == fileName.substr(0, extension))
        return TCaptionRule::WithoutExtension;
    return TCaptionRule::AskEach;
}

TChildIcons::TChildIcons(IShellFolder* folder, std::wstring folderPath, bool perItem)
    : FFolder(folder), FFolderPath(std::move(folderPath)), FPerItem(perItem)
{
}

void TChildIcons::Get(LPCITEMIDLIST item, LPCITEMIDLIST full, int& normal, int& open)
{
    constexpr UINT kNormal = SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
    constexpr UINT kOpen = kNormal | SHGFI_OPENICON;
    bool ordinary = false;
    if (!FPerItem) {
        WIN32_FIND_DATAA find{};
        std::wstring name;
        ordinary = SUCCEEDED(SHGetDataFromIDListA(FFolder, item, SHGDFIL_FINDDATA, &find, sizeof find)) &&
                   (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(find.dwFileAttributes & kSpecialFolder) &&
                   GetWideDisplayName(FFolder, item, SHGDN_INFOLDER | SHGDN_FORPARSING, name) &&
                   TItemKinds::MayLookLikeItsKind(name, find.dwFileAttributes) && !HoldsDesktopIni(FFolderPath, name);
    }
    if (ordinary && FLearned) {
        normal = FNormal;
        open = FOpen;
        return;
    }
    normal = GetIconIndex(full, kNormal);
    open = GetIconIndex(full, kOpen);
    if (ordinary && normal != I_IMAGENONE && open != I_IMAGENONE) {
        FLearned = true;
        FNormal = normal;
        FOpen = open;
    }
}
