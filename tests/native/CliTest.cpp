#include <gtest/gtest.h>

#include <algorithm>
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
#include "cli/LargePages.h"
#include "cli/LinkCheck.h"
#include "cli/LinkCheckWorker.h"
#include "cli/LinkRead.h"
#include "cli/Options.h"
#include "conversion/FileConversion.h"
#include "conversion/FileError.h"
#include "conversion/LineModel.h"
#include "conversion/LinkData.h"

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
    ASSERT_TRUE(ParseCliOptions(
        {"-nr", "--diff", "--codepage", "utf-8", "--check", "--ignore", "*.js", "--ignore=ad?.gif", "a", "--", "-q"}, o,
        error))
        << error;
    EXPECT_TRUE(o.Check);
    EXPECT_EQ(o.CheckIgnored, (std::vector<std::string>{"*.js", "ad?.gif"}));
    EXPECT_TRUE(o.DryRun);
    EXPECT_TRUE(o.Recursive);
    EXPECT_TRUE(o.Diff);
    EXPECT_FALSE(o.Quiet);
    EXPECT_FALSE(o.CodePage932);
    EXPECT_EQ(o.Paths, (std::vector<std::string>{"a", "-q"}));
}

TEST(CliOptions, UsageErrors)
{
    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"-x", "a"},
                                                       {"--codepage"},
                                                       {"--codepage", "1252", "a"},
                                                       {"--nope", "a"},
                                                       {"-q"},
                                                       {"--ignore", "*.js", "a"},
                                                       {"--check", "a", "--ignore"}};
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

// Enough pages for several batches, each put in place while the next pages
// are converted: every page changed once, reported once, in the order given.
TEST(ConverterRun, ManyPagesGoInPlaceInBatchesAndAreReportedInOrder)
{
    TTempFolder folder;
    std::vector<TFilePath> pages;
    for (int i = 0; i < 600; ++i) {
        pages.emplace_back(folder.Write("p" + std::to_string(1000 + i) + ".html",
                                        "<a href=\"d/" + std::to_string(i) + ".html\">\n<p>same</p>\n"));
        if (i % 3 == 0)  // one page in three needs no change
            pages.emplace_back(folder.Write("s" + std::to_string(1000 + i) + ".html", "<a href=\"x.html\">\r\n"));
    }
    CliOptions options;
    std::FILE* out = std::tmpfile();
    {
        TConverterRun run(options, out, stderr);
        run.ConvertAll(pages);
        EXPECT_EQ(run.Totals().Changed, 600u);
        EXPECT_EQ(run.Totals().Failed, 0u);
    }
    std::rewind(out);
    std::string expected, reported;
    for (int i = 0; i < 600; ++i)
        expected += "changed " + folder.Path + "/p" + std::to_string(1000 + i) + ".html (1 link)\n";
    for (int c; (c = std::fgetc(out)) != EOF;) reported += static_cast<char>(c);
    std::fclose(out);
    EXPECT_EQ(reported, expected);
    std::size_t names = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path)) {
        ++names;
        const std::string name = entry.path().filename().string();
        if (name[0] != 'p') continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(text, "<a href=\"" + std::to_string(std::stoi(name.substr(1)) - 1000) + ".html\">\r\n<p>same</p>\r\n");
    }
    EXPECT_EQ(names, 800u);  // no temporary file left
}

}  // namespace

