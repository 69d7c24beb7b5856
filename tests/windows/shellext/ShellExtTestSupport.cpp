#include "tests/windows/shellext/ShellExtTestSupport.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include "shellext/OleSession.h"
#include "shellext/ShellItems.h"

namespace {

// OLE for the test thread, as the program sets it up at start.
class TOleEnvironment : public testing::Environment {
public:
    // The test framework calls this before the first test and TearDown after the last, so one
    // session spans all the fixtures that register drop targets.
    void SetUp() override { FSession = std::make_unique<TOleSession>(); }
    void TearDown() override { FSession.reset(); }

private:
    std::unique_ptr<TOleSession> FSession;
};
// The variable exists for its initialiser, which registers the environment before main runs. The
// framework takes ownership of the object and deletes it.
[[maybe_unused]] testing::Environment* const OleEnvironment = testing::AddGlobalTestEnvironment(new TOleEnvironment);

// Ends in a backslash so that a subkey's name can be appended directly.
const char ShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";

// An empty result stands for a missing key or value, which WriteValue turns back into a deletion.
// The text is read unexpanded, so environment variables in it survive being saved and restored.
std::optional<std::string> ReadValue(const std::string& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (ShellFoldersKey + key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    char value[MAX_PATH * 2] = "";
    DWORD size = sizeof value;
    const LONG result = RegQueryValueExA(handle, "SendTo", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) return std::nullopt;
    return std::string(value);
}

// Without a value the entry is deleted, which restores a state in which there was none.
void WriteValue(const std::string& key, const std::optional<std::string>& value, DWORD type)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, (ShellFoldersKey + key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return;
    // The stored size includes the terminating zero: a path of 4 characters is written as 5 bytes.
    if (value)
        RegSetValueExA(handle, "SendTo", 0, type, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>(value->size() + 1));
    else
        RegDeleteValueA(handle, "SendTo");
    RegCloseKey(handle);
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        // Null for messages that arrive before the constructor has stored the object's address.
        auto* host = reinterpret_cast<THostWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // Called synchronously: a handler that starts a drag keeps this message open until the
        // drag ends.
        if (host && host->OnButtonDown) host->OnButtonDown(message);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Button events leave the coordinates at zero; without the move flag they are not used.
INPUT MouseInput(DWORD flags, LONG x = 0, LONG y = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

std::wstring Wide(const std::string& text)
{
    // With length -1 the size counts the terminating zero: "abc" gives 4, and the string is cut
    // back to 3 below.
    const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), size);
    wide.resize(static_cast<std::size_t>(size - 1));
    return wide;
}

// --- TCountingMalloc ------------------------------------------------------------

TCountingMalloc* TCountingMalloc::Current = nullptr;

// One instance at a time: Current is shared, and a second one would take over the first one's
// place.
TCountingMalloc::TCountingMalloc()
{
    CoGetMalloc(1, &FReal);
    Current = this;
    ShellExt::MallocSource = &Source;
}

TCountingMalloc::~TCountingMalloc()
{
    // The source is switched back before Current is cleared, so Source is no longer the way to an
    // allocator when the pointer becomes null.
    ShellExt::MallocSource = &SHGetMalloc;
    Current = nullptr;
}

HRESULT WINAPI TCountingMalloc::Source(IMalloc** malloc)
{
    *malloc = Current;
    // The caller receives a reference of its own and has to release it; the drag tests check that
    // the count returns to 1.
    Current->AddRef();
    return S_OK;
}

HRESULT TCountingMalloc::QueryInterface(REFIID iid, void** object)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMalloc)) {
        *object = static_cast<IMalloc*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

void* TCountingMalloc::Alloc(SIZE_T size)
{
    void* block = FReal->Alloc(size);
    // FLive holds the blocks not yet given back, while FAllocations keeps growing, so a test can
    // tell "nothing leaked" from "nothing allocated".
    if (block) FLive.insert(block), ++FAllocations;
    return block;
}

void* TCountingMalloc::Realloc(void* block, SIZE_T size)
{
    void* moved = FReal->Realloc(block, size);
    // The entry follows the block to its new address. A block that was not tracked stays
    // untracked, and after a failed call the old one remains live.
    if (moved && FLive.erase(block)) FLive.insert(moved);
    return moved;
}

void TCountingMalloc::Free(void* block)
{
    // Blocks not handed out here, null included, are not in the set and simply pass through.
    FLive.erase(block);
    FReal->Free(block);
}

// --- TStandInMenu ---------------------------------------------------------------

HRESULT TStandInMenu::QueryInterface(REFIID iid, void** object)
{
    // One pointer serves all of these interfaces, since IContextMenu3 derives from IContextMenu2
    // and that from IContextMenu.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IContextMenu) || IsEqualIID(iid, IID_IContextMenu2) ||
        IsEqualIID(iid, IID_IContextMenu3)) {
        *object = static_cast<IContextMenu3*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT TStandInMenu::QueryContextMenu(HMENU menu, UINT index, UINT first, UINT last, UINT flags)
{
    QueryFlags.push_back(flags);
    QueryLast.push_back(last);
    UINT highest = 0;
    for (const TMenuEntry& entry : FEntries) {
        // Entries beyond the caller's range are left out: with first 1 and last 100, offset 120
        // would need id 121.
        if (first + entry.Offset > last) continue;
        UINT_PTR id = first + entry.Offset;
        UINT itemFlags = entry.Flags | MF_BYPOSITION;
        if (entry.Submenu) {
            // For a popup entry the id parameter carries the submenu's handle, so the command id
            // goes to the greyed placeholder inside it. Once inserted, the submenu is destroyed
            // along with its parent.
            HMENU submenu = CreatePopupMenu();
            AppendMenuA(submenu, MF_STRING | MF_GRAYED, first + entry.Offset, "(なし)");
            id = reinterpret_cast<UINT_PTR>(submenu);
            itemFlags |= MF_POPUP;
        }
        // The position advances for inserted entries alone, so skipped ones leave no gap.
        InsertMenuA(menu, index++, itemFlags, id, entry.Text.c_str());
        highest = std::max(highest, entry.Offset);
    }
    // The result's code is the highest offset used plus one, not the number of entries: offsets 0,
    // 2 and 5 give 6.
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, highest + 1);
}

HRESULT TStandInMenu::InvokeCommand(CMINVOKECOMMANDINFO* info)
{
    // Kept as a number, which for a command chosen by id is its offset from the first id.
    Verbs.push_back(reinterpret_cast<UINT_PTR>(info->lpVerb));
    // A shallow copy: strings the structure points to are valid no longer than the caller keeps
    // them.
    Infos.push_back(*info);
    return InvokeResult;
}

HRESULT TStandInMenu::HandleMenuMsg(UINT message, WPARAM, LPARAM)
{
    Messages.push_back(message);
    return S_OK;
}

HRESULT TStandInMenu::HandleMenuMsg2(UINT message, WPARAM, LPARAM, LRESULT* result)
{
    Messages.push_back(message);
    // Callers may pass no place for the result.
    if (result) *result = 0;
    return S_OK;
}

// --- TStandInFolder -------------------------------------------------------------

HRESULT TStandInFolder::QueryInterface(REFIID iid, void** object)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IShellFolder)) {
        *object = static_cast<IShellFolder*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT TStandInFolder::ParseDisplayName(HWND window, IBindCtx* context, LPWSTR name, ULONG* eaten,
                                         PIDLIST_RELATIVE* pidl, ULONG* attributes)
{
    return FReal->ParseDisplayName(window, context, name, eaten, pidl, attributes);
}

HRESULT TStandInFolder::EnumObjects(HWND window, SHCONTF flags, IEnumIDList** list)
{
    return FReal->EnumObjects(window, flags, list);
}

HRESULT TStandInFolder::BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx* context, REFIID iid, void** object)
{
    return FReal->BindToObject(pidl, context, iid, object);
}

