// The folder history's list rule: newest first, at most nine, no two entries
// equal ignoring letter case.
#pragma once

#include <string>

class TStringList;

constexpr int kHistoryLimit = 9;

void AddHistory(TStringList& history, const std::string& path);
