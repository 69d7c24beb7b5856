// What the context-menu and drag-source tests stand on: OLE for the test
// thread, a counting shell allocator, a folder and a context menu of the
// test's own in front of the real shell, a Send To folder of the test's own,
// a visible host window, and real mouse and key input.
#pragma once

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vcl/ComPtr.h"

std::wstring Wide(const std::string& text);

// The unit takes its allocator from here while this lives: every block it
// hands out is counted until it comes back.
class TCountingMalloc final : public IMalloc {
public:
    TCountingMalloc();
    ~TCountingMalloc();
    TCountingMalloc(const TCountingMalloc&) = delete;
    TCountingMalloc& operator=(const TCountingMalloc&) = delete;

    std::size_t Live() const { return FLive.size(); }
    std::size_t Allocations() const { return FAllocations; }
    LONG References() const { return FRefs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&FRefs)); }
    void* STDMETHODCALLTYPE Alloc(SIZE_T size) override;
    void* STDMETHODCALLTYPE Realloc(void* block, SIZE_T size) override;
    void STDMETHODCALLTYPE Free(void* block) override;
    SIZE_T STDMETHODCALLTYPE GetSize(void* block) override { return FReal->GetSize(block); }
    int STDMETHODCALLTYPE DidAlloc(void* block) override { return FReal->DidAlloc(block); }
    void STDMETHODCALLTYPE HeapMinimize() override { FReal->HeapMinimize(); }

private:
    static HRESULT WINAPI Source(IMalloc** malloc);
    static TCountingMalloc* Current;
    TComPtr<IMalloc> FReal;  // the task allocator: the shell's blocks come from it too
    std::set<void*> FLive;
    std::size_t FAllocations = 0;
    LONG FRefs = 1;
};

// One entry of a context menu of the test's own.
struct TMenuEntry {
    UINT Offset;       // identifier minus the first identifier given
    std::string Text;  // CP932 bytes
    UINT Flags = MF_STRING;
    bool Submenu = false;  // a popup holding one placeholder entry
};

// A context menu of the test's own: fills the given entries that fit below
// the last identifier allowed, as a shell's menu does, records every
// command and every menu message it is handed, answers InvokeCommand with
// `InvokeResult`.
class TStandInMenu final : public IContextMenu3 {
public:
    explicit TStandInMenu(std::vector<TMenuEntry> entries) : FEntries(std::move(entries)) {}
    TStandInMenu(const TStandInMenu&) = delete;
    TStandInMenu& operator=(const TStandInMenu&) = delete;

    HRESULT InvokeResult = S_OK;
    std::vector<UINT_PTR> Verbs;  // in the order invoked
    std::vector<CMINVOKECOMMANDINFO> Infos;
    std::vector<UINT> Messages;  // menu messages forwarded
    std::vector<UINT> QueryFlags;
    std::vector<UINT> QueryLast;  // the highest identifier each fill was allowed
    LONG References() const { return FRefs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&FRefs)); }
    HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU menu, UINT index, UINT first, UINT last, UINT flags) override;
    HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR, UINT, UINT*, LPSTR, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HandleMenuMsg(UINT message, WPARAM, LPARAM) override;
    HRESULT STDMETHODCALLTYPE HandleMenuMsg2(UINT message, WPARAM, LPARAM, LRESULT* result) override;

private:
    std::vector<TMenuEntry> FEntries;
    LONG FRefs = 1;
};

// A real shell folder with the test in front: counts GetUIObjectOf calls,
// hands out `Menu` for context menus when set, and answers GetAttributesOf
// with `Attributes` when set.
class TStandInFolder final : public IShellFolder {
public:
    explicit TStandInFolder(TComPtr<IShellFolder> real) : FReal(std::move(real)) {}
    TStandInFolder(const TStandInFolder&) = delete;
    TStandInFolder& operator=(const TStandInFolder&) = delete;

    TStandInMenu* Menu = nullptr;
    std::optional<ULONG> Attributes;
    HRESULT AttributesResult = S_OK;
    int UIObjectCalls = 0;
    UINT LastItemCount = 0;
    LONG References() const { return FRefs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&FRefs)); }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*, ULONG*) override;
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList**) override;
    HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override;
    HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override;
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override;
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override;
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF*) override;
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void**) override;
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD, SHGDNF, STRRET*) override;
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override;

private:
    TComPtr<IShellFolder> FReal;
    LONG FRefs = 1;
};

// A real folder of the file system, and blocks of its items as the tree and
// the list hand them over: one-item lists one after another, then a terminator.
class TFolderItems {
public:
    explicit TFolderItems(const std::string& path);
    IShellFolder* Folder() const { return FFolder.Get(); }
    TComPtr<IShellFolder> FolderRef() const { return FFolder; }
    // The named items' block; an unknown name fails the test.
    std::vector<BYTE> Block(const std::vector<std::string>& names) const;

private:
    TComPtr<IShellFolder> FFolder;
};

// Hand-overs that must start nothing: a count of 0, below 0 or above 1024, a
// count beyond the block (`twoItems` holds two), no window, folder or block.
struct THandOver {
    HWND Handle;
    IShellFolder* Folder;
    LPCITEMIDLIST Pidls;
    int Count;
};
std::vector<THandOver> BadHandOvers(HWND handle, IShellFolder* folder, LPCITEMIDLIST twoItems);

// The user's Send To folder points to `path` while this lives (the registry's
// User Shell Folders value of the test prefix), and back afterwards.
class TSendToFolder {
public:
    explicit TSendToFolder(const std::string& path);
    ~TSendToFolder();
    TSendToFolder(const TSendToFolder&) = delete;
    TSendToFolder& operator=(const TSendToFolder&) = delete;

private:
    std::optional<std::string> FOldUser, FOldShell;
};

// A visible top-level window at a known place of the screen.
class THostWindow {
public:
    explicit THostWindow(RECT bounds = {100, 100, 400, 300});
    ~THostWindow();
    THostWindow(const THostWindow&) = delete;
    THostWindow& operator=(const THostWindow&) = delete;
    HWND Handle() const { return FHandle; }
    POINT Centre() const;
    // Runs on a left or right button press in the window, as a control's
    // handler would (with the message).
    std::function<void(UINT)> OnButtonDown;

private:
    HWND FHandle;
};

// Key presses (down, then up) through the system's input queue to `window`,
// which takes the focus; a menu's loop reads them once it starts.
void QueueKeys(HWND window, const std::vector<WORD>& keys);
// Real mouse input through the system's input queue.
void MoveMouse(POINT screen);
void MouseButton(DWORD flag);  // MOUSEEVENTF_LEFTDOWN and its kin
// Drops every pending message of this thread's queue.
void DrainQueue();
// The files a data object holds as CF_HDROP, in order (empty when none).
std::vector<std::string> FilesOf(IDataObject* data);
// The files the clipboard holds as CF_HDROP, in order (empty when none).
std::vector<std::string> ClipboardFiles();
void EmptyClipboardNow();
