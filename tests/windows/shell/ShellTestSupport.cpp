#include "ShellTestSupport.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <vector>

#include "shell/ShellServices.h"

namespace {

// --- the counting allocator ---------------------------------------------------------

void TrackHandedOut(void* block)
{
    // Current is null when no counting allocator is in use; blocks then pass untracked and the
    // proxies still work.
    if (TCountingMalloc::Current && block) TCountingMalloc::Current->Track(block);
}

// --- the proxies --------------------------------------------------------------------

class TEnumProxy : public IEnumIDList {
public:
    TEnumProxy(IEnumIDList* real, TCallCounts& calls) : FReal(real), FCalls(calls) { FReal->AddRef(); }
    virtual ~TEnumProxy() { FReal->Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        // Other interfaces are refused rather than asked of FReal, since an object from there
        // would hand out lists past the tracking in Next.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumIDList)) {
            *object = static_cast<IEnumIDList*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FCount; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = --FCount;
        if (count == 0) delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) override
    {
        ++FCalls["Next"];
        // The caller may pass null for fetched, yet tracking needs the number, so a local takes
        // it. Asked for 10 items and given 3, this tracks items[0] to items[2].
        ULONG got = 0;
        const HRESULT result = FReal->Next(count, items, &got);
        for (ULONG i = 0; i < got; ++i) TrackHandedOut(items[i]);
        if (fetched) *fetched = got;
        return result;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return FReal->Skip(count); }
    HRESULT STDMETHODCALLTYPE Reset() override { return FReal->Reset(); }
    HRESULT STDMETHODCALLTYPE Clone(IEnumIDList** clone) override { return FReal->Clone(clone); }

private:
    IEnumIDList* FReal;
    TCallCounts& FCalls;
    // Starts at 1 for the creator, who hands that reference on without another AddRef.
    ULONG FCount = 1;
};

class TFolderProxy : public IShellFolder {
public:
    TFolderProxy(IShellFolder* real, std::string path, TDesktopProxy& desktop, TCallCounts& calls,
                 std::function<bool(const std::string&)>& refuse)
        : FReal(real), FPath(std::move(path)), FDesktop(desktop), FCalls(calls), FRefuse(refuse)
    {
        FReal->AddRef();
    }
    virtual ~TFolderProxy() { FReal->Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IShellFolder)) {
            *object = static_cast<IShellFolder*>(this);
            AddRef();
            return S_OK;
        }
        ++FCalls["QueryInterface"];
        // A folder that cannot be read tells nothing of itself either: the
        // list cannot take it for a plain folder and read its directory.
        if (FRefuse && FRefuse(FPath)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The object that comes back is not wrapped, so calls made through it are neither counted
        // nor refused.
        return FReal->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FCount; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = --FCount;
        if (count == 0) delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND owner, IBindCtx* context, LPWSTR name, ULONG* eaten,
                                               LPITEMIDLIST* pidl, ULONG* attributes) override
    {
        ++FCalls["ParseDisplayName"];
        const HRESULT result = FReal->ParseDisplayName(owner, context, name, eaten, pidl, attributes);
        if (SUCCEEDED(result) && pidl) TrackHandedOut(*pidl);
        return result;
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** list) override
    {
        ++FCalls["EnumObjects"];
        *list = nullptr;
        // Refusal comes before the real folder is asked and with *list already null, so the caller
        // sees a failure and no enumerator.
        if (FRefuse && FRefuse(FPath)) return HRESULT_FROM_WIN32(ERROR_NOT_READY);
        IEnumIDList* real = nullptr;
        const HRESULT result = FReal->EnumObjects(owner, flags, &real);
        if (real) {
            *list = new TEnumProxy(real, FCalls);
            // The proxy added its own reference, so this one must go or the real enumerator would
            // leak. When real stays null, no proxy is made and *list remains null.
            real->Release();
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE BindToObject(LPCITEMIDLIST pidl, IBindCtx* context, REFIID iid, void** object) override
    {
        ++FCalls["BindToObject"];
        std::string path;
        // Asks FReal directly, so the lookup stays out of the GetDisplayNameOf counts. The name
        // serves twice: RefuseBind judges it here, and the new proxy keeps it as the path Refuse
        // judges later.
        GetDisplayName(FReal, pidl, SHGDN_FORPARSING, path);
        if (FDesktop.RefuseBind && FDesktop.RefuseBind(path)) {
            *object = nullptr;
            return E_FAIL;
        }
        const HRESULT result = FReal->BindToObject(pidl, context, iid, object);
        if (FAILED(result) || !IsEqualIID(iid, IID_IShellFolder)) return result;
        auto* real = static_cast<IShellFolder*>(*object);
        *object = static_cast<IShellFolder*>(new TFolderProxy(real, path, FDesktop, FCalls, FRefuse));
        real->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(LPCITEMIDLIST pidl, IBindCtx* context, REFIID iid, void** object) override
    {
        return FReal->BindToStorage(pidl, context, iid, object);
    }
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM column, LPCITEMIDLIST a, LPCITEMIDLIST b) override
    {
        ++FCalls["CompareIDs"];
        return FReal->CompareIDs(column, a, b);
    }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND owner, REFIID iid, void** object) override
    {
        return FReal->CreateViewObject(owner, iid, object);
    }
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT count, LPCITEMIDLIST* items, SFGAOF* attributes) override
    {
        ++FCalls["GetAttributesOf"];
        return FReal->GetAttributesOf(count, items, attributes);
    }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND owner, UINT count, LPCITEMIDLIST* items, REFIID iid, UINT* reserved,
                                            void** object) override
    {
        return FReal->GetUIObjectOf(owner, count, items, iid, reserved, object);
    }
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(LPCITEMIDLIST pidl, SHGDNF flags, STRRET* name) override
    {
        // Parsing names have a key of their own; the plain count does not include them.
        ++FCalls[(flags & SHGDN_FORPARSING) ? "GetDisplayNameOf(parsing)" : "GetDisplayNameOf"];
        return FReal->GetDisplayNameOf(pidl, flags, name);
    }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND owner, LPCITEMIDLIST pidl, LPCOLESTR name, SHGDNF flags,
                                        LPITEMIDLIST* out) override
    {
        ++FCalls["SetNameOf"];
        const HRESULT result = FReal->SetNameOf(owner, pidl, name, flags, out);
        // The list is freed before it could be tracked, so the counting allocator does not wait
        // for a block the caller was not given. The caller sees success with *out null.
        if (SUCCEEDED(result) && out && FDesktop.RenameWithoutList) {
            CoTaskMemFree(*out);
            *out = nullptr;
        }
        if (SUCCEEDED(result) && out && *out) TrackHandedOut(*out);
        return result;
    }