HRESULT TStandInFolder::BindToStorage(PCUIDLIST_RELATIVE pidl, IBindCtx* context, REFIID iid, void** object)
{
    return FReal->BindToStorage(pidl, context, iid, object);
}

HRESULT TStandInFolder::CompareIDs(LPARAM how, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b)
{
    return FReal->CompareIDs(how, a, b);
}

HRESULT TStandInFolder::CreateViewObject(HWND window, REFIID iid, void** object)
{
    return FReal->CreateViewObject(window, iid, object);
}

HRESULT TStandInFolder::GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items, SFGAOF* attributes)
{
    // A set failure comes first, then fixed attributes, then the real folder's answer. Fixed
    // attributes replace the caller's mask whatever bits it asked for.
    if (AttributesResult != S_OK) return AttributesResult;
    if (Attributes) {
        *attributes = *Attributes;
        return S_OK;
    }
    return FReal->GetAttributesOf(count, items, attributes);
}

HRESULT TStandInFolder::GetUIObjectOf(HWND window, UINT count, PCUITEMID_CHILD_ARRAY items, REFIID iid,
                                      UINT* reserved, void** object)
{
    // Counted before the request is answered, so one that fails counts too, and zero proves that
    // the folder was never asked.
    ++UIObjectCalls;
    LastItemCount = count;
    if (Menu && IsEqualIID(iid, IID_IContextMenu)) return Menu->QueryInterface(iid, object);
    return FReal->GetUIObjectOf(window, count, items, iid, reserved, object);
}