namespace {

class DiscardWriter final : public TextWriter {
public:
    void Begin() override {}
    void Write(std::string_view) override {}
};

// The links of `text` as its conversion hands them to the check.
void ReadLinks(std::string_view text, const LeadBytes& lead, TPageLinks& links)
{
    DiscardWriter writer;
    ConvertText(text, MakeLinkKeys(LinkKeywordList()), lead, writer, nullptr, &links);
}

// The links the rule reads, as the page has them: first occurrence of each
// keyword, in keyword order, each found in the line as the keywords before
// it left it. A URL that an earlier keyword's cut fell inside is kept as the
// rule reads it, and outlives the conversion's copy of its line.
TEST(LinkRead, LinksAsTheRuleReadsThem)
{
    struct TCase {
        const char* Text;
        std::vector<std::string> Links;  // line: URL -> new URL
    };
    const std::vector<TCase> cases = {
        {"<a href=\"d/x.html#top\">\n<a href=\"y.html\">", {"1: d/x.html#top -> x.html#top", "2: y.html -> y.html"}},
        {"<body background=\"a/b.gif\"><a href=\"x/y.html\"><IMG SRC=\"i/p.gif\"><a href=\"q/second.html\">",
         {"1: x/y.html -> y.html", "1: i/p.gif -> p.gif", "1: a/b.gif -> b.gif"}},
        {"<a href=\"no/closing\n<a href=\"\">\r\n<a href=", {"2:  -> "}},
        {"x\r\rhref=\"a/b\"", {"3: a/b -> b"}},
        {"<img src=\"p HREF=xa/b.gif\">\n<a href=\"zz/zz/zz/zz/zz/zz/zz/zz/zz/c.gif\">",
         {"1: a/b.gif -> b.gif", "1: p HREF=xb.gif -> p HREF=xb.gif", "2: zz/zz/zz/zz/zz/zz/zz/zz/zz/c.gif -> c.gif"}},
    };
    for (const TCase& c : cases) {
        TPageLinks read;
        ReadLinks(c.Text, LeadBytes::CodePage932(), read);
        std::vector<std::string> links;
        for (const TextLink& link : read.Links())
            links.push_back(std::to_string(link.Line) + ": " + std::string(link.Url) + " -> " +
                            std::string(link.NewUrl));
        EXPECT_EQ(links, c.Links) << c.Text;
    }
}

// The check's long lists: a list keeps its values as it grows from the heap
// into a mapping of its own, which starts on a 2 MiB boundary (where the
// system gives 2 MiB pages, only there).
TEST(LinkCheck, LongListsGrowIntoLargePages)
{
    std::vector<std::uint64_t, TLargePageAllocator<std::uint64_t>> list;
    for (std::uint64_t i = 0; i < (std::uint64_t{1} << 18); ++i) list.push_back(i * 3);
    for (std::uint64_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i], i * 3);
#ifdef __linux__
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.data()) % (std::uintptr_t{1} << 21), 0u);
#endif
    list.clear();
    list.shrink_to_fit();
    list.push_back(7);
    EXPECT_EQ(list.front(), 7u);
}

TEST(LinkCheck, NamePatterns)
{
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"*.css", "style.css", true}, {"*.css", "STYLE.CSS", true},   {"*.css", "style.css.bak", false},
        {"ad?.gif", "ad1.gif", true}, {"ad?.gif", "ad12.gif", false}, {"*", "", true},
        {"a*b*c", "aXbYbZc", true},   {"a*b*c", "aXbYc_", false},     {"cdn-*", "cdn-logo.png", true}};
    for (const auto& [pattern, name, matches] : cases)
        EXPECT_EQ(MatchesNamePattern(pattern, name), matches) << pattern << " " << name;
}

// The checker's findings, one per line, each without `prefix`.
std::vector<std::string> FindingLines(const TLinkChecker& checker, const std::string& prefix)
{
    std::vector<std::string> lines;
    const std::string text = checker.FindingsText();
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        lines.push_back(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line);
    }
    EXPECT_EQ(lines.size(), checker.FindingCount());
    return lines;
}

