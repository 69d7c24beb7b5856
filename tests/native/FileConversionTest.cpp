#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "conversion/FileConversion.h"
#include "conversion/FileError.h"
#include "conversion/FileStore.h"
#include "conversion/FileStoreImpl.h"
#include "conversion/LinkData.h"

namespace {

const std::vector<std::string> kKeys = MakeLinkKeys(LinkKeywordList());

class FileConversionTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hrefmend-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
    }
    void TearDown() override { (void)std::system(("rm -rf '" + Folder + "'").c_str()); }

    std::string Make(const std::string& name, const std::string& bytes)
    {
        const std::string path = Folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(Folder.c_str());
        while (const dirent* e = readdir(dir))
            if (e->d_name[0] != '.' || (std::string(e->d_name) != "." && std::string(e->d_name) != ".."))
                names.push_back(e->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }
    static EFileError::TKind FailureOf(const std::string& path)
    {
        try {
            ConvertFileInPlace(path, kKeys, LeadBytes::CodePage932());
        } catch (const EFileError& e) {
            EXPECT_EQ(e.Path(), path);
            return e.Kind();
        }
        ADD_FAILURE() << "no error for " << path;
        return EFileError::TKind::WriteFailed;
    }

    std::string Folder;
};

TEST_F(FileConversionTest, ChangedFileIsRewrittenWithCrlfAndKeepsItsMode)
{
    const std::string path = Make("a.html", "<a href=\"d/x.html\">\nend");
    chmod(path.c_str(), 0640);
    const auto result = ConvertFileInPlace(path, kKeys, LeadBytes::CodePage932());
    EXPECT_TRUE(result.Changed);
    EXPECT_EQ(result.BytesRead, 23u);
    EXPECT_EQ(Read(path), "<a href=\"x.html\">\r\nend\r\n");
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"a.html"});  // no temporary file left
}

TEST_F(FileConversionTest, UnchangedFileIsNeverWritten)
{
    const std::string path = Make("a.html", "<a href=\"x.html\">\nno CRLF here\r");
    struct stat before {};
    stat(path.c_str(), &before);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), old, 0);
    EXPECT_FALSE(ConvertFileInPlace(path, kKeys, LeadBytes::CodePage932()).Changed);
    struct stat after {};
    stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Read(path), "<a href=\"x.html\">\nno CRLF here\r");
}

TEST_F(FileConversionTest, DryRunCountsButWritesNothing)
{
    const std::string path = Make("a.html", "<a href=\"d/x.html\">\n");
    const auto result = ConvertFileInPlace(path, kKeys, LeadBytes::CodePage932(), {nullptr, TWriteMode::DryRun});
    EXPECT_TRUE(result.Changed);
    EXPECT_EQ(result.BytesWritten, 19u);
    EXPECT_EQ(Read(path), "<a href=\"d/x.html\">\n");
}

// The address a browser notes on a downloaded page stays with the page.
TEST_F(FileConversionTest, UserAttributesStayWithThePage)
{
    const std::string path = Make("a.html", "<a href=\"d/x.html\">");
    const std::string url = "https://example.com/a.html";
    if (setxattr(path.c_str(), "user.xdg.origin.url", url.data(), url.size(), 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    ConvertFileInPlace(path, kKeys, LeadBytes::CodePage932());
    EXPECT_EQ(Read(path), "<a href=\"x.html\">\r\n");
    char value[64] = "";
    EXPECT_EQ(getxattr(path.c_str(), "user.xdg.origin.url", value, sizeof value), static_cast<ssize_t>(url.size()));
    EXPECT_EQ(std::string(value, url.size()), url);
}

TEST_F(FileConversionTest, SymbolicLinkStaysALinkToTheConvertedFile)
{
    const std::string target = Make("real.html", "<a href=\"d/x.html\">");
    const std::string link = Folder + "/link.html";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ConvertFileInPlace(link, kKeys, LeadBytes::CodePage932());
    struct stat st {};
    lstat(link.c_str(), &st);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(target), "<a href=\"x.html\">\r\n");
}

TEST_F(FileConversionTest, FailuresNameTheFileAndLeaveItAlone)
{
    EXPECT_EQ(FailureOf(Folder + "/missing.html"), EFileError::TKind::OpenRead);
    EXPECT_EQ(FailureOf(Folder), EFileError::TKind::OpenRead);

    // Read-only refuses writing even to the superuser.
    const std::string readOnly = Make("ro.html", "<a href=\"d/x.html\">");
    chmod(readOnly.c_str(), 0444);
    EXPECT_EQ(FailureOf(readOnly), EFileError::TKind::OpenWrite);
    EXPECT_EQ(Read(readOnly), "<a href=\"d/x.html\">");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"ro.html"});
}

