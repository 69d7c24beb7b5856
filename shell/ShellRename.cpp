#include "shell/ShellRename.h"

#include "shell/ShellServices.h"

namespace {

// The flags value both views pass to SetNameOf.
constexpr SHGDNF kRenameFlags = 0x60;

std::wstring WideName(const std::string& name)
{
    std::wstring wide(name.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return wide;
}

// Whether the item's path with its last part replaced by `name` would pass
// the 259 characters a path can hold. Some shells cut such a name, its
// extension included, instead of refusing it. Items outside the file system
// have no such path.
bool PathTooLong(IShellFolder* folder, LPCITEMIDLIST item, const std::wstring& name)
{
    std::wstring path;
    if (!GetWideDisplayName(folder, item, SHGDN_FORPARSING, path)) return false;
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || path.compare(0, 2, L"::") == 0) return false;
    return slash + 1 + name.size() > MAX_PATH - 1;
}

}  // namespace

bool RenameShellItem(IShellFolder* folder, HWND owner, LPCITEMIDLIST item, const std::string& name, TPidl& renamed)
{
    renamed.reset();
    if (!folder || !item) return false;
    std::wstring wide = WideName(name);
    if (wide.empty() || PathTooLong(folder, item, wide)) return false;
    const HRESULT result = folder->SetNameOf(owner, item, wide.c_str(), kRenameFlags, &PidlOut(renamed));
    if (FAILED(result)) {
        renamed.reset();
        return false;
    }
    // A shell that renames without handing back the new list: the item is
    // found again by its new name.
    if (!renamed) {
        ULONG eaten = 0;
        if (FAILED(folder->ParseDisplayName(owner, nullptr, wide.data(), &eaten, &PidlOut(renamed), nullptr)))
            renamed.reset();
    }
    return renamed != nullptr;
}