struct TCheckedSite {
    TTempFolder Folder;
    std::string Page;
    TCheckedSite()
    {
        for (const char* name : {"a.gif", "Logo.GIF", "page.html", "my page.html", "日本.html"}) Folder.Write(name, "");
        mkdir((Folder.Path + "/sub").c_str(), 0755);
        Page = Folder.Write("index.html");
    }
    std::vector<std::string> Check(const std::string& text, bool codePage932 = true,
                                   std::vector<std::string> ignored = {}) const
    {
        TLinkChecker checker(codePage932, std::move(ignored));
        TPageLinks links;
        ReadLinks(text, codePage932 ? LeadBytes::CodePage932() : LeadBytes::None(), links);
        checker.CheckPage(Page, links);
        return FindingLines(checker, Page + ":");
    }
};

// Each link is looked up as the bare name it becomes, in the page's folder.
TEST(LinkCheck, LinksLookedUpAsTheNamesTheyBecome)
{
    const TCheckedSite site;
    using TFound = std::vector<std::string>;
    const std::vector<std::pair<std::string, TFound>> cases = {
        {"<a href=\"../x/page.html#top\">", {}},   // fragment cut
        {"<a href=\"dir/page.html?x=1#f\">", {}},  // query cut
        {"<a href=\"https://example.com/a/page.html\">", {}},
        {"<a href=\"//cdn.example.com/a.gif\">", {}},
        {"<a href=\"C:/site/page.html\">", {}},  // a drive, not a scheme
        {"<a href=\"sub\">", {}},                // a folder is there too
        {"<a href=\"docs/my%20page.html\">", {}},
        // A name's query, percent sign or double-byte character in its last
        // bytes, after eight plain ones.
        {"<a href=\"x/abcdefghijkl?q\">", {"1: missing abcdefghijkl"}},
        {"<a href=\"x/abcdefgh%2Egif\">", {"1: missing abcdefgh.gif"}},
        {"<a href=\"d/abcdefgh\x93\xfa.html\">", {"1: missing abcdefgh日.html"}},
        {"<a href=\"x/nothere.html\">", {"1: missing nothere.html"}},
        {"<a href=\"x/my%2fpage.html\">", {"1: missing my/page.html"}},
        {"<img src=\"img/logo.gif\">", {"1: logo.gif differs in letter case from Logo.GIF"}},
        {"<img src=\"A.GIF\">", {"1: A.GIF differs in letter case from a.gif"}},
        {"<a href=\"mailto:me@example.com\">", {}},
        {"<a href=\"javascript:open('a/b.html')\">", {}},
        {"<img src=\"data:image/gif;base64,R0/lG\">", {}},
        {"<a href=\"tel:+81-3/1234\">", {}},
        {"<a href=\"#top\">", {}},
        {"<a href=\"?page=2\">", {}},
        {"<a href=\"\">", {}},
        {"<a href=\"http://example.com/\">", {"1: http://example.com/ becomes an empty link"}},
        {"<a href=\"../dir/\">", {"1: ../dir/ becomes an empty link"}},
        {"<a href=\"../dir/#top\">", {"1: ../dir/#top becomes an empty link"}},
        // A base element's link is cut to nothing like any other; the page's
        // links then name files beside the page, where they are looked up.
        {"<base href=\"http://example.com/site/\"><img src=\"img/a.gif\">",
         {"1: http://example.com/site/ becomes an empty link"}},
        // Two links that become one name: one of them now names the wrong file.
        {"<img src=\"img/a.gif\">\n<a href=\"page.html\"><img src=\"../img/a.gif\">",
         {"2: a.gif also stands for img/a.gif (line 1)"}},
        {"<img src=\"img/a.gif\">\n<img src=\"./img/a.gif#x\">\n<img src=\"img/x/../a.gif\">", {}},
        // The first link's line, when later lines were numbered for findings of their own.
        {"<img src=\"img/a.gif\">\n<a href=\"x/gone.html\">\n\n<img src=\"../img/a.gif\">",
         {"2: missing gone.html", "4: a.gif also stands for img/a.gif (line 1)"}},
        {"<img src=\"img/a.gif\">\r\n<a href=\"x/gone.html\">\r\r\n<img src=\"../img/a.gif\">",
         {"2: missing gone.html", "4: a.gif also stands for img/a.gif (line 1)"}},
        // A URL linked again is reported again, each time as the first time.
        {"<img src=\"img/a.gif\"><a href=\"up/gone.html\">\n<img src=\"../img/a.gif\">\n"
         "<img src=\"../img/a.gif\"><a href=\"up/gone.html\"><body background=\"img/logo.gif\">\n"
         "<img src=\"img/logo.gif\">",
         {"1: missing gone.html", "2: a.gif also stands for img/a.gif (line 1)", "3: missing gone.html",
          "3: a.gif also stands for img/a.gif (line 1)", "3: logo.gif differs in letter case from Logo.GIF",
          "4: logo.gif differs in letter case from Logo.GIF"}},
        // A URL linked again with two findings of its own gets both again.
        {"<img src=\"x/b.gif\">\n<img src=\"y/b.gif\">\n<img src=\"y/b.gif\">\n<img src=\"x/b.gif\">",
         {"1: missing b.gif", "2: b.gif also stands for x/b.gif (line 1)", "2: missing b.gif",
          "3: b.gif also stands for x/b.gif (line 1)", "3: missing b.gif", "4: missing b.gif"}},
        {"<img src=\"img/a%2Egif\">\n<img src=\"img/a.gif\">", {}},
        {"<img src=\"a.gif\"><a href=\"up/a.gif\">", {"1: a.gif also stands for up/a.gif (line 1)"}},
        // The second link of line 1 is read from the line as the first one's
        // cut left it; it is still known, as the rule read it, on line 3.
        {"<img src=\"p HREF=xa/b.gif\">\n<a href=\"zz/zz/zz/zz/zz/zz/zz/zz/zz/zz/a.gif\">\n<img src=\"o/p HREF=xb.gif\">",
         {"1: missing b.gif", "1: missing p HREF=xb.gif", "3: b.gif also stands for a/b.gif (line 1)", "3: missing b.gif",
          "3: p HREF=xb.gif also stands for p HREF=xb.gif (line 1)", "3: missing p HREF=xb.gif"}},
        // Each keyword's first link on a line, in keyword order.
        {"<body background=\"x/bg.gif\"><a href=\"y/gone.html\"><img src=\"z/a.gif\"><a href=\"w.html\">",
         {"1: missing gone.html", "1: missing bg.gif"}},
        // A page in code page 932 against a folder's UTF-8 names: its own
        // characters, percent-encoded UTF-8 as browsers send it, and
        // percent-encoded Shift_JIS as old pages have it.
        {"<a href=\"d/\x93\xfa\x96\x7b.html\">", {}},
        {"<a href=\"d/%E6%97%A5%E6%9C%AC.html\">", {}},
        {"<a href=\"d/%93%FA%96%7B.html\">", {}},
        {"<a href=\"d/\x93\xfa.html\">", {"1: missing 日.html"}},
        {"<a href=\"d/%ED%95%9C.html\">", {"1: missing 한.html"}},
        {"<a href=\"\x93\xfa/\">", {"1: 日/ becomes an empty link"}},
        // Control characters from a page, decoded or typed, are shown
        // percent-encoded: a finding stays one line, and no escape sequence
        // from a page reaches a terminal.
        {"<a href=\"d/a%0Ab.html\">", {"1: missing a%0Ab.html"}},
        {"<a href=\"d/x%0D%0A\x1b[31mred%7F.html\">", {"1: missing x%0D%0A%1B[31mred%7F.html"}},
        {"<a href=\"http://e.com/\x1b]0;t\x07/\">", {"1: http://e.com/%1B]0;t%07/ becomes an empty link"}},
        // "=" in a double-byte character's second byte is no keyword's end.
        {"<p>\x83href=\"d/\x83\x3d\"x/none.html\">", {}},
    };
    for (const auto& [text, found] : cases) EXPECT_EQ(site.Check(text), found) << text;
    // UTF-8 pages, and names left out by pattern.
    EXPECT_EQ(site.Check("<a href=\"d/日本.html\">\n<a href=\"d/%E6%97%A5%E6%9C%AC.html\">", false), TFound{});
    EXPECT_EQ(
        site.Check("<a href=\"cdn/ad.js\"><img src=\"i/b.GIF\">\n<a href=\"x/miss.html\">", true, {"*.js", "*.gif"}),
        TFound{"2: missing miss.html"});
}

