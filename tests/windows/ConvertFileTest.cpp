// ConvertFile and the path helpers against real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TestSupport.h"
#include "conversion/FileError.h"
#include "conversion/FileStore.h"
#include "conversion/FileStorePath.h"
#include "conversion/LinkData.h"
#include "conversion/Util.h"
#include "vcl/StringList.h"

namespace {

TStringList Keywords()
{
    TStringList keywords;
    for (const char* k : kLinkKeywords) keywords.Add(k);
    return keywords;
}

// "表" ends in byte 0x5C, the backslash's code: the folder name tests that
// paths are split by characters, not bytes.
const std::string kJapaneseFolder = "\x95\x5c\x8e\xa6";  // 表示

class ConvertFileTest : public testing::Test {
protected:
    TempFolder Folder{"ConvertFile" + kJapaneseFolder};
    const TStringList FKeywords = Keywords();

    std::string FailureOf(const std::string& path)
    {
        try {
            ConvertFile(path, FKeywords);
        } catch (const EFileError& e) {
            return e.Message();
        }
        return "no error";
    }
};

TEST_F(ConvertFileTest, RewritesLfFileWithCrlfAndLeavesNoTemporaryFile)
{
    const std::string path = Folder.Make("a.html", "<a href=\"../d/x.html\">\n<img src=\"i/p.gif\">\nlast");
    ConvertFile(path, FKeywords);
    EXPECT_EQ(ReadBytes(path), "<a href=\"x.html\">\r\n<img src=\"p.gif\">\r\nlast\r\n");
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"a.html"});
}

TEST_F(ConvertFileTest, UnchangedFileKeepsItsBytesAndTimeStamp)
{
    const std::string path = Folder.Make("b.html", "<a href=\"x.html\">\nno CRLF\r");
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME old{0x12345600, 0x01C00000};
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
    const FILETIME before = LastWriteTime(path);
    ConvertFile(path, FKeywords);
    const FILETIME after = LastWriteTime(path);
    EXPECT_EQ(CompareFileTime(&before, &after), 0);
    EXPECT_EQ(ReadBytes(path), "<a href=\"x.html\">\nno CRLF\r");
}

