// What the link check asks of the file system: the names a page's folder
// holds, read once from its listing (never "does this spelling exist?", which
// Windows answers yes to in any letter case and Linux no), and names in one
// form to compare: UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/FileStorePath.h"

// The folder a page lies in, as a key for the listing and a path to read it by.
TFilePath FolderOfPage(const TFilePath& page);

// The folder's path as a key that tells every folder apart (UTF-8 on Windows,
// where the ANSI form may not).
std::string FolderKey(const TFilePath& folder);

// The names of the folder's entries (files and folders) in UTF-8. False, with
// the system's error code, when it can't be read.
bool ReadFolderNames(const TFilePath& folder, std::vector<std::string>& names, int& error);

// A name as the page writes it (code page 932, or UTF-8) in UTF-8. Bytes the
// code page does not map are kept as they are.
std::string PageNameToUtf8(std::string_view name, bool codePage932);

// A UTF-8 name as messages show it (the ANSI code page on Windows), and back.
std::string Utf8ToShown(std::string_view name);
// The same without a copy where the two forms are one (on POSIX systems, and
// ASCII names); otherwise the shown form is made in `scratch`.
std::string_view Utf8ToShown(std::string_view name, std::string& scratch);
std::string ShownToUtf8(const std::string& text);