// Findings come sorted by path and line; each folder is listed once, and one
// that can't be listed is reported once.
TEST(LinkCheck, FoldersListedOnceFindingsSorted)
{
    TTempFolder folder;
    const std::string b = folder.Write("b.html"), a = folder.Write("a.html");
    TLinkChecker checker(false, {});
    std::vector<std::string> failed;
    checker.FolderFailed = [&](const TFilePath& path, int) { failed.push_back(path.Shown()); };
    const auto check = [&checker](const std::string& page, std::string_view text) {
        TPageLinks links;
        ReadLinks(text, LeadBytes::None(), links);
        checker.CheckPage(page, links);
    };
    // A page checked where it was converted, on another thread, has its
    // folder listed with nothing reported: the run reports it in its turn.
    EXPECT_EQ(checker.ListingWithoutReport(TFilePath(folder.Path + "/gone/c.html")), nullptr);
    EXPECT_TRUE(failed.empty());
    check(b, "<a href=\"x/one.html\">\n\n<a href=\"x/two.html\">");
    // Its finding's line is the line of the page before's last one.
    check(a, "\n\n<a href=\"x/three.html\">");
    for (int i = 0; i < 2; ++i) check(folder.Path + "/gone/c.html", "<a href=\"x/four.html\">");
    EXPECT_EQ(checker.FoldersListed(), 2u);
    EXPECT_EQ(failed, std::vector<std::string>{folder.Path + "/gone/"});
    EXPECT_EQ(FindingLines(checker, folder.Path),
              (std::vector<std::string>{"/a.html:3: missing three.html", "/b.html:1: missing one.html",
                                        "/b.html:3: missing two.html"}));
}

