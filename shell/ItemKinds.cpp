#include "shell/ItemKinds.h"

#include <shellapi.h>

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

}  // namespace

bool TItemKinds::HasOwnIcons(const std::string& extension)
{
    const std::string upper = UpperAscii(extension);
    for (const char* own : {".EXE", ".LNK", ".ICO", ".CUR", ".ANI", ".PIF", ".URL", ".SCR", ".CPL", ".DLL"})
        if (upper == own) return true;
    if (extension.empty()) return false;
    std::string type = extension;
    ClassValue(extension, type);
    for (const std::string& key : {type, extension}) {
        std::string icon;
        // "%1": the file's own icon.
        if (ClassValue(key + "\\DefaultIcon", icon) && icon.find("%1") != std::string::npos) return true;
        if (ClassKeyExists(key + "\\shellex\\IconHandler")) return true;
    }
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

void TItemKinds::Describe(LPCITEMIDLIST item, const std::string& fileName, const std::wstring& wideName, bool isFolder,
                          const DWORD* attributes, int icon, TItemLook& look)
{
    // Only file-system items whose find data agrees with the shell about
    // being a folder (a compressed file can be a folder to the shell).
    const bool fileSystem =
        attributes && ((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == isFolder && !fileName.empty();
    if (!fileSystem || (isFolder && ((*attributes & kSpecialFolder) || HasDesktopIni(wideName)))) {
        DescribeAlone(FFolder, FFolderPidl, item, icon, look);
        return;
    }
    const std::size_t extension = isFolder ? std::string::npos : ExtensionStart(fileName);
    const std::string key =
        isFolder ? kOrdinaryFolder : (extension == std::string::npos ? std::string() : fileName.substr(extension));
    TKind& kind = FKinds[key];
    if (!kind.Looked) {
        // The first of its kind is asked alone; the rest look like it.
        kind.Looked = true;
        DescribeAlone(FFolder, FFolderPidl, item, icon, look);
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
        DescribeAlone(FFolder, FFolderPidl, item, icon, look);
        return;
    }
    if (FRenamesFiles || kind.Caption == TCaptionRule::AskEach) GetDisplayName(FFolder, item, SHGDN_INFOLDER, look.Caption);
    else if (kind.Caption == TCaptionRule::WithoutExtension) look.Caption = fileName.substr(0, extension);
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
                   !HoldsDesktopIni(FFolderPath, name);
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