TEST_F(FileConversionTest, WriteFailingPartWayLeavesTheOldContent)
{
    // A file-size limit below the new content makes the disk refuse part-way,
    // as a full disk would.
    std::string content;
    for (int i = 0; i < 20000; ++i) content += "<a href=\"dir/page" + std::to_string(i) + ".html\">\n";
    const std::string path = Make("big.html", content);

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const EFileError::TKind kind = FailureOf(path);
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(kind, EFileError::TKind::WriteFailed);
    EXPECT_EQ(Read(path), content);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"big.html"});
}

TEST_F(FileConversionTest, DeferredContentsTakeTheirPlaceTogether)
{
    const std::string a = Make("a.html", "<a href=\"d/x.html\">");
    const std::string b = Make("b.html", "<img src=\"i/y.gif\">");
    {
        TFileStoreBatch deferred;
        const TConversionContext context{.Deferred = &deferred};
        ConvertFileInPlace(a, kKeys, LeadBytes::CodePage932(), context);
        ConvertFileInPlace(b, kKeys, LeadBytes::CodePage932(), context);
        EXPECT_EQ(deferred.Pending(), 2u);
        EXPECT_EQ(Read(a), "<a href=\"d/x.html\">");  // old content until the batch goes in
        const std::vector<TFileStoreBatch::TOutcome> outcomes = deferred.CommitAll();
        ASSERT_EQ(outcomes.size(), 2u);  // one per file, in the order handed over
        EXPECT_EQ(outcomes[0].Path, a);
        EXPECT_EQ(outcomes[1].Path, b);
        EXPECT_FALSE(outcomes[0].Error || outcomes[1].Error);
        EXPECT_EQ(deferred.Pending(), 0u);
        EXPECT_EQ(Read(a), "<a href=\"x.html\">\r\n");
        EXPECT_EQ(Read(b), "<img src=\"y.gif\">\r\n");

        // A batch that never goes in (the run ends early) leaves the old files and no leftovers.
        ConvertFileInPlace(Make("c.html", "<a href=\"d/z.html\">"), kKeys, LeadBytes::CodePage932(), context);
    }
    EXPECT_EQ(Read(Folder + "/c.html"), "<a href=\"d/z.html\">");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.html", "b.html", "c.html"}));
}

TEST_F(FileConversionTest, ABatchNamesTheFileThatCouldNotTakeItsPlace)
{
    const std::string a = Make("a.html", "<a href=\"d/x.html\">");
    const std::string b = Make("b.html", "<img src=\"i/y.gif\">");
    TFileStoreBatch deferred;
    const TConversionContext context{.Deferred = &deferred};
    ConvertFileInPlace(a, kKeys, LeadBytes::CodePage932(), context);
    ConvertFileInPlace(b, kKeys, LeadBytes::CodePage932(), context);
    // The new content of a.html vanishes before the batch goes in.
    for (const std::string& name : FolderNames())
        if (name.rfind(".a.html.", 0) == 0) {
            ASSERT_EQ(unlink((Folder + "/" + name).c_str()), 0);
        }

    const std::vector<TFileStoreBatch::TOutcome> outcomes = deferred.CommitAll();
    ASSERT_EQ(outcomes.size(), 2u);
    ASSERT_TRUE(outcomes[0].Error);
    EXPECT_EQ(outcomes[0].Error->Kind(), EFileError::TKind::WriteFailed);
    EXPECT_EQ(outcomes[0].Error->Path(), a);
    EXPECT_FALSE(outcomes[1].Error);
    EXPECT_EQ(Read(a), "<a href=\"d/x.html\">");
    EXPECT_EQ(Read(b), "<img src=\"y.gif\">\r\n");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.html", "b.html"}));
}

