// Path helpers and the in-place conversion of one file, as the program uses them.
#pragma once

#include <string>

#include "conversion/FileStorePath.h"

class TStringList;

// folder + name, with a "\" between them unless the folder ends in one;
// empty when the folder is empty.
std::string JoinFolderFile(const std::string& folder, const std::string& name);
// The same for UTF-16 names, which hold what the ANSI code page cannot.
std::wstring JoinFolderFile(const std::wstring& folder, const std::wstring& name);

// Whether the path's directory attribute is set. A path whose attributes can't
// be read (a missing file) counts as a folder.
bool IsFolderPath(const std::string& path);
bool IsFolderPath(const std::wstring& path);
// Whether the path names a folder that is there: a missing file is not one, so
// a caller can hand it to ConvertFile and have it reported.
bool IsExistingFolder(const std::wstring& path);

// Rewrites the links of one file in place with the rule, for each of
// `keywords` in order; a file in which nothing changed is not written. Keeps
// the windows answering meanwhile. Raises EFileError with path.Shown() as %s.
// An ANSI path converts implicitly; a file whose name the ANSI code page can't
// hold is given as TFilePath(wideName, shownText).
void ConvertFile(const TFilePath& path, const TStringList& keywords);

// The status bar's text for a byte count, with the user's decimal separator.
std::string SizeToStr(long long bytes);

// The size of the first entry a file search for the path finds, or 0.
long long GetFileSizeByName(const std::string& path);
