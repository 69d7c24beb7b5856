#include "shellext/DrpComEx.h"

#include <cstring>

#include "shellext/MenuMessageForwarder.h"
#include "shellext/ShellItems.h"
#include "vcl/ComPtr.h"
#include "vcl/Handles.h"

namespace {

using ShellExt::TMallocPidl;
using ShellExt::TMallocPidlDeleter;

const char InvokeFailedText[] = " InvokeCommand failed! ";
const char InvokeFailedCaption[] = " TContextMenuEx component version 2.04";

// The accelerator marks of the shell's Send To item and of a paste entry, and
// the byte at which each stands after the item's name.
const char SendToMark[] = "(&N)";
constexpr int SendToMarkByte = 5;
const char PasteMark[] = "(&P)";
constexpr int PasteMarkByte = 9;

struct TVerbEntry {
    ULONG Attribute;  // 0: none asked for
    UINT Offset;      // the command's offset in the shell's item menu
};
// Indexed by TShellVerb.
constexpr TVerbEntry Verbs[] = {
    {SFGAO_CANLINK, 16}, {SFGAO_CANDELETE, 17}, {SFGAO_HASPROPSHEET, 19}, {SFGAO_CANCOPY, 25}, {0, 26},
};

struct TMenuTraits {
    static void Close(HMENU menu) { DestroyMenu(menu); }
};
using TMenuHandle = TUniqueHandle<HMENU, TMenuTraits>;

void ShowInvokeFailed()
{
    // Task-modal with no owner, as the application's own boxes are.
    MessageBoxA(nullptr, InvokeFailedText, InvokeFailedCaption,
                MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND);
}

// Runs the command at `offset` of the shell's menu; a refusal is reported.
bool InvokeOffset(IContextMenu* menu, HWND handle, UINT offset)
{
    CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof info;
    info.fMask = 0;
    info.hwnd = handle;
    info.lpVerb = MAKEINTRESOURCEA(offset);
    info.nShow = SW_SHOWNORMAL;
    if (SUCCEEDED(menu->InvokeCommand(&info))) return true;
    ShowInvokeFailed();
    return false;
}

// The shell's menu for the items, filled into `popup` as ShowContextMenu and
// InvokeVerb both want it.
bool FillShellMenu(IContextMenu* menu, HMENU popup)
{
    return SUCCEEDED(menu->QueryContextMenu(popup, 0, 1, TContextMenuEx::LastShellId, CMF_EXPLORE));
}

// The user's Send To folder, bound through the desktop; empty when there is none.
TComPtr<IShellFolder> BindSendToFolder(HWND handle, IShellFolder* desktop, IMalloc* malloc)
{
    TComPtr<IShellFolder> folder;
    LPITEMIDLIST raw = nullptr;
    const HRESULT result = SHGetSpecialFolderLocation(handle, CSIDL_SENDTO, &raw);
    const TMallocPidl location(raw, TMallocPidlDeleter(malloc));
    if (FAILED(result) || !location) return folder;
    if (FAILED(desktop->BindToObject(location.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder))))
        folder.Reset();
    return folder;
}

// Calls `visit(item, index)` for the Send To folder's first non-folder items
// in enumeration order, at most SendToMaxItems; `visit` returns false to stop.
template <typename TVisit>
void EnumerateSendTo(HWND handle, IShellFolder* sendTo, IMalloc* malloc, TVisit visit)
{
    TComPtr<IEnumIDList> enumerator;
    if (sendTo->EnumObjects(handle, SHCONTF_NONFOLDERS, &enumerator) != S_OK || !enumerator) return;
    for (int index = 0; index < TContextMenuEx::SendToMaxItems; ++index) {
        LPITEMIDLIST raw = nullptr;
        const HRESULT result = enumerator->Next(1, &raw, nullptr);
        const TMallocPidl item(raw, TMallocPidlDeleter(malloc));
        if (result != S_OK || !item) return;
        if (!visit(item.get(), index)) return;
    }
}

}  // namespace

TContextMenuEx::TContextMenuEx(TComponent* owner) : TComponent(owner) {}
TContextMenuEx::~TContextMenuEx() = default;

void TContextMenuEx::SetCMFileName(const TStringList* names)
{
    if (names) FCMFileName = *names;
}