// Runs `action` while the page is being converted: after it was read, before
// its new content takes its place.
class MeanwhileObserver final : public ConversionObserver {
public:
    explicit MeanwhileObserver(std::function<void()> action) : FAction(std::move(action)) {}
    void LineChanged(std::uint64_t, std::string_view, std::string_view) override
    {
        if (FAction) std::exchange(FAction, nullptr)();
    }

private:
    std::function<void()> FAction;
};

std::string ReasonOf(const std::function<void()>& convert)
{
    try {
        convert();
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Kind(), EFileError::TKind::OpenWrite);
        return e.Reason();
    }
    return "no error";
}

TEST_F(FileConversionTest, APageWithMoreThanOneNameIsLeftAsItIs)
{
    const std::string content = "<a href=\"d/x.html\">";
    const std::string page = Make("a.html", content);
    const std::string second = Folder + "/second.html";
    ASSERT_EQ(link(page.c_str(), second.c_str()), 0);
    const std::string reason = ReasonOf([&] { ConvertFileInPlace(page, kKeys, LeadBytes::CodePage932()); });
    EXPECT_NE(reason.find("2 names (hard links)"), std::string::npos) << reason;
    EXPECT_EQ(Read(page), content);
    EXPECT_EQ(Read(second), content);
    struct stat a {}, b {};
    stat(page.c_str(), &a);
    stat(second.c_str(), &b);
    EXPECT_EQ(a.st_ino, b.st_ino);  // still one file
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.html", "second.html"}));

    // A name made while the page waits in a batch is seen before the replace too.
    const std::string late = Make("late.html", content);
    TFileStoreBatch deferred;
    ConvertFileInPlace(late, kKeys, LeadBytes::CodePage932(), {.Deferred = &deferred});
    ASSERT_EQ(link(late.c_str(), (Folder + "/late2.html").c_str()), 0);
    const std::vector<TFileStoreBatch::TOutcome> outcomes = deferred.CommitAll();
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].Error);
    EXPECT_EQ(Read(late), content);
}

// Another program saves the page after it was read: in place (same file,
// another size or time) or as a new file renamed over it. Its save stays.
TEST_F(FileConversionTest, AnotherProgramsSaveIsNeverOverwritten)
{
    const std::string content = "<a href=\"d/x.html\">\n";
    const std::function<void(const std::string&)> saves[] = {
        [](const std::string& path) { std::ofstream(path, std::ios::binary) << "saved in place\n"; },
        [](const std::string& path) {
            std::ofstream(path + ".new", std::ios::binary) << "<a href=\"d/x.html\">\n";  // same size
            rename((path + ".new").c_str(), path.c_str());
        },
        [](const std::string& path) {
            // Same size, same inode: only the time tells.
            struct stat st {};
            stat(path.c_str(), &st);
            std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << "<A";
            const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
            utimensat(AT_FDCWD, path.c_str(), later, 0);
        },
    };
    for (std::size_t i = 0; i < std::size(saves); ++i) {
        const std::string path = Make("p" + std::to_string(i) + ".html", content);
        std::string saved;
        MeanwhileObserver editor([&] {
            saves[i](path);
            saved = Read(path);
        });
        const std::string reason =
            ReasonOf([&] { ConvertFileInPlace(path, kKeys, LeadBytes::CodePage932(), {.Observer = &editor}); });
        EXPECT_EQ(reason, kChangedSinceReadReason) << i;
        EXPECT_EQ(Read(path), saved) << i;
    }

    // In a batch, the check comes just before each rename, however long the batch waited.
    const std::string a = Make("a.html", content);
    const std::string b = Make("b.html", content);
    TFileStoreBatch deferred;
    ConvertFileInPlace(a, kKeys, LeadBytes::CodePage932(), {.Deferred = &deferred});
    ConvertFileInPlace(b, kKeys, LeadBytes::CodePage932(), {.Deferred = &deferred});
    saves[0](a);
    const std::vector<TFileStoreBatch::TOutcome> outcomes = deferred.CommitAll();
    ASSERT_EQ(outcomes.size(), 2u);
    ASSERT_TRUE(outcomes[0].Error);
    EXPECT_EQ(outcomes[0].Error->Reason(), kChangedSinceReadReason);
    EXPECT_FALSE(outcomes[1].Error);
    EXPECT_EQ(Read(a), "saved in place\n");
    EXPECT_EQ(Read(b), "<a href=\"x.html\">\r\n");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.html", "b.html", "p0.html", "p1.html", "p2.html"}));
}

