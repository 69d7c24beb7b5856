// The shell browsing unit: item identifier lists and the shell services the
// components share, the folder tree and the file list.
#pragma once

#include "shell/FileView.h"
#include "shell/FolderView.h"
#include "shell/Pidl.h"
#include "shell/ShellServices.h"
