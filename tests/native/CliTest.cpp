#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/ConverterRun.h"
#include "cli/FileIdentity.h"
#include "cli/FileWalk.h"
#include "cli/FullPath.h"
#include "cli/Options.h"

namespace {

// A folder of the test's own, removed with all it holds.
struct TTempFolder {
    std::string Path;
    TTempFolder()
    {
        char pattern[] = "/tmp/hrefmend-cli-XXXXXX";
        if (mkdtemp(pattern)) Path = pattern;
    }
    ~TTempFolder() { std::filesystem::remove_all(Path); }
    std::string Write(const std::string& name, const std::string& content = "<a href=\"d/x.html\">") const
    {
        std::ofstream(Path + "/" + name) << content;
        return Path + "/" + name;
    }
};

std::vector<std::string> Shown(const std::vector<TFilePath>& files)
{
    std::vector<std::string> shown;
    for (const TFilePath& file : files) shown.push_back(file.Shown());
    return shown;
}

// A path argument made into the full "\\?\" path that reaches its file as it
// is named, given the current folders a Windows process might have.
TEST(FullPath, ArgumentsAsWindowsMeansThem)
{
    const auto system = [](const std::wstring& path) -> std::wstring {
        static const std::map<std::wstring, std::wstring> known = {{L".", L"E:\\cwd"},      {L"\\", L"E:\\"},
                                                                   {L"C:", L"C:\\work"},    {L"D:", L"D:\\a\\b"},
                                                                   {L"NUL", L"\\\\.\\NUL"}, {L"com1", L"\\\\.\\COM1"}};
        const auto found = known.find(path);
        return found != known.end() ? found->second : path;
    };
    const std::wstring longName(300, L'n');
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"C:\\site\\a.html", L"\\\\?\\C:\\site\\a.html"},
        {L"C:", L"\\\\?\\C:\\work"},  // drive C's current folder, not its root
        {L"C:x.html", L"\\\\?\\C:\\work\\x.html"},
        {L"D:..\\up.html", L"\\\\?\\D:\\a\\up.html"},
        {L"x.html.", L"\\\\?\\E:\\cwd\\x.html."},  // dots and spaces that end a name are kept
        {L"sub./page.html ", L"\\\\?\\E:\\cwd\\sub.\\page.html "},
        {L"\\root.html", L"\\\\?\\E:\\root.html"},
        {L"C:\\a/./b//c.html", L"\\\\?\\C:\\a\\b\\c.html"},
        {L"C:\\..\\x.html", L"\\\\?\\C:\\x.html"},
        {L"C:\\", L"\\\\?\\C:\\"},
        {L"\\\\server\\share\\a\\..\\b.html", L"\\\\?\\UNC\\server\\share\\b.html"},
        {L"\\\\server\\share\\..\\..\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {L"NUL", L"\\\\.\\NUL"},
        {L"com1", L"\\\\.\\COM1"},
        {L"\\\\?\\C:\\as\\..\\typed", L"\\\\?\\C:\\as\\..\\typed"},
        {L"\\\\.\\pipe\\p", L"\\\\.\\pipe\\p"},
        {longName + L"\\a.html", L"\\\\?\\E:\\cwd\\" + longName + L"\\a.html"},
    };
    for (const auto& [typed, full] : cases)
        EXPECT_EQ(ExtendedFullPath(typed, system), full)
            << testing::PrintToString(std::string(typed.begin(), typed.end()));
    // A current folder the system gives in the long form.
    const auto longCurrent = [](const std::wstring& path) {
        return path == L"." ? std::wstring(L"\\\\?\\UNC\\srv\\sh\\deep") : path;
    };
    EXPECT_EQ(ExtendedFullPath(L"x", longCurrent), L"\\\\?\\UNC\\srv\\sh\\deep\\x");
}

