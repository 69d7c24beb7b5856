// Which items the list may describe by their kind, and which it asks alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "shell/ItemKinds.h"

namespace {

TEST(ItemKinds, ItemsThatCanLookUnlikeTheirKindAreAskedAlone)
{
    const struct {
        const wchar_t* Name;
        DWORD Attributes;
        bool LikeItsKind;
    } cases[] = {
        {L"plain", FILE_ATTRIBUTE_DIRECTORY, true},
        {L"page.html", FILE_ATTRIBUTE_ARCHIVE, true},
        {L"x.html.bak", FILE_ATTRIBUTE_NORMAL, true},
        // A volume mounted on a folder, a junction, a linked file.
        {L"volume", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, false},
        {L"linked.html", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, false},
        // A folder the shell shows as the object of its class.
        {L"tools.{21EC2020-3AEA-1069-A2DD-08002B30309D}", FILE_ATTRIBUTE_DIRECTORY, false},
        {L"tools.{21ec2020-3aea-1069-a2dd-08002b30309d}", FILE_ATTRIBUTE_DIRECTORY, false},
        {L"tools.{not a class}", FILE_ATTRIBUTE_DIRECTORY, true},
        {L"tools.{21EC2020-3AEA-1069-A2DD-08002B30309D}", FILE_ATTRIBUTE_ARCHIVE, true},  // a file
        // All extension: shown whole where the rest of its kind lose the extension.
        {L".html", FILE_ATTRIBUTE_ARCHIVE, false},
        {L".profile", FILE_ATTRIBUTE_HIDDEN, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TItemKinds::MayLookLikeItsKind(c.Name, c.Attributes), c.LikeItsKind)
            << std::string(c.Name, c.Name + wcslen(c.Name)) << " " << c.Attributes;
}

void SetString(HKEY root, const std::string& path, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

TEST(ItemKinds, IconHandlersCountWhereverTheyAreRegistered)
{
    const std::string chosen = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.kindc";
    const char* handler = "{00021401-0000-0000-C000-000000000046}";
    // For every file of the extension, for its perceived type, for the type the user chose.
    SetString(HKEY_CLASSES_ROOT, "SystemFileAssociations\\.kinda\\shellex\\IconHandler", nullptr, handler);
    SetString(HKEY_CLASSES_ROOT, ".kindb", "PerceivedType", "kindpictures");
    SetString(HKEY_CLASSES_ROOT, "SystemFileAssociations\\kindpictures\\shellex\\IconHandler", nullptr, handler);
    SetString(HKEY_CLASSES_ROOT, ".kindc", nullptr, "Kind.Plain");
    SetString(HKEY_CURRENT_USER, chosen + "\\UserChoice", "ProgId", "Kind.Chosen");
    SetString(HKEY_CLASSES_ROOT, "Kind.Chosen\\DefaultIcon", nullptr, "%1");
    // Registered, with an icon of the type's own.
    SetString(HKEY_CLASSES_ROOT, ".kindd", nullptr, "Kind.Plain");
    SetString(HKEY_CLASSES_ROOT, "Kind.Plain\\DefaultIcon", nullptr, "shell32.dll,3");

    EXPECT_TRUE(TItemKinds::HasOwnIcons(".kinda"));
    EXPECT_TRUE(TItemKinds::HasOwnIcons(".kindb"));
    EXPECT_TRUE(TItemKinds::HasOwnIcons(".kindc"));
    EXPECT_FALSE(TItemKinds::HasOwnIcons(".kindd"));
    EXPECT_FALSE(TItemKinds::HasOwnIcons(".kinde"));

    for (const char* key : {"SystemFileAssociations\\.kinda", "SystemFileAssociations\\kindpictures", ".kindb",
                            ".kindc", ".kindd", "Kind.Chosen", "Kind.Plain"})
        RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
    RegDeleteTreeA(HKEY_CURRENT_USER, chosen.c_str());
}

}  // namespace
