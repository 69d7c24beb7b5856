// Renaming one item of a shell folder, as the tree and the list do when a
// label edit ends.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "shell/Pidl.h"

// Gives `item` (a one-item list of `folder`) the name `name` (ANSI code page,
// cut to 259 UTF-16 units). Any message the shell shows is owned by `owner`.
// On success `renamed` holds the item's new one-item list.
bool RenameShellItem(IShellFolder* folder, HWND owner, LPCITEMIDLIST item, const std::string& name, TPidl& renamed);