HRESULT TStandInFolder::GetDisplayNameOf(PCUITEMID_CHILD pidl, SHGDNF flags, STRRET* name)
{
    return FReal->GetDisplayNameOf(pidl, flags, name);
}

HRESULT TStandInFolder::SetNameOf(HWND window, PCUITEMID_CHILD pidl, LPCWSTR name, SHGDNF flags,
                                  PITEMID_CHILD* result)
{
    return FReal->SetNameOf(window, pidl, name, flags, result);
}

// --- TFolderItems ---------------------------------------------------------------

TFolderItems::TFolderItems(const std::string& path)
{
    TComPtr<IShellFolder> desktop;
    SHGetDesktopFolder(&desktop);
    std::wstring wide = Wide(path);
    LPITEMIDLIST pidl = nullptr;
    ULONG eaten = 0;
    desktop->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &pidl, nullptr);
    // If the path cannot be parsed, no folder is bound; freeing the null list afterwards is
    // harmless.
    if (pidl) desktop->BindToObject(pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&FFolder));
    CoTaskMemFree(pidl);
}

// Lays the items end to end in one buffer, the form in which StartShellDrag takes a selection.
std::vector<BYTE> TFolderItems::Block(const std::vector<std::string>& names) const
{
    std::vector<BYTE> block;
    for (const std::string& name : names) {
        std::wstring wide = Wide(name);
        LPITEMIDLIST pidl = nullptr;
        ULONG eaten = 0;
        FFolder->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &pidl, nullptr);
        EXPECT_NE(pidl, nullptr) << name;
        if (!pidl) continue;
        const auto* bytes = reinterpret_cast<const BYTE*>(pidl);
        // The size field counts its own two bytes but not the terminator behind the item. Items of
        // 20 and 30 bytes therefore make a block of 52 with the final zeros.
        block.insert(block.end(), bytes, bytes + pidl->mkid.cb);
        CoTaskMemFree(pidl);
    }
    // Two zero bytes read as an item of size 0, which ends the list. With no names they are the
    // whole block.
    block.push_back(0);
    block.push_back(0);
    return block;
}

// Expects a block of exactly two items. The first four rows vary the count, with 3 and 1025 asking
// for more than is there; the last three keep the right count and leave out one argument.
std::vector<THandOver> BadHandOvers(HWND handle, IShellFolder* folder, LPCITEMIDLIST twoItems)
{
    return {
        {handle, folder, twoItems, 0},  {handle, folder, twoItems, -1}, {handle, folder, twoItems, 1025},
        {handle, folder, twoItems, 3},  {nullptr, folder, twoItems, 2}, {handle, nullptr, twoItems, 2},
        {handle, folder, nullptr, 2},
    };
}

// --- TSendToFolder --------------------------------------------------------------

TSendToFolder::TSendToFolder(const std::string& path)
    : FOldUser(ReadValue("User Shell Folders")), FOldShell(ReadValue("Shell Folders"))
{
    // The old values were read in the initialiser list, before these lines overwrite them.
    WriteValue("User Shell Folders", path, REG_EXPAND_SZ);
    WriteValue("Shell Folders", path, REG_SZ);
}

