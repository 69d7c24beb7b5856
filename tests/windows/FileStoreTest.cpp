// The Windows file store against the real file system: which file a new
// content goes to, what it refuses, and what it waits for.
#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"
#include "conversion/FileConversion.h"
#include "conversion/FileError.h"
#include "conversion/FileStoreExtras.h"
#include "conversion/FileStoreWin32.h"
#include "conversion/LinkData.h"

namespace {

const std::vector<std::string> kKeys = MakeLinkKeys(LinkKeywordList());
const std::string kOld = "<a href=\"d/x.html\">\n";
const std::string kNew = "<a href=\"x.html\">\r\n";

// The reason a conversion was refused, or "converted".
std::string Outcome(const TFilePath& path, const TConversionContext& context = {})
{
    try {
        ConvertFileInPlace(path, kKeys, LeadBytes::CodePage932(), context);
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Kind(), EFileError::TKind::OpenWrite) << e.Reason();
        return e.Reason().empty() ? "error " + std::to_string(e.SystemError()) : e.Reason();
    }
    return "converted";
}

std::wstring LastPart(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// The name NameInFolder gives for the file reached as `given`.
std::wstring NameFor(const std::wstring& given)
{
    TFileHandle file(CreateFileW(given.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.Get(), &info)) return L"<cannot open>";
    return NameInFolder(given, file.Get(), IdentityOf(info));
}

class FileStoreTest : public testing::Test {
protected:
    TempFolder Folder{"FileStore"};
    const std::wstring FFolder = L"\\\\?\\" + AnsiToWide(Folder.Path());
};

// The new content goes onto the name the folder holds. Wine's own rename finds
// a name in any letter case or short form, so this is checked at the name the
// store chooses; on Windows the rename would write the spelling it is given.
TEST_F(FileStoreTest, TheReplaceGoesOntoTheNameTheFolderHolds)
{
    Folder.Make("index.html", kOld);
    Folder.Make("longpagename.html", kOld);
    const std::wstring folder = AnsiToWide(Folder.Path());
    wchar_t shortPath[MAX_PATH] = L"";
    GetShortPathNameW((folder + L"\\longpagename.html").c_str(), shortPath, MAX_PATH);
    ASSERT_NE(LastPart(shortPath), L"longpagename.html") << "no short names here";

    EXPECT_EQ(LastPart(NameFor(folder + L"\\INDEX.HTML")), L"index.html");
    EXPECT_EQ(LastPart(NameFor(shortPath)), L"longpagename.html");
    ASSERT_EQ(Outcome(TFilePath(folder + L"\\INDEX.HTML", "INDEX.HTML")), "converted");
    ASSERT_EQ(Outcome(TFilePath(shortPath, "short")), "converted");
    EXPECT_EQ(Folder.Names(), (std::vector<std::string>{"index.html", "longpagename.html"}));
    EXPECT_EQ(ReadBytes(Folder.Path() + "\\index.html"), kNew);
    EXPECT_EQ(ReadBytes(Folder.Path() + "\\longpagename.html"), kNew);
}

// Names only the "\\?\" form reaches: a trailing dot or space, a path longer
// than MAX_PATH. The temporary file goes into the page's own folder, and the
// page keeps its name even beside one that differs only by the trailing dot.
TEST_F(FileStoreTest, NamesOnlyTheLongFormReachesKeepTheirNameAndFolder)
{
    std::wstring deep = FFolder;
    while (deep.size() <= MAX_PATH + 20) {
        deep += L"\\" + std::wstring(40, L'd');
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    }
    const auto make = [](const std::wstring& path, const std::string& bytes) {
        TFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        DWORD written = 0;
        WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    };
    const auto read = [](const std::wstring& path) {
        TFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        std::string bytes(256, '\0');
        DWORD got = 0;
        ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        bytes.resize(got);
        return bytes;
    };
    const auto names = [](const std::wstring& folder) {
        std::vector<std::wstring> found;
        WIN32_FIND_DATAW entry{};
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found.push_back(entry.cFileName);
        } while (FindNextFileW(find, &entry));
        FindClose(find);
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::wstring> made = {L"page.html", L"page.html ", L"page.html."};  // as sorted
    for (const std::wstring& folder : {FFolder, deep}) {
        for (const std::wstring& name : made) make(folder + L"\\" + name, kOld);
        for (const std::wstring name : {L"page.html.", L"page.html "}) {
            EXPECT_EQ(NameFor(folder + L"\\" + name), folder + L"\\" + name);
            EXPECT_EQ(Outcome(TFilePath(folder + L"\\" + name, "page")), "converted");
            EXPECT_EQ(read(folder + L"\\" + name), kNew);
        }
        EXPECT_EQ(read(folder + L"\\page.html"), kOld);
        EXPECT_EQ(names(folder), made);  // no temporary file left
        for (const std::wstring& name : made) DeleteFileW((folder + L"\\" + name).c_str());
    }
    while (deep.size() > FFolder.size()) {
        RemoveDirectoryW(deep.c_str());
        deep.resize(deep.find_last_of(L'\\'));
    }
}

TEST_F(FileStoreTest, APageWithMoreThanOneNameIsLeftAsItIs)
{
    const std::string page = Folder.Make("a.html", kOld);
    ASSERT_TRUE(CreateHardLinkA((Folder.Path() + "\\b.html").c_str(), page.c_str(), nullptr));
    EXPECT_NE(Outcome(page).find("2 names (hard links)"), std::string::npos);
    EXPECT_EQ(ReadBytes(page), kOld);
    EXPECT_EQ(ReadBytes(Folder.Path() + "\\b.html"), kOld);
    EXPECT_EQ(Folder.Names(), (std::vector<std::string>{"a.html", "b.html"}));
}

// Runs `action` after the page was read, before its new content goes in.
class Meanwhile final : public ConversionObserver {
public:
    explicit Meanwhile(std::function<void()> action) : FAction(std::move(action)) {}
    void LineChanged(std::uint64_t, std::string_view, std::string_view) override
    {
        if (FAction) std::exchange(FAction, nullptr)();
    }

private:
    std::function<void()> FAction;
};

TEST_F(FileStoreTest, AnotherProgramsSaveIsNeverOverwritten)
{
    const std::string path = Folder.Make("a.html", kOld);
    // An editor saves the same number of bytes: only the time tells.
    Meanwhile editor([&] {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, "<A", 2, &written, nullptr);
        FILETIME later{};
        GetSystemTimeAsFileTime(&later);
        later.dwHighDateTime += 1;
        SetFileTime(file, nullptr, nullptr, &later);
        CloseHandle(file);
    });
    EXPECT_EQ(Outcome(path, {.Observer = &editor}), kChangedSinceReadReason);
    EXPECT_EQ(ReadBytes(path), "<A href=\"d/x.html\">\n");
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"a.html"});
}