// What a folder's listing says of a URL is kept from page to page of the
// folder, and holds for no other folder; what a page's other links say of it
// ("also stands for") is the page's own.
TEST(LinkCheck, KnownUrlsHoldForTheirFolderOnly)
{
    TTempFolder folder;
    for (const char* name : {"a.gif", "Logo.GIF"}) folder.Write(name, "");
    mkdir((folder.Path + "/sub").c_str(), 0755);
    folder.Write("sub/logo.gif", "");
    TLinkChecker checker(false, {});
    const auto check = [&checker](const std::string& page, std::string_view text) {
        TPageLinks links;
        ReadLinks(text, LeadBytes::None(), links);
        checker.CheckPage(page, links);
    };
    const std::string top = folder.Path + "/";
    check(top + "p1.html", "<img src=\"img/logo.gif\">\n<img src=\"../img/a.gif\">\n<img src=\"img/a.gif\">");
    check(top + "sub/p2.html", "<img src=\"img/logo.gif\">\n<img src=\"img/a.gif\">");
    check(top + "p3.html",
          "<img src=\"img/a.gif\">\n<img src=\"../img/a.gif\">\n<img src=\"img/logo.gif\">\n<img src=\"x/LOGO.GIF\">");
    check(top + "p4.html", "<img src=\"../img/a.gif\">\n<img src=\"img/logo.gif\">");
    check(top + "sub/p5.html", "<img src=\"img/logo.gif\">\n<img src=\"x/Logo.GIF\">");
    EXPECT_EQ(FindingLines(checker, folder.Path),
              (std::vector<std::string>{
                  "/p1.html:1: logo.gif differs in letter case from Logo.GIF",
                  "/p1.html:3: a.gif also stands for ../img/a.gif (line 2)",
                  "/p3.html:2: a.gif also stands for img/a.gif (line 1)",
                  "/p3.html:3: logo.gif differs in letter case from Logo.GIF",
                  "/p3.html:4: LOGO.GIF differs in letter case from Logo.GIF",
                  "/p4.html:2: logo.gif differs in letter case from Logo.GIF",
                  "/sub/p2.html:2: missing a.gif",
                  "/sub/p5.html:2: Logo.GIF differs in letter case from logo.gif",
              }));
    EXPECT_EQ(checker.FoldersListed(), 2u);
}

