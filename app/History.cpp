/*
 * Moves a path to the front: a repeat is deleted first, a tenth entry last.
 */
#include "app/History.h"

#include "vcl/StringList.h"

void AddHistory(TStringList& history, const std::string& path)
{
    const int existing = history.IndexOf(path);
    if (existing >= 0) history.Delete(existing);
    history.Insert(0, path);
    if (history.Count() > kHistoryLimit) history.Delete(kHistoryLimit);
}