private:
    IShellFolder* FReal;
    std::string FPath;
    TDesktopProxy& FDesktop;
    TCallCounts& FCalls;
    // A reference to TDesktopProxy::Refuse, not a copy: a test may change it after folders were
    // bound and existing proxies follow.
    std::function<bool(const std::string&)>& FRefuse;
    ULONG FCount = 1;
};

std::wstring Wide(const std::string& text)
{
    // The length -1 makes the call convert and count the terminating null: "abc" gets a buffer of
    // 4, the call returns 4, and the resize to 3 drops the null.
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size())) - 1));
    return wide;
}

void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            // In a do loop, continue still runs the FindNextFileA condition. Without this skip the
            // recursion would enter the folder itself and its parent.
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            // DeleteFileA refuses read-only files, so the attributes are cleared first. The next
            // test uses data, read before the change, and still knows a folder from a file.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
            else DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &data));
        // An open search handle can keep the folder from being removed, so it is closed first.
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

}  // namespace

// --- the allocator seam ------------------------------------------------------------------

void InstallTestMalloc(IMalloc* malloc)
{
    // Holds the real allocator from the installing call until the call with null puts it back. The
    // calls must come in pairs: a second install in between would save the first test allocator as
    // the real one.
    static TComPtr<IMalloc> real;
    if (malloc) {
        real = ShellMalloc;
        // Adopt takes over a reference without adding one; this AddRef balances the Release made
        // when ShellMalloc is replaced.
        malloc->AddRef();
        ShellMalloc = TComPtr<IMalloc>::Adopt(malloc);
    } else {
        ShellMalloc = std::move(real);
    }
}