TSendToFolder::~TSendToFolder()
{
    // A value that did not exist before is removed again, not left behind as an empty string.
    WriteValue("User Shell Folders", FOldUser, REG_EXPAND_SZ);
    WriteValue("Shell Folders", FOldShell, REG_SZ);
}

// --- THostWindow ----------------------------------------------------------------

THostWindow::THostWindow(RECT bounds)
{
    // A static initialiser runs once, since registering the same class name a second time would
    // fail.
    static const ATOM windowClass = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "ShellExtTestHost";
        return RegisterClassA(&wc);
    }();
    (void)windowClass;
    // A popup without a frame, so the bounds are also the client area. They are edges, not sizes:
    // left 500 and right 800 make a width of 300.
    FHandle = CreateWindowExA(0, "ShellExtTestHost", "host", WS_POPUP | WS_VISIBLE, bounds.left, bounds.top,
                              bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    // Ties the window to its object for HostProc, which does nothing on a button press until this
    // is set.
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetForegroundWindow(FHandle);
    DrainQueue();
}

THostWindow::~THostWindow()
{
    // The window goes while the object it points to still exists.
    DestroyWindow(FHandle);
    DrainQueue();
}

POINT THostWindow::Centre() const
{
    RECT rect;
    GetWindowRect(FHandle, &rect);
    // Bounds of {500, 100, 800, 300} give (650, 200), in screen coordinates as MoveMouse expects.
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// --- input ------------------------------------------------------------------------

void QueueKeys(HWND window, const std::vector<WORD>& keys)
{
    // Keystrokes go to the focused window's thread through the system's input
    // queue, behind which the characters a menu loop translates them into
    // come first, as they do when a person types.
    SetForegroundWindow(window);
    // Focus can be set for windows of the calling thread, so this must run on the thread that owns
    // the window.
    SetFocus(window);
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        // A press and then a release for every key, so one key makes two events.
        for (DWORD flags : {0ul, static_cast<DWORD>(KEYEVENTF_KEYUP)}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = key;
            input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        }
    }
    // Sent in one call, which keeps other input from slipping in between the events.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void MoveMouse(POINT screen)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Absolute positions run from 0 to 65535 across the primary screen: at a width of 1024, x 1023
    // becomes 65535 and x 512 becomes 32800.
    INPUT input = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, MulDiv(screen.x, 65535, width - 1),
                             MulDiv(screen.y, 65535, height - 1));
    SendInput(1, &input, sizeof input);
    // Puts the cursor on the exact pixel, whatever the scaling rounded it to.
    SetCursorPos(screen.x, screen.y);
}

// The event takes effect where the cursor is, so MoveMouse has to come first.
void MouseButton(DWORD flag)
{
    INPUT input = MouseInput(flag);
    SendInput(1, &input, sizeof input);
}

void DrainQueue()
{
    MSG message;
    // Returns once the queue is empty and does not wait for input still to come. A dispatched
    // handler can run a loop of its own, so a single call may last for a whole drag or menu.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

namespace {
std::vector<std::string> FilesOfDrop(HDROP drop)
{
    std::vector<std::string> files;
    // This index asks for the number of files instead of a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH] = "";
        DragQueryFileA(drop, i, path, sizeof path);
        files.push_back(path);
    }
    return files;
}
}  // namespace

std::vector<std::string> FilesOf(IDataObject* data)
{
    std::vector<std::string> files;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    // A data object without a file list gives an empty result, not a failure.
    if (FAILED(data->GetData(&format, &medium))) return files;
    files = FilesOfDrop(static_cast<HDROP>(GlobalLock(medium.hGlobal)));
    // Unlocked after the names have been copied and before the medium is released, which may free
    // the memory.
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return files;
}

std::vector<std::string> ClipboardFiles()
{
    std::vector<std::string> files;
    if (!OpenClipboard(nullptr)) return files;
    // The clipboard keeps ownership of the handle, so it is read before closing and not freed
    // here.
    if (HANDLE data = GetClipboardData(CF_HDROP)) files = FilesOfDrop(static_cast<HDROP>(data));
    CloseClipboard();
    return files;
}

void EmptyClipboardNow()
{
    // Does nothing if another window holds the clipboard open; the old contents then remain.
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}