TEST_F(FileConversionTest, TheOldContentIsKeptAsASecondNameBesideThePage)
{
    const std::string page = Make("a.html", "<a href=\"d/x.html\">\n");
    chmod(page.c_str(), 0640);
    struct stat before {};
    stat(page.c_str(), &before);
    const TConversionContext withBackup{.BackupSuffix = ".old"};
    TConversionContext dryRun = withBackup;
    dryRun.Mode = TWriteMode::DryRun;
    ConvertFileInPlace(page, kKeys, LeadBytes::CodePage932(), dryRun);
    ConvertFileInPlace(Make("same.html", "<a href=\"x.html\">"), kKeys, LeadBytes::CodePage932(), withBackup);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.html", "same.html"}));  // nothing written, nothing kept

    ConvertFileInPlace(page, kKeys, LeadBytes::CodePage932(), withBackup);
    EXPECT_EQ(Read(page), "<a href=\"x.html\">\r\n");
    EXPECT_EQ(Read(page + ".old"), "<a href=\"d/x.html\">\n");
    struct stat backup {};
    stat((page + ".old").c_str(), &backup);
    EXPECT_EQ(backup.st_ino, before.st_ino);  // the old file itself: its mode and times come back with it
    EXPECT_EQ(backup.st_nlink, 1u);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.html", "a.html.old", "same.html"}));

    // A second run finds the backup there: the page is left as it is, and so is the backup.
    std::ofstream(page, std::ios::binary) << "<a href=\"e/y.html\">";
    EXPECT_EQ(ReasonOf([&] { ConvertFileInPlace(page, kKeys, LeadBytes::CodePage932(), withBackup); }),
              BackupExistsReason(page + ".old"));
    EXPECT_EQ(Read(page), "<a href=\"e/y.html\">");
    EXPECT_EQ(Read(page + ".old"), "<a href=\"d/x.html\">\n");
}

// In a batch the backup is made just before each rename; a page that fails
// its check then keeps no backup.
TEST_F(FileConversionTest, ABatchKeepsTheOldContentOfThePagesItReplaces)
{
    const std::string a = Make("a.html", "<a href=\"d/x.html\">");
    const std::string b = Make("b.html", "<a href=\"d/y.html\">");
    TFileStoreBatch deferred;
    const TConversionContext context{.Deferred = &deferred, .BackupSuffix = "~"};
    ConvertFileInPlace(a, kKeys, LeadBytes::CodePage932(), context);
    ConvertFileInPlace(b, kKeys, LeadBytes::CodePage932(), context);
    std::ofstream(b, std::ios::binary) << "saved meanwhile";
    const std::vector<TFileStoreBatch::TOutcome> outcomes = deferred.CommitAll();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcomes[0].Error);
    ASSERT_TRUE(outcomes[1].Error);
    EXPECT_EQ(outcomes[1].Error->Reason(), kChangedSinceReadReason);
    EXPECT_EQ(Read(a + "~"), "<a href=\"d/x.html\">");
    EXPECT_EQ(Read(b), "saved meanwhile");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.html", "a.html~", "b.html"}));
}

