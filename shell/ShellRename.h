// Renaming one item of a shell folder, as the tree and the list do when a
// label edit ends.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "shell/Pidl.h"

// Gives `item` (a one-item list of `folder`) the name `name` (ANSI code
// page). Any message the shell shows is owned by `owner`. An empty name, or
// one whose full path would pass the 259 characters a path can hold, is
// refused before the shell is asked. On success `renamed` holds the item's
// new one-item list: the one the shell handed back, or the one its new name
// parses to when the shell handed back none.
bool RenameShellItem(IShellFolder* folder, HWND owner, LPCITEMIDLIST item, const std::string& name, TPidl& renamed);