// --- TDesktopProxy ----------------------------------------------------------------------

TDesktopProxy::TDesktopProxy() : FReal(DesktopFolder)
{
    // Calls and Refuse are declared ahead of FReal, so they are already constructed when the proxy
    // takes references to them.
    DesktopFolder = TComPtr<IShellFolder>::Adopt(new TFolderProxy(FReal.Get(), "", *this, Calls, Refuse));
}

TDesktopProxy::~TDesktopProxy()
{
    // Runs before the members are destroyed, so the proxy is let go while Calls and Refuse still
    // exist.
    DesktopFolder = FReal;
}

// --- fixtures ---------------------------------------------------------------------------

TFixtureTree::TFixtureTree(const std::string& name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    FPath = std::string(temp) + name + "-" + std::to_string(GetTickCount());
    if (FPath.back() == '\\') FPath.pop_back();
    CreateDirectoryA(FPath.c_str(), nullptr);
}

TFixtureTree::~TFixtureTree()
{
    RemoveTree(FPath);
}

std::string TFixtureTree::Folder(const std::string& relative) const
{
    // CreateDirectoryA makes one level, so a nested folder needs its parent made first.
    const std::string path = At(relative);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

std::string TFixtureTree::File(const std::string& relative, std::size_t size) const
{
    const std::string path = At(relative);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string bytes(size, 'x');
    DWORD written = 0;
    if (size) WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    return path;
}

std::string TFixtureTree::Shortcut(const std::string& relative, const std::string& target) const
{
    const std::string path = At(relative);
    CoInitialize(nullptr);  // for the shell's link object; kept for the process
    TComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return path;
    link->SetPath(target.c_str());
    auto file = link.As<IPersistFile>(IID_IPersistFile);
    if (file) file->Save(Wide(path).c_str(), TRUE);
    return path;
}

void SetLastWrite(const std::string& path, WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    // The third field is the day of the week, which SystemTimeToFileTime ignores.
    SYSTEMTIME local{year, month, 0, day, hour, minute, second, 0};
    FILETIME localTime{}, utc{};
    SystemTimeToFileTime(&local, &localTime);
    // Applies the time-zone bias in force now, not that of the given date; FileTimeToLocalFileTime
    // under the same settings gives the same hour back.
    LocalFileTimeToFileTime(&localTime, &utc);
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileA open a folder, so folders can be given times
    // too.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    SetFileTime(file, nullptr, nullptr, &utc);
    CloseHandle(file);
}

void SetHidden(const std::string& path)
{
    SetFileAttributesA(path.c_str(), GetFileAttributesA(path.c_str()) | FILE_ATTRIBUTE_HIDDEN);
}

// Goes through whatever DesktopFolder holds now: while a TDesktopProxy lives, the call adds one to
// its ParseDisplayName count and the list is tracked. A failure shows only in the returned list,
// which callers must test.
TPidl ParsePath(const std::string& path)
{
    std::wstring wide = Wide(path);
    TPidl pidl;
    ULONG eaten = 0;
    DesktopFolder->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, &PidlOut(pidl), nullptr);
    return pidl;
}

THostForm::THostForm() : TForm(nullptr)
{
    SetBounds(0, 0, 640, 480);
}
