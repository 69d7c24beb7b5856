// What the items of one folder share by kind, asked of the shell once per
// kind instead of once per item: under Wine the per-item type and icon lookup
// costs milliseconds, the in-folder name a third of one.
//
// A kind is a file extension, spelt as the file spells it (the shell's type
// name of an unregistered type repeats it), or "ordinary folder": a
// file-system folder without the system or read-only attribute and without a
// desktop.ini (which can give it an icon or a name of its own). The first
// item of each kind is asked the full way, and the rest of its kind look
// like it.
// Items that can look unlike their kind go the full way, one item at a time,
// and teach their kind nothing: types whose files carry their own icons
// (programs, shortcuts, icons, cursors, and every type whose registered icon
// is the file itself or comes from an icon handler, registered for the type,
// for all files of its extension or perceived type, or for the type the user
// chose), special folders (system or read-only, a desktop.ini, a mount point
// or other reparse point, a name ending in ".{CLSID}"), files whose name is
// all extension (".html"), items without find data, and every caption in a
// folder with a desktop.ini (it can rename its files).
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <functional>
#include <map>
#include <string>

struct TItemLook {
    std::string Caption;
    std::string TypeName;
    int Icon = -1;
};

class TItemKinds {
public:
    // `folderPidl`: the folder's full list; `folderPath`: its file-system
    // path, or empty; `renamesFiles`: it holds a desktop.ini.
    TItemKinds(IShellFolder* folder, LPCITEMIDLIST folderPidl, std::wstring folderPath, bool renamesFiles);

    // The caption, type name and icon of one item; `item` gives its list
    // (called only for the items the shell is asked about), `fileName` is its
    // in-folder parsing name, `attributes` its file attributes from its find
    // data (nullptr without), `icon` what the folder's IShellIcon gave (-1
    // for none).
    using TItemList = std::function<LPCITEMIDLIST()>;
    void Describe(const TItemList& item, const std::string& fileName, const std::wstring& wideName, bool isFolder,
                  const DWORD* attributes, int icon, TItemLook& look);

    // The per-item way: every text and the icon asked of the shell for this
    // item alone.
    static void DescribeAlone(IShellFolder* folder, LPCITEMIDLIST folderPidl, LPCITEMIDLIST item, int icon,
                              TItemLook& look);

    // Whether files of this extension (dot included) can carry icons of their own.
    static bool HasOwnIcons(const std::string& extension);
    // Whether a file-system item of this name and these file attributes may
    // look like others of its kind; false for the ones that are asked alone.
    static bool MayLookLikeItsKind(const std::wstring& name, DWORD attributes);

private:
    enum class TCaptionRule { FileName, WithoutExtension, AskEach };
    struct TKind {
        bool Looked = false;   // its first item was seen
        bool Learned = false;  // the rest look like it
        TCaptionRule Caption = TCaptionRule::AskEach;
        std::string TypeName;
        int Icon = -1;  // -1: unknown, an item that needs one is asked alone
    };
    TCaptionRule RuleOf(const std::string& caption, const std::string& fileName, std::size_t extension) const;

    // A sub-folder whose desktop.ini can give it a look of its own.
    bool HasDesktopIni(const std::wstring& name) const;

    IShellFolder* FFolder;
    LPCITEMIDLIST FFolderPidl;
    std::wstring FFolderPath;
    bool FRenamesFiles;
    std::map<std::string, TKind> FKinds;
};

// The tree's icons for the children of one node: every ordinary folder has
// the normal and the open icon of the first one; any other child (one that
// can carry an icon of its own, or is no file-system folder) is asked alone.
class TChildIcons {
public:
    // `folderPath`: the node's file-system path, or empty.
    TChildIcons(IShellFolder* folder, std::wstring folderPath, bool perItem);
    // Both icons of the child `item`, whose full list is `full`.
    void Get(LPCITEMIDLIST item, LPCITEMIDLIST full, int& normal, int& open);

private:
    IShellFolder* FFolder;
    std::wstring FFolderPath;
    bool FPerItem;
    bool FLearned = false;
    int FNormal = -1;
    int FOpen = -1;
};