// Each file once, at its first place, however it is named.
TEST(FileIdentity, RepeatedFilesAreLeftOnce)
{
    TTempFolder folder;
    const std::string a = folder.Write("a.html"), b = folder.Write("b.html");
    ASSERT_EQ(symlink(a.c_str(), (folder.Path + "/link.html").c_str()), 0);
    ASSERT_EQ(link(b.c_str(), (folder.Path + "/hard.html").c_str()), 0);
    ASSERT_EQ(mkdir((folder.Path + "/sub").c_str(), 0755), 0);
    const std::string missing = folder.Path + "/missing.html";
    std::vector<TFilePath> files = {
        a,       b,      a, folder.Path + "/link.html", folder.Path + "/hard.html", folder.Path + "/sub/../a.html",
        missing, missing};
    RemoveRepeatedFiles(files);
    EXPECT_EQ(Shown(files), (std::vector<std::string>{a, b, missing, missing}));
}

// A listing the test makes up, served through the walk's calls, over a real
// (empty) folder so that the walk has a real handle to close.
struct TFakeListing {
    struct TName {
        const char* Name;
        unsigned char Type;
    };
    static inline std::vector<TName> Names;
    static inline std::size_t Next = 0;
    static inline int EndError = 0;      // errno when the listing ends
    static inline int ExamineError = 0;  // errno when an entry of unknown type is examined
    static inline dirent Entry;

    static TFolderCalls Calls()
    {
        Next = 0;
        TFolderCalls calls = SystemFolderCalls();
        calls.Next = [](DIR*) -> dirent* {
            if (Next == Names.size()) {
                errno = EndError;
                return nullptr;
            }
            std::strcpy(Entry.d_name, Names[Next].Name);
            Entry.d_type = Names[Next++].Type;
            return &Entry;
        };
        calls.Examine = [](DIR*, const char*, struct stat* st) {
            if (ExamineError) {
                errno = ExamineError;
                return -1;
            }
            st->st_mode = S_IFREG;
            return 0;
        };
        return calls;
    }
};

// Nothing is passed over unreported: a listing that ends on an error, and
// entries that can't be examined (a folder that may be listed but not
// searched), fail with their paths; what was seen is still converted.
TEST(FileWalk, WhatCannotBeSeenIsReported)
{
    TTempFolder folder;
    struct TCase {
        std::vector<TFakeListing::TName> Names;
        int EndError, ExamineError;
        bool Recursive;
        std::vector<std::string> Files, Failures;
    };
    const std::string f = folder.Path;
    const std::vector<TCase> cases = {
        {{{"a.html", DT_REG}, {"b.htm", DT_REG}},
         EIO,
         0,
         false,
         {f + "/a.html", f + "/b.htm"},
         {f + ": folder cannot be read to its end: " + std::strerror(EIO)}},
        {{{"a.html", DT_UNKNOWN}, {"notes.txt", DT_UNKNOWN}},
         0,
         EACCES,
         false,
         {},
         {f + "/a.html: cannot be examined: " + std::strerror(EACCES)}},
        // Any entry could be a folder that holds pages.
        {{{"a.html", DT_UNKNOWN}, {"notes", DT_UNKNOWN}},
         0,
         EACCES,
         true,
         {},
         {f + "/a.html: cannot be examined: " + std::strerror(EACCES),
          f + "/notes: cannot be examined: " + std::strerror(EACCES)}},
        {{{"a.html", DT_UNKNOWN}, {"link.html", DT_LNK}}, 0, 0, false, {f + "/a.html"}, {}},
    };
    for (const TCase& c : cases) {
        TFakeListing::Names = c.Names;
        TFakeListing::EndError = c.EndError;
        TFakeListing::ExamineError = c.ExamineError;
        std::vector<TFilePath> files;
        std::vector<TWalkFailure> failures;
        ListHtmlFiles(folder.Path, c.Recursive, files, failures, TFakeListing::Calls());
        std::vector<std::string> texts;
        for (const TWalkFailure& failure : failures)
            texts.push_back(failure.Path + ": " + failure.What + ": " + std::strerror(failure.SystemError));
        EXPECT_EQ(Shown(files), c.Files) << c.Names[0].Name;
        EXPECT_EQ(texts, c.Failures) << c.Names[0].Name;
    }
    // A folder that can't be opened.
    std::vector<TFilePath> files;
    std::vector<TWalkFailure> failures;
    ListHtmlFiles(folder.Path + "/gone", true, files, failures);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Path, folder.Path + "/gone");
    EXPECT_EQ(failures[0].SystemError, ENOENT);
}