// A virus scanner or indexer holds the page for a moment while it is read, and
// again while it is replaced: both are waited for, within the store's bound.
TEST_F(FileStoreTest, APageHeldForAMomentIsWaitedFor)
{
    const std::string path = Folder.Make("a.html", kOld);
    const auto holdFor = [&](DWORD milliseconds) {
        HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(held, INVALID_HANDLE_VALUE);
        return std::thread([held, milliseconds] {
            Sleep(milliseconds);
            CloseHandle(held);
        });
    };
    std::thread scanner = holdFor(150);
    std::thread later;
    Meanwhile rescan([&] { later = holdFor(150); });
    EXPECT_EQ(Outcome(path, {.Observer = &rescan}), "converted");
    scanner.join();
    later.join();
    EXPECT_EQ(ReadBytes(path), kNew);

    // Held for longer than the bound: refused, and left as it is.
    const std::string other = Folder.Make("b.html", kOld);
    HANDLE held = CreateFileA(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD start = GetTickCount();
    EXPECT_EQ(Outcome(other), "error " + std::to_string(ERROR_SHARING_VIOLATION));
    EXPECT_LT(GetTickCount() - start, 2000u);
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(other), kOld);
    EXPECT_EQ(Folder.Names(), (std::vector<std::string>{"a.html", "b.html"}));
}

TEST_F(FileStoreTest, TheOldContentIsKeptBesideThePage)
{
    const std::string page = Folder.Make("a.html", kOld);
    const TConversionContext withBackup{.BackupSuffix = ".old"};
    EXPECT_EQ(Outcome(page, withBackup), "converted");
    EXPECT_EQ(ReadBytes(page), kNew);
    EXPECT_EQ(ReadBytes(page + ".old"), kOld);
    BY_HANDLE_FILE_INFORMATION backup{};
    ASSERT_TRUE(InfoAt(AnsiToWide(page + ".old"), backup));
    EXPECT_EQ(backup.nNumberOfLinks, 1u);

    // The backup is there: the page is left as it is, and so is the backup.
    Folder.Make("a.html", kOld);
    EXPECT_EQ(Outcome(page, withBackup), BackupExistsReason(page + ".old"));
    EXPECT_EQ(ReadBytes(page), kOld);

    // A replace that fails (the page held for longer than the store waits)
    // takes the backup made for it away.
    const std::string held = Folder.Make("held.html", kOld);
    HANDLE reader = INVALID_HANDLE_VALUE;
    Meanwhile scanner([&] {
        reader = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    });
    TConversionContext heldContext = withBackup;
    heldContext.Observer = &scanner;
    EXPECT_EQ(Outcome(held, heldContext), "error " + std::to_string(ERROR_SHARING_VIOLATION));
    CloseHandle(reader);
    EXPECT_EQ(ReadBytes(held), kOld);
    EXPECT_EQ(Folder.Names(), (std::vector<std::string>{"a.html", "a.html.old", "held.html"}));

    // Where the file system has no second names: a copy, put in place only
    // where no file has its name.
    const std::wstring wide = AnsiToWide(held);
    MakeBackupCopy(wide, wide + L"~", held);
    EXPECT_EQ(ReadBytes(held + "~"), kOld);
    try {
        MakeBackupCopy(wide, wide + L"~", held);
        ADD_FAILURE() << "an existing backup was replaced";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Reason(), BackupExistsReason(held + "~"));
    }
    EXPECT_EQ(Folder.Names(), (std::vector<std::string>{"a.html", "a.html.old", "held.html", "held.html~"}));
}