// A batch of many pages goes in on several threads: still one outcome per
// page in the order handed over, each page checked and backed up just before
// its rename, and a file handed over twice refused the second time.
TEST_F(FileConversionTest, ALargeBatchKeepsItsOrderAndItsChecks)
{
    TFileStoreBatch deferred;
    const TConversionContext context{.Deferred = &deferred, .BackupSuffix = "~"};
    std::vector<std::string> pages, handed;
    for (int i = 0; i < 40; ++i) {
        pages.push_back(Make("p" + std::to_string(i) + ".html", "<a href=\"d/" + std::to_string(i) + ".html\">"));
        ConvertFileInPlace(pages.back(), kKeys, LeadBytes::CodePage932(), context);
        handed.push_back(pages.back());
        if (i == 25) {  // the same file again, read before either content goes in
            ConvertFileInPlace(pages[3], kKeys, LeadBytes::CodePage932(), context);
            handed.push_back(pages[3]);
        }
    }
    for (const int changed : {7, 19, 33}) std::ofstream(pages[changed], std::ios::binary) << "saved meanwhile";

    const std::vector<TFileStoreBatch::TOutcome> outcomes = deferred.CommitAll();
    ASSERT_EQ(outcomes.size(), handed.size());
    std::vector<std::string> names;
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
        EXPECT_EQ(outcomes[k].Path, handed[k]);
        const bool refused = k == 26 || handed[k] == pages[7] || handed[k] == pages[19] || handed[k] == pages[33];
        ASSERT_EQ(outcomes[k].Error.has_value(), refused) << k;
        if (refused && k != 26) {
            EXPECT_EQ(outcomes[k].Error->Reason(), kChangedSinceReadReason) << k;
        }
    }
    for (int i = 0; i < 40; ++i) {
        const std::string name = "p" + std::to_string(i) + ".html";
        names.push_back(name);
        if (i == 7 || i == 19 || i == 33) {
            EXPECT_EQ(Read(pages[i]), "saved meanwhile");
            continue;
        }
        names.push_back(name + "~");
        EXPECT_EQ(Read(pages[i]), "<a href=\"" + std::to_string(i) + ".html\">\r\n");
        EXPECT_EQ(Read(pages[i] + "~"), "<a href=\"d/" + std::to_string(i) + ".html\">");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FolderNames(), names);  // no temporary file and no backup of a refused page
}

// A batch put in place on the committer's thread while the next one is
// filled: each batch's outcomes come back with the next hand-over or with
// Finish, in the order handed over, and a page saved by another program while
// its batch waited is still refused.
TEST_F(FileConversionTest, TheCommitterPutsOneBatchInPlaceWhileTheNextIsFilled)
{
    TFileStoreBatch deferred;
    const TConversionContext context{.Deferred = &deferred};
    const auto fill = [&](const std::string& prefix) {
        std::vector<std::string> pages;
        for (int i = 0; i < 20; ++i) {
            pages.push_back(Make(prefix + std::to_string(i) + ".html", "<a href=\"d/" + prefix + ".html\">"));
            ConvertFileInPlace(pages.back(), kKeys, LeadBytes::CodePage932(), context);
        }
        std::ofstream(pages[5], std::ios::binary) << "saved meanwhile";
        return pages;
    };
    const auto expectPlaced = [&](const std::vector<TFileStoreBatch::TOutcome>& outcomes,
                                  const std::vector<std::string>& pages, const std::string& prefix) {
        ASSERT_EQ(outcomes.size(), pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(outcomes[i].Path, pages[i]);
            EXPECT_EQ(outcomes[i].Error.has_value(), i == 5) << i;
            EXPECT_EQ(Read(pages[i]), i == 5 ? "saved meanwhile" : "<a href=\"" + prefix + ".html\">\r\n");
        }
    };

    TFileStoreCommitter committer;
    EXPECT_TRUE(committer.Start(deferred).empty());  // nothing pending, nothing started
    const std::vector<std::string> first = fill("a");
    EXPECT_TRUE(committer.Start(deferred).empty());
    EXPECT_EQ(deferred.Pending(), 0u);
    const std::vector<std::string> second = fill("b");
    expectPlaced(committer.Start(deferred), first, "a");
    expectPlaced(committer.Finish(), second, "b");
    EXPECT_FALSE(committer.Busy());
    EXPECT_TRUE(committer.Finish().empty());
    EXPECT_EQ(FolderNames().size(), 40u);  // no temporary file left

    // A committer that goes away with a batch in hand puts it in place first.
    {
        TFileStoreCommitter leaving;
        ConvertFileInPlace(Make("c.html", "<a href=\"d/c.html\">"), kKeys, LeadBytes::CodePage932(), context);
        leaving.Start(deferred);
    }
    EXPECT_EQ(Read(Folder + "/c.html"), "<a href=\"c.html\">\r\n");
    EXPECT_EQ(FolderNames().size(), 41u);
}

