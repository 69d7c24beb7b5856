// An ordered list of strings with a search that ignores letter case.
#pragma once

#include <string>
#include <vector>

class TStringList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& operator[](int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    void Add(const std::string& item) { FItems.push_back(item); }
    void Insert(int index, const std::string& item) { FItems.insert(FItems.begin() + index, item); }
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    void Clear() { FItems.clear(); }
    // Index of the first entry equal to `item` ignoring letter case (in the
    // user's locale on Windows), or -1.
    int IndexOf(const std::string& item) const;
    const std::vector<std::string>& Items() const { return FItems; }

private:
    std::vector<std::string> FItems;
};