TEST(CliOptions, ParsesFlagsAndPaths)
{
    CliOptions o;
    std::string error;
    ASSERT_TRUE(ParseCliOptions({"-nr", "--diff", "--codepage", "utf-8", "a", "--", "-q"}, o, error)) << error;
    EXPECT_TRUE(o.DryRun);
    EXPECT_TRUE(o.Recursive);
    EXPECT_TRUE(o.Diff);
    EXPECT_FALSE(o.Quiet);
    EXPECT_FALSE(o.CodePage932);
    EXPECT_EQ(o.Paths, (std::vector<std::string>{"a", "-q"}));
}

TEST(CliOptions, UsageErrors)
{
    const std::vector<std::vector<std::string>> bad = {
        {}, {"-x", "a"}, {"--codepage"}, {"--codepage", "1252", "a"}, {"--nope", "a"}, {"-q"}};
    for (const auto& args : bad) {
        CliOptions o;
        std::string error;
        EXPECT_FALSE(ParseCliOptions(args, o, error)) << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
    CliOptions help;
    std::string error;
    EXPECT_TRUE(ParseCliOptions({"--help"}, help, error));
    EXPECT_TRUE(help.Help);
}

TEST(FileWalk, HtmlExtensionsIgnoreCase)
{
    for (const char* yes : {"a.html", "A.HTM", "b.SHTML", ".htm"}) EXPECT_TRUE(HasHtmlExtension(yes)) << yes;
    for (const char* no : {"a.txt", "html", "a.html.bak", "a.xhtml", "a.ht"}) EXPECT_FALSE(HasHtmlExtension(no)) << no;
}

// A file whose new content can't be put in place when its batch is: not
// reported changed, not counted, and reported failed instead.
TEST(ConverterRun, FileIsChangedOnlyOnceItsNewContentIsInPlace)
{
    char pattern[] = "/tmp/hrefmend-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string lost = folder + "/lost.html", kept = folder + "/kept.html";
    std::ofstream(lost) << "<a href=\"d/x.html\">";
    std::ofstream(kept) << "<a href=\"d/y.html\"><img src=\"i/p.gif\">\n";

    CliOptions options;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    {
        TConverterRun run(options, out, err);
        run.Convert(lost);
        run.Convert(kept);
        // Someone puts a folder where the page was, before the batch goes in place.
        ASSERT_EQ(std::remove(lost.c_str()), 0);
        ASSERT_EQ(mkdir(lost.c_str(), 0755), 0);
        run.CommitBatch();
        EXPECT_EQ(run.Totals().Read, 2u);
        EXPECT_EQ(run.Totals().Changed, 1u);
        EXPECT_EQ(run.Totals().Failed, 1u);
        EXPECT_EQ(run.Totals().Links, 2u);
        EXPECT_EQ(run.Totals().BytesWritten, 36u);
    }
    const auto text = [](std::FILE* f) {
        std::rewind(f);
        std::string all;
        for (int c; (c = std::fgetc(f)) != EOF;) all += static_cast<char>(c);
        std::fclose(f);
        return all;
    };
    EXPECT_EQ(text(out), "changed " + kept + " (2 links)\n");
    EXPECT_EQ(text(err).rfind("hrefmend: " + lost + ": cannot be opened for writing: ", 0), 0u);
    rmdir(lost.c_str());
    std::remove(kept.c_str());
    rmdir(folder.c_str());
}

}  // namespace