void TContextMenuEx::ShowContextMenu(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidls, int count, POINT point)
{
    if (!handle || !folder || !pidls || count < 1 || count > ShellExt::MaxItems) return;
    TComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return;
    const TComPtr<IMalloc> malloc = ShellExt::TakeShellMalloc();
    if (!malloc) return;
    ShellExt::TItemCopies items(malloc.Get());
    if (!items.Take(pidls, count)) return;

    TComPtr<IContextMenu> menu;
    if (FAILED(folder->GetUIObjectOf(handle, items.Count(), items.Items(), IID_IContextMenu, nullptr,
                                     reinterpret_cast<void**>(&menu))) ||
        !menu)
        return;
    const TMenuHandle popup(CreatePopupMenu());
    if (!popup || !FillShellMenu(menu.Get(), popup.Get())) return;
    const bool sendToFilled = FillSendToMenu(handle, desktop.Get(), malloc.Get(), popup.Get());

    UINT id = 0;
    {
        const TMenuMessageForwarder forwarder(handle, menu.Get());
        id = static_cast<UINT>(TrackPopupMenu(popup.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0,
                                              handle, nullptr));
    }
    int sendToIndex = -1;
    if (sendToFilled && id >= SendToFirstId && id < SendToFirstId + SendToMaxItems) {
        sendToIndex = static_cast<int>(id - SendToFirstId);
        id = SendToCopyId;
    }
    if (id == 0) return;
    const bool invoked = InvokeOffset(menu.Get(), handle, id - 1);
    // A failed copy leaves the clipboard as it was: pasting that would send
    // whatever it happened to hold.
    if (sendToIndex >= 0 && invoked) SendToTarget(handle, desktop.Get(), malloc.Get(), sendToIndex);
}

bool TContextMenuEx::FillSendToMenu(HWND handle, IShellFolder* desktop, IMalloc* malloc, HMENU menu)
{
    const int position = FindMenuItem(menu, SendToMark, SendToMarkByte);
    if (position < 1) return false;
    const HMENU submenu = GetSubMenu(menu, position - 1);
    if (!submenu) return false;

    if (desktop && malloc) {
        if (const TComPtr<IShellFolder> sendTo = BindSendToFolder(handle, desktop, malloc)) {
            EnumerateSendTo(handle, sendTo.Get(), malloc, [&](LPCITEMIDLIST item, int index) {
                std::string caption;
                ShellExt::GetDisplayName(malloc, sendTo.Get(), item, SHGDN_NORMAL, caption);
                AppendMenuA(submenu, MF_STRING, SendToFirstId + static_cast<UINT>(index), caption.c_str());
                return true;
            });
        }
    }
    // The shell's own placeholder entry comes first.
    DeleteMenu(submenu, 0, MF_BYPOSITION);
    return true;
}

void TContextMenuEx::SendToTarget(HWND handle, IShellFolder* desktop, IMalloc* malloc, int index)
{
    if (!desktop || !malloc) return;
    const TComPtr<IShellFolder> sendTo = BindSendToFolder(handle, desktop, malloc);
    if (!sendTo) return;
    EnumerateSendTo(handle, sendTo.Get(), malloc, [&](LPCITEMIDLIST item, int at) {
        if (at != index) return true;
        InvokeVerb(handle, sendTo.Get(), item, svPaste);
        return false;
    });
}

bool TContextMenuEx::InvokeVerb(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidl, TShellVerb verb)
{
    if (!handle || !folder || !pidl || verb < svCreateLink || verb > svPaste) return false;
    const TVerbEntry& entry = Verbs[verb];
    ULONG attributes = 0x800F0177;
    if (folder->GetAttributesOf(1, &pidl, &attributes) != S_OK) return false;
    if (entry.Attribute && !(attributes & entry.Attribute)) return false;

    TComPtr<IContextMenu> menu;
    if (FAILED(folder->GetUIObjectOf(handle, 1, &pidl, IID_IContextMenu, nullptr, reinterpret_cast<void**>(&menu))) ||
        !menu)
        return false;
    const TMenuHandle popup(CreatePopupMenu());
    if (!popup || !FillShellMenu(menu.Get(), popup.Get())) return false;
    if (verb == svPaste && FindMenuItem(popup.Get(), PasteMark, PasteMarkByte) < 1) return false;
    return InvokeOffset(menu.Get(), handle, entry.Offset);
}

int TContextMenuEx::FindMenuItem(HMENU menu, const std::string& pattern, int position)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Type and state apart: a submenu's state word carries its entry
        // count where a separator's flag would be.
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &item)) continue;
        if ((item.fType & MFT_SEPARATOR) || (item.fState & (MFS_GRAYED | MFS_DISABLED))) continue;
        char text[255] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const char* found = std::strstr(text, pattern.c_str());
        if (found && found - text + 1 == position) return i + 1;
    }
    return -1;
}
