#include "shell/FileItem.h"

#include "vcl/ViewSupport.h"

std::wstring LastWidePart(const std::wstring& parsingName)
{
    const std::size_t separator = parsingName.find_last_of(L"\\:");
    return separator == std::wstring::npos ? parsingName : parsingName.substr(separator + 1);
}

namespace {

// Where the locale's order of letters (case ignored), digits and the dot
// agrees with their code order, once upper case is folded: the dot before
// digits before letters. Any other character (the hyphen and the apostrophe
// are passed over by the locale's order) leaves the pair to the locale.
bool IsPlainNameCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.';
}

wchar_t Folded(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

int CompareInLocale(const std::wstring& a, const std::wstring& b)
{
    return lstrcmpiA(ViewText(a.c_str(), true).c_str(), ViewText(b.c_str(), true).c_str());
}

}  // namespace

int CompareFileNames(const std::wstring& a, const std::wstring& b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const wchar_t x = a[i], y = b[i];
        if (!IsPlainNameCharacter(x) || !IsPlainNameCharacter(y)) return CompareInLocale(a, b);
        if (Folded(x) != Folded(y)) return Folded(x) < Folded(y) ? -1 : 1;
    }
    // A name that goes on after the other: only plain characters may follow
    // for the shorter one to come first without the locale.
    const std::wstring& longer = a.size() < b.size() ? b : a;
    for (std::size_t i = common; i < longer.size(); ++i)
        if (!IsPlainNameCharacter(longer[i])) return CompareInLocale(a, b);
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

TNameKey NameKeyOf(const std::wstring& name)
{
    TNameKey key;
    key.Plain = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (!IsPlainNameCharacter(c)) {
            key.Plain = false;
            break;
        }
        if (i >= 16) continue;
        std::uint64_t& word = i < 8 ? key.First : key.Second;
        word |= static_cast<std::uint64_t>(Folded(c)) << (8 * (7 - i % 8));
    }
    return key;
}

int CompareKeyedNames(const std::wstring& a, const TNameKey& aKey, const std::wstring& b, const TNameKey& bKey)
{
    if (aKey.Plain && bKey.Plain) {
        if (aKey.First != bKey.First) return aKey.First < bKey.First ? -1 : 1;
        if (aKey.Second != bKey.Second) return aKey.Second < bKey.Second ? -1 : 1;
    }
    return CompareFileNames(a, b);
}

namespace {

template <typename T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int CompareSizes(const TFileFacts& a, const TFileFacts& b)
{
    const bool aShown = a.HasFindData && !a.IsFolder;
    const bool bShown = b.HasFindData && !b.IsFolder;
    if (aShown != bShown) return aShown ? 1 : -1;
    return aShown ? Order(a.Size, b.Size) : 0;
}

int CompareDates(const TFileFacts& a, const TFileFacts& b)
{
    if (a.HasFindData != b.HasFindData) return a.HasFindData ? 1 : -1;
    return a.HasFindData ? CompareFileTime(&a.LastWrite, &b.LastWrite) : 0;
}
