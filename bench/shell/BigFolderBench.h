// The file list over one folder of many pages: fill, leave, select all, sort
// by each column, refresh, memory per item and over repeated visits, and how
// long a message waits during a fill. See README.md.
// `folder`, when given, holds the pages already (named page0.html ...);
// otherwise they are made under the temporary folder.
#pragma once

#include <string>

int BigFolderBench(int pages, int visits, const std::string& folder);