// Where the file system has no second names the backup is a copy, renamed
// into place only when its name is free.
TEST_F(FileConversionTest, ABackupCopyNeverReplacesAFileAndLeavesNothingPartial)
{
    const std::string page = Make("a.html", "old content");
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, page.c_str(), old, 0);
    MakeBackupCopy(page, page + ".old", page);
    EXPECT_EQ(Read(page + ".old"), "old content");
    struct stat copy {};
    stat((page + ".old").c_str(), &copy);
    EXPECT_EQ(copy.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(copy.st_nlink, 1u);

    std::ofstream(page, std::ios::binary) << "newer";
    EXPECT_EQ(ReasonOf([&] { MakeBackupCopy(page, page + ".old", page); }), BackupExistsReason(page + ".old"));
    EXPECT_EQ(Read(page + ".old"), "old content");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.html", "a.html.old"}));
}

// One buffer reads a run of pages; its size steps up in whole MiB, and from
// 2 MiB its bytes start on a large-page boundary inside what it holds. Sizes
// around those steps, growing and shrinking, must each read whole.
TEST_F(FileConversionTest, OneBufferReadsPagesOfEverySizeWhole)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    TFileStoreBytes buffer;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, std::size_t{5}, 2 * kMiB - 1,
                                   2 * kMiB, 2 * kMiB + 1, 5 * kMiB + 3, kMiB + 7, std::size_t{0}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
        const std::string path = Make("page.html", bytes);
        ReadFileBytes(path, buffer);
        EXPECT_EQ(buffer.View().size(), size);
        EXPECT_TRUE(buffer.View() == bytes);
        EXPECT_EQ(buffer.Source().Size, size);
        EXPECT_GT(buffer.Capacity(), size);  // room for the byte that tells the end
    }
    // Moved on, the bytes go with the new owner; the buffer left behind is
    // empty and takes a page of its own.
    const std::string page = Make("moved.html", "<a href=\"x.html\">x</a>\r\n");
    ReadFileBytes(page, buffer);
    TFileStoreBytes taken = std::move(buffer);
    ReadFileBytes(Make("other.html", "other"), buffer);
    EXPECT_EQ(taken.View(), Read(page));
    EXPECT_EQ(buffer.View(), "other");
}

TEST(FileError, MessagesCarryThePath)
{
    EXPECT_EQ(EFileError(EFileError::TKind::OpenRead, "C:\\a.html", 2).Message(), "ファイル C:\\a.html は開けません");
    EXPECT_EQ(EFileError(EFileError::TKind::OpenWrite, "x%s", 5).Message(), "ファイル x%s を作成できません");
    EXPECT_EQ(EFileError(EFileError::TKind::WriteFailed, "x", 28).Message(), "ストリームへの書き込みエラー");
}

}  // namespace
