// Path helpers and the in-place conversion of one file, as the program uses them.
#pragma once

#include <string>

class TStringList;

// folder + name, with a "\" between them unless the folder ends in one;
// empty when the folder is empty.
std::string JoinFolderFile(const std::string& folder, const std::string& name);

// Whether the path's directory attribute is set. A path whose attributes can't
// be read (a missing file) counts as a folder.
bool IsFolderPath(const std::string& path);

// Rewrites the links of one file in place with the rule, for each of
// `keywords` in order; a file in which nothing changed is not written. Keeps
// the windows answering meanwhile. Raises EFileError.
void ConvertFile(const std::string& path, const TStringList& keywords);

// The status bar's text for a byte count, with the user's decimal separator.
std::string SizeToStr(long long bytes);

// The size of the first entry a file search for the path finds, or 0.
long long GetFileSizeByName(const std::string& path);