TEST_F(ConvertFileTest, ProtectedFilesRaiseCannotCreateAndStayByteIdentical)
{
    const std::string content = "<a href=\"d/x.html\">\n";
    for (DWORD attribute : {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        const std::string path = Folder.Make("p" + std::to_string(attribute) + ".html", content);
        SetFileAttributesA(path.c_str(), attribute);
        EXPECT_EQ(FailureOf(path), "ファイル " + path + " を作成できません") << attribute;
        EXPECT_EQ(ReadBytes(path), content);
    }
    EXPECT_EQ(Folder.Names().size(), 3u);  // no temporary file left
}

TEST_F(ConvertFileTest, FilesHeldByAnotherHandle)
{
    const std::string content = "<a href=\"d/x.html\">\n";
    const std::string path = Folder.Make("held.html", content);
    {
        // Another program reads it and lets others read: ours reads, but may not write.
        HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(FailureOf(path), "ファイル " + path + " を作成できません");
        CloseHandle(reader);
    }
    {
        // Another program writes it: ours can't even read it.
        HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(FailureOf(path), "ファイル " + path + " は開けません");
        CloseHandle(writer);
    }
    EXPECT_EQ(ReadBytes(path), content);
    EXPECT_EQ(FailureOf(Folder.Path() + "\\missing.html"), "ファイル " + Folder.Path() + "\\missing.html は開けません");
}

TEST_F(ConvertFileTest, KeepsTheCreationTimeAndIndexSettingAndMarksForBackup)
{
    const std::string path = Folder.Make("arch.html", "<a href=\"d/x.html\">");
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const FILETIME created{0x12345600, 0x01C00000};
    SetFileTime(file, &created, nullptr, nullptr);
    CloseHandle(file);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    WIN32_FILE_ATTRIBUTE_DATA before{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before);

    ConvertFile(path, FKeywords);
    EXPECT_EQ(ReadBytes(path), "<a href=\"x.html\">\r\n");
    WIN32_FILE_ATTRIBUTE_DATA after{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &after);
    // Wine keeps neither a creation time of its own (Linux gives the inode's
    // birth) nor the index setting: each is checked where the file system took
    // the one set above.
    if (CompareFileTime(&before.ftCreationTime, &created) == 0) {
        EXPECT_EQ(CompareFileTime(&before.ftCreationTime, &after.ftCreationTime), 0);
    }
    if (before.dwFileAttributes & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED) {
        EXPECT_NE(after.dwFileAttributes & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, 0u);
    }
    EXPECT_NE(after.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE, 0u);
}

// The replace step when the world changes between writing and putting in
// place: the old file (if any) stays as it was, and nothing of ours is left.
TEST_F(ConvertFileTest, ReplaceStepFailuresLeaveTheOldFileAndNoTemporaryFile)
{
    const std::string content = "<a href=\"d/x.html\">";
    const auto commitAfter = [&](const std::string& name, const std::function<void(const std::string&)>& meanwhile) {
        const std::string path = Folder.Make(name, content);
        TFileStoreWriter writer(path);
        writer.Begin();
        writer.Write("new\r\n");
        meanwhile(path);
        try {
            writer.Commit();
        } catch (const EFileError& e) {
            return e.Message();
        }
        return std::string("no error");
    };

    // Another program opened the page meanwhile and lets nobody replace it.
    HANDLE reader = INVALID_HANDLE_VALUE;
    EXPECT_EQ(commitAfter("held.html",
                          [&](const std::string& path) {
                              reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                   OPEN_EXISTING, 0, nullptr);
                          }),
              "ファイル " + Folder.Path() + "\\held.html を作成できません");
    CloseHandle(reader);
    EXPECT_EQ(ReadBytes(Folder.Path() + "\\held.html"), content);

    // Deleted meanwhile: not brought back.
    EXPECT_EQ(commitAfter("gone.html", [](const std::string& path) { DeleteFileA(path.c_str()); }),
              "ファイル " + Folder.Path() + "\\gone.html を作成できません");
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"held.html"});
}

// A disk that takes only part of the new content. The file-size limit comes
// from scripts/wine-exec (HREFMEND_FILE_SIZE_LIMIT_KB), the way a full disk
// would stop the write; the test is skipped in runs without it.
TEST_F(ConvertFileTest, WriteFailingPartWayKeepsTheOldContent)
{
    char limit[32] = "";
    if (!GetEnvironmentVariableA("HREFMEND_FILE_SIZE_LIMIT_KB", limit, sizeof limit))
        GTEST_SKIP() << "runs under a file-size limit only";
    // LF breaks become CR LF: the new content is twice the old and passes the limit.
    const std::string content = "<a href=\"d/x.html\">" + std::string(std::stoul(limit) * 1024 * 3 / 4, '\n');
    const std::string path = Folder.Make("full.html", content);
    ASSERT_EQ(ReadBytes(path).size(), content.size());
    EXPECT_EQ(FailureOf(path), "ストリームへの書き込みエラー");
    EXPECT_TRUE(ReadBytes(path) == content);
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"full.html"});
}

// Files named in UTF-16, as the shell names them: names the ANSI code page
// (932 here) can't hold reach the file layer only this way.
class WideNameTest : public ConvertFileTest {
protected:
    const std::wstring FFolder = AnsiToWide(Folder.Path());

    std::wstring MakeWide(const std::wstring& name, const std::string& bytes)
    {
        const std::wstring path = JoinFolderFile(FFolder, name);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        FMade.push_back(path);
        return path;
    }
    static std::string ReadWide(const std::wstring& path)
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<missing>";
        std::string bytes(1 << 16, '\0');
        DWORD read = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        CloseHandle(file);
        bytes.resize(read);
        return bytes;
    }
    // The folder's entries by their UTF-16 names.
    std::vector<std::wstring> WideNames() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(JoinFolderFile(FFolder, L"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        std::sort(names.begin(), names.end());
        return names;
    }
    ~WideNameTest() override
    {
        for (const std::wstring& path : FMade) DeleteFileW(path.c_str());
    }

private:
    std::vector<std::wstring> FMade;
};

