// The shell browsing unit: item identifier lists and the shell services the
// components share, the folder tree, the file list and the folder combo box.
#pragma once

#include "shell/ComboView.h"
#include "shell/FileView.h"
#include "shell/FolderView.h"
#include "shell/Pidl.h"
#include "shell/ShellServices.h"
