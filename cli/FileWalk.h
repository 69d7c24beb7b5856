// Finding the files a converter argument names. On Windows folders are read
// and files named by their UTF-16 names, so that names the ANSI code page
// can't hold are converted too.
#pragma once

#include <string>
#include <vector>

#include "conversion/FileStorePath.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

enum class TPathKind { File, Folder, Missing };

// What a path names (a symbolic link counts as what it leads to).
TPathKind KindOfPath(const TFilePath& path);

// Whether the name ends in .html, .htm or .shtml, letter case ignored.
bool HasHtmlExtension(const std::string& name);

// Something the walk could not see, so that pages may have been passed over:
// a folder that can't be read (or read to its end), an entry that can't be examined.
struct TWalkFailure {
    std::string Path;
    const char* What;  // "folder cannot be read", ...
    int SystemError;   // errno, or GetLastError on Windows
};

// The calls the walk makes to read a folder. Tests put their own in place to
// make a listing fail in ways a file system won't on demand.
struct TFolderCalls {
#ifdef _WIN32
    HANDLE (*FindFirst)(const wchar_t* pattern, WIN32_FIND_DATAW* data);
    BOOL (*FindNext)(HANDLE find, WIN32_FIND_DATAW* data);
#else
    DIR* (*Open)(const char* path);
    dirent* (*Next)(DIR* dir);                                    // sets errno when the listing ends on an error
    int (*Examine)(DIR* dir, const char* name, struct stat* st);  // the entry itself, not what it links to
#endif
};
const TFolderCalls& SystemFolderCalls();

// The HTML files of a folder (and with `recursive` of its sub-folders), in
// name order, folders' files after the folder's own. Symbolic links and
// junctions inside the folder are not followed. What could not be read is
// added to `failures`.
void ListHtmlFiles(const TFilePath& folder, bool recursive, std::vector<TFilePath>& files,
                   std::vector<TWalkFailure>& failures, const TFolderCalls& calls = SystemFolderCalls());