TEST_F(WideNameTest, NamesTheAnsiCodePageCannotHoldConvertByTheirWideName)
{
    for (const std::wstring name : {L"\xD55C\xAD6D\xC5B4.html", L"\x7B80\x4F53.html", L"\xD83D\xDE00.html"}) {
        const std::wstring path = MakeWide(name, "<a href=\"d/x.html\">\n");
        const std::string shown = WideToAnsi(path);
        ASSERT_NE(shown.find('?'), std::string::npos) << "the code page holds the name";
        ConvertFile(TFilePath(path, shown), FKeywords);
        EXPECT_EQ(ReadWide(path), "<a href=\"x.html\">\r\n") << shown;
    }
    EXPECT_EQ(WideNames().size(), 3u);  // no temporary file left
}

TEST_F(WideNameTest, ErrorsShowTheShownText)
{
    const std::wstring missing = JoinFolderFile(FFolder, L"\xD55C.html");
    EXPECT_FALSE(IsExistingFolder(missing));
    EXPECT_TRUE(IsFolderPath(missing));  // as the ANSI form: can't be read, counts as a folder
    EXPECT_TRUE(IsExistingFolder(FFolder));
    try {
        ConvertFile(TFilePath(missing, "shown.html"), FKeywords);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "ファイル shown.html は開けません");
    }
    const std::wstring readOnly = MakeWide(L"\x7B80.html", "<a href=\"d/x.html\">");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    try {
        ConvertFile(TFilePath(readOnly, "ro.html"), FKeywords);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "ファイル ro.html を作成できません");
    }
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(JoinFolderFile, Table)
{
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", "a.html", ""},
        {"C:\\", "a.html", "C:\\a.html"},
        {"C:\\web", "a.html", "C:\\web\\a.html"},
        {"C:\\web\\", "a.html", "C:\\web\\a.html"},
        {"C:\\\x95\x5c", "a.html", "C:\\\x95\x5c\\a.html"},  // ends in 表, not in "\"
    };
    for (const auto& [folder, name, expected] : cases) EXPECT_EQ(JoinFolderFile(folder, name), expected) << folder;
    EXPECT_EQ(JoinFolderFile(std::wstring(L"C:\\"), L"a.html"), L"C:\\a.html");
    EXPECT_EQ(JoinFolderFile(std::wstring(L"C:\\web"), L"a.html"), L"C:\\web\\a.html");
    EXPECT_EQ(JoinFolderFile(std::wstring(), L"a.html"), L"");
}

TEST(IsFolderPath, FoldersFilesAndMissingPaths)
{
    TempFolder folder("IsFolderPath");
    const std::string file = folder.Make("f.html", "x");
    EXPECT_TRUE(IsFolderPath(folder.Path()));
    EXPECT_FALSE(IsFolderPath(file));
    EXPECT_TRUE(IsFolderPath(folder.Path() + "\\missing.html"));  // can't be read: counts as a folder
}

TEST(ConvertFileDriveRoot, JoinsWithoutDoublingTheBackslash)
{
    // The drive root as the folder: the file's path has one backslash after "C:".
    const std::string name = "hrefmend-root-test-" + std::to_string(GetTickCount()) + ".html";
    const std::string path = JoinFolderFile("C:\\", name);
    ASSERT_EQ(path, "C:\\" + name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "<a href=\"a/b.html\">", 19, &written, nullptr);
    CloseHandle(file);
    ConvertFile(path, Keywords());
    EXPECT_EQ(ReadBytes(path), "<a href=\"b.html\">\r\n");
    DeleteFileA(path.c_str());
}

}  // namespace
