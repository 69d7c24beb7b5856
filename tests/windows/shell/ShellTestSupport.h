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
#include "tests/windows/CountingMalloc.h"
#include "vcl/Forms.h"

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
