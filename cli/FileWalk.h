// Finding the files a converter argument names. On Windows folders are read
// and files named by their UTF-16 names, so that names the ANSI code page
// can't hold are converted too.
#pragma once

#include <string>
#include <vector>

#include "conversion/FileStorePath.h"

enum class TPathKind { File, Folder, Missing };

// What a path names (a symbolic link counts as what it leads to).
TPathKind KindOfPath(const TFilePath& path);

// Whether the name ends in .html, .htm or .shtml, letter case ignored.
bool HasHtmlExtension(const std::string& name);

// The HTML files of a folder (and with `recursive` of its sub-folders), in
// name order, folders' files after the folder's own. Symbolic links inside the
// folder are not followed. Folders that can't be read are reported in `unreadable`.
void ListHtmlFiles(const TFilePath& folder, bool recursive, std::vector<TFilePath>& files,
                   std::vector<std::string>& unreadable);