// A file system with encryption, compression and named streams, which Wine
// lacks: the old page is said to carry them, the new file gets only what the
// case allows.
class FakeExtras final : public TFileExtrasCalls {
public:
    DWORD OldAttributes = 0;
    bool Compresses = false;
    std::vector<std::wstring> Streams;
    bool Copies = true;
    std::vector<std::wstring> CopiedFrom, CopiedTo;

    FakeExtras() { Use(this); }
    ~FakeExtras() override { Use(nullptr); }
    bool NamedStreams(const std::wstring&, std::vector<std::wstring>& streams) override
    {
        streams = Streams;
        return true;
    }
    bool CopyStream(const std::wstring& from, const std::wstring& to, const std::wstring& stream) override
    {
        CopiedFrom.push_back(from + stream);
        CopiedTo.push_back(to + stream);
        SetLastError(ERROR_ACCESS_DENIED);
        return Copies;
    }
    DWORD Attributes(HANDLE file) override
    {
        wchar_t path[1024] = L"";
        GetFinalPathNameByHandleW(file, path, 1024, 0);
        const bool isNew = LastPart(path).rfind(L"hmd", 0) == 0;
        return TFileExtrasCalls::Attributes(file) | (isNew ? 0 : OldAttributes);
    }
    bool Compress(HANDLE) override { return Compresses; }
};

TEST_F(FileStoreTest, WhatThePageCarriesBesideItsContentIsKeptOrThePageIsLeft)
{
    const struct {
        DWORD OldAttributes;
        bool Compresses;
        std::vector<std::wstring> Streams;
        bool Copies;
        const char* Outcome;
    } cases[] = {
        {FILE_ATTRIBUTE_ENCRYPTED, false, {}, true, "is encrypted, and its new content could not be; left as it is"},
        {FILE_ATTRIBUTE_COMPRESSED, false, {}, true, "is compressed, and its new content could not be; left as it is"},
        {FILE_ATTRIBUTE_COMPRESSED, true, {}, true, "converted"},
        {0, false, {L":Zone.Identifier:$DATA"}, false,
         "carries the stream :Zone.Identifier:$DATA, which could not be copied to its new content; left as it is"},
        {0, false, {L":Zone.Identifier:$DATA", L":x:$DATA"}, true, "converted"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "p" + std::to_string(n++) + ".html";
        const std::string path = Folder.Make(name, kOld);
        FakeExtras extras;
        extras.OldAttributes = c.OldAttributes;
        extras.Compresses = c.Compresses;
        extras.Streams = c.Streams;
        extras.Copies = c.Copies;
        EXPECT_EQ(Outcome(path), c.Outcome) << name;
        EXPECT_EQ(ReadBytes(path), std::string(c.Outcome) == "converted" ? kNew : kOld) << name;
        // Each stream goes from the page to the new file beside it, under the same stream name.
        for (std::size_t i = 0; i < extras.CopiedFrom.size(); ++i) {
            EXPECT_EQ(LastPart(extras.CopiedFrom[i]), AnsiToWide(name) + c.Streams[i]);
            EXPECT_EQ(extras.CopiedTo[i].substr(0, extras.CopiedTo[i].find_last_of(L'\\')),
                      extras.CopiedFrom[i].substr(0, extras.CopiedFrom[i].find_last_of(L'\\')));
        }
        EXPECT_EQ(extras.CopiedFrom.size(), c.Copies ? c.Streams.size() : std::min<std::size_t>(1, c.Streams.size()));
    }
    EXPECT_EQ(Folder.Names().size(), std::size(cases));  // no temporary file left
}

}  // namespace
