// What the shell tests (and the shell benchmark) stand on: a counting shell
// allocator, a desktop folder that counts the calls made through it and can
// refuse to enumerate chosen folders, fixture folder trees, and a hidden host
// window for the components.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "shell/Pidl.h"
#include "vcl/Forms.h"

// Stands in for ShellMalloc while it lives: forwards to the real allocator and
// keeps the blocks it handed out, plus the lists the shell handed out through
// a TFolderProxy, so a test can see that every one was given back. A block
// given back is held until the allocator goes (its address cannot come back
// for another block meanwhile), so giving it back twice fails the test.
class TCountingMalloc : public IMalloc {
public:
    TCountingMalloc();
    ~TCountingMalloc();
    TCountingMalloc(const TCountingMalloc&) = delete;
    TCountingMalloc& operator=(const TCountingMalloc&) = delete;

    // Blocks handed out and not given back yet.
    std::size_t Live() const { return FLive.size(); }
    std::size_t Allocations() const { return FAllocations; }
    // Counts a block the shell made as handed out through this allocator.
    void Track(void* block);
    // A refused allocation from now on (0: never).
    std::size_t RefuseAfter = 0;
    // Only the allocation of that number (counted by Allocations) refused (0: none).
    std::size_t RefuseOnly = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    void* STDMETHODCALLTYPE Alloc(SIZE_T size) override;
    void* STDMETHODCALLTYPE Realloc(void* block, SIZE_T size) override;
    void STDMETHODCALLTYPE Free(void* block) override;
    SIZE_T STDMETHODCALLTYPE GetSize(void* block) override;
    int STDMETHODCALLTYPE DidAlloc(void* block) override;
    void STDMETHODCALLTYPE HeapMinimize() override;

    static TCountingMalloc* Current;

private:
    TComPtr<IMalloc> FReal;
    std::set<void*> FLive;
    std::set<void*> FGivenBack;
    std::size_t FAllocations = 0;
};

// Calls made through TFolderProxy objects, by method name.
using TCallCounts = std::map<std::string, std::size_t>;

// Stands in for DesktopFolder while it lives: every folder bound through it is
// wrapped too. Each call is counted; a folder whose parsing name `Refuse`
// accepts cannot be enumerated (what a drive without a medium does), one that
// `RefuseBind` accepts cannot be bound.
class TDesktopProxy {
public:
    TDesktopProxy();
    ~TDesktopProxy();
    TDesktopProxy(const TDesktopProxy&) = delete;
    TDesktopProxy& operator=(const TDesktopProxy&) = delete;

    TCallCounts Calls;
    std::function<bool(const std::string& path)> Refuse;
    // A folder whose parsing name this accepts cannot be bound from the desktop.
    std::function<bool(const std::string& path)> RefuseBind;
    // Renames report success without handing back the item's new list, as
    // some shells' folders do.
    bool RenameWithoutList = false;

private:
    TComPtr<IShellFolder> FReal;
};

// A folder tree of the test's own under the temporary folder, removed with
// everything in it at the end.
class TFixtureTree {
public:
    explicit TFixtureTree(const std::string& name);
    ~TFixtureTree();
    TFixtureTree(const TFixtureTree&) = delete;
    TFixtureTree& operator=(const TFixtureTree&) = delete;

    const std::string& Path() const { return FPath; }
    std::string At(const std::string& relative) const { return FPath + "\\" + relative; }
    std::string Folder(const std::string& relative) const;
    std::string File(const std::string& relative, std::size_t size = 0) const;
    // A shortcut (.lnk) to `target`.
    std::string Shortcut(const std::string& relative, const std::string& target) const;

private:
    std::string FPath;
};

void SetLastWrite(const std::string& path, WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second);
void SetHidden(const std::string& path);

// A path's full list through the real desktop.
TPidl ParsePath(const std::string& path);

// A hidden top-level window for the components.
class THostForm : public TForm {
public:
    THostForm();
};
