/*
 * Searches from the front with lstrcmpiA on Windows and strcasecmp elsewhere, so among equal
 * entries the lowest index is returned.
 */
#include "vcl/StringList.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <strings.h>
#endif

int TStringList::IndexOf(const std::string& item) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i) {
#ifdef _WIN32
        const bool equal = lstrcmpiA(FItems[i].c_str(), item.c_str()) == 0;
#else
        const bool equal = strcasecmp(FItems[i].c_str(), item.c_str()) == 0;
#endif
        if (equal) return static_cast<int>(i);
    }
    return -1;
}
