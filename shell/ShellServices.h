// What the browsing components ask the shell about one item: its name, its
// icon, its order against another item of the same folder; and the program's
// table of file-list sort directions. Failures stay silent: a False result,
// an empty text, -1.
#pragma once

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "shellext/OleSession.h"

// The item's name in the form `flags` asks for (SHGDN_*), in the ANSI code
// page. False, with an empty name, when the folder gives none.
bool GetDisplayName(IShellFolder* folder, LPCITEMIDLIST item, DWORD flags, std::string& name);

// The same name as the shell gives it, in UTF-16: names the ANSI code page
// cannot hold survive. False, with an empty name, when the folder gives none.
bool GetWideDisplayName(IShellFolder* folder, LPCITEMIDLIST item, DWORD flags, std::wstring& name);

// Index into the system image list for a full list; SHGFI_PIDL is added to
// `flags`. I_IMAGENONE when the shell knows no icon: no picture rather than a
// wrong one.
int GetIconIndex(LPCITEMIDLIST pidl, UINT flags);

// The folder's order of a against b by name: negative, 0 (the same item) or
// positive; -1 when the folder cannot compare them.
int CompareItemIDs(IShellFolder* folder, LPCITEMIDLIST a, LPCITEMIDLIST b);

// The first dropped item's path (whatever its length), or empty when the
// drop holds none; the drop is finished either way.
std::wstring TakeFirstDroppedPath(HDROP drop);

// One factor (+1 or -1) per file-list column, shared by every file list; all 0
// until the first list fills.
extern int SortDirections[4];

// OLE and the shell's process-wide objects (the desktop folder and the
// allocator, Pidl.h) for the program's lifetime: the objects are held while
// OLE is up and given back before it goes, never in the static destruction
// after the program's end.
class TShellSession {
public:
    // OLE first; then the objects, when they are not held yet.
    TShellSession();
    // The objects given back, then OLE.
    ~TShellSession();
    TShellSession(const TShellSession&) = delete;
    TShellSession& operator=(const TShellSession&) = delete;

private:
    TOleSession FOle;
};