// Pages of several folders, interleaved, shared out among several checking
// threads (large pages copied to them, small ones checked on the run's
// thread while their lane is idle): the findings, those written while the
// run goes on and those written at its end, are what one checker gives
// checking the pages in turn (URLs in code page 932 among them); a page given
// twice has its findings twice, in turn.
TEST(LinkCheckWorker, LanesGiveTheFindingsOfOneChecker)
{
    TTempFolder folder;
    std::vector<TFilePath> pages;
    for (int f = 0; f < 4; ++f) {
        mkdir((folder.Path + "/f" + std::to_string(f)).c_str(), 0755);
        if (f % 2 == 0) folder.Write("f" + std::to_string(f) + "/3.html", "");
    }
    for (int i = 0; i < 48; ++i) {
        std::string text;
        const int lines = i % 3 == 0 ? 2 : 120;
        for (int k = 0; k < lines; ++k)
            text += "<a href=\"x/" + std::to_string((k * 7 + i) % 23) + ".html\"><img src=\"" +
                    (k % 5 == 0 ? "../" : k % 5 == 1 ? "\x93\xfa\x96\x7b/" : "") + "img/a.gif\">\n";
        pages.emplace_back(folder.Write("f" + std::to_string(i % 4) + "/p" + std::to_string(100 + i) + ".html", text));
    }
    pages.push_back(pages[5]);
    pages.emplace_back(folder.Path + "/f1/gone.html");  // can't be read: its turn passes

    const std::vector<std::string> keys = MakeLinkKeys(LinkKeywordList());
    const auto read = [&keys](const TFilePath& file, TCheckedPage& page) {
        try {
            ConvertFileInPlace(file, keys, LeadBytes::CodePage932(),
                               {.Mode = TWriteMode::DryRun, .Buffer = &page.Bytes, .Links = &page.Links});
            return true;
        } catch (const EFileError&) {
            return false;
        }
    };
    TLinkChecker one(true, {});
    for (const TFilePath& file : pages) {
        TCheckedPage page;
        if (read(file, page)) one.CheckPage(file, page.Links);
    }
    const std::string expected = one.FindingsText();
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), static_cast<std::ptrdiff_t>(one.FindingCount()));

    for (const std::size_t lanes : {1, 3}) {
        for (const bool early : {false, true}) {
            TLinkChecker checker(true, {});
            TFindingsOrder order(pages, early);
            std::string written;
            {
                TLinkCheckWorker worker(checker, order, [&written](std::string_view text) { written += text; }, lanes);
                TCheckedPage page;
                for (std::size_t i = 0; i < pages.size(); ++i) {
                    if (!read(pages[i], page)) {
                        worker.Skip();
                        continue;
                    }
                    worker.Check(pages[i], page);
                }
                EXPECT_TRUE(worker.Finish().empty());
            }
            SCOPED_TRACE(std::to_string(lanes) + (early ? " lanes, early" : " lanes"));
            EXPECT_EQ(!written.empty(), early);
            written += checker.FindingsText();
            EXPECT_EQ(written, expected);
            EXPECT_EQ(checker.FindingCount(), one.FindingCount());
        }
    }
}

}  // namespace
