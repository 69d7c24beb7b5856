#include "shell/ShellRename.h"

namespace {

// The flags value both views pass to SetNameOf.
constexpr SHGDNF kRenameFlags = 0x60;

}  // namespace

bool RenameShellItem(IShellFolder* folder, HWND owner, LPCITEMIDLIST item, const std::string& name, TPidl& renamed)
{
    renamed.reset();
    if (!folder || !item) return false;
    std::wstring wide(name.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    // At most 259 characters and the terminator: what a file name can hold.
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    if (wide.size() > MAX_PATH - 1) wide.resize(MAX_PATH - 1);
    const HRESULT result = folder->SetNameOf(owner, item, wide.c_str(), kRenameFlags, &PidlOut(renamed));
    if (FAILED(result)) renamed.reset();
    return renamed != nullptr;
}
