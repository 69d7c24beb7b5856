#include "cli/LinkRead.h"

void TPageLinks::Clear()
{
    FLinks.clear();
    FCopies.clear();
}

void TPageLinks::Link(const TextLink& link)
{
    if (link.InText) {
        FLinks.push_back(link);
        return;
    }
    const std::string_view url = FCopies.emplace_back(link.Url);
    FLinks.push_back({.Line = link.Line, .Url = url, .NewUrl = url.substr(url.size() - link.NewUrl.size())});
}
