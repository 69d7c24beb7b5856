// --backup through the converter: the option, and a run that keeps old contents.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "cli/ConverterRun.h"
#include "cli/Options.h"

namespace {

// Checks the backup option in two stages: argument parsing alone, then real conversions in a
// temporary folder. The second test parses its options once and runs them dry, then for real, over
// one page that changes, one that needs no change and one whose backup name is taken. Both runs
// share the same two output streams, which are read back only after the runs are destroyed.
TEST(BackupOption, SuffixGivenOrDefaultAndRefusedWhereItWouldMisleadTheRun)
{
    // A bare "--backup" takes no separate argument: the "a" after it stays a path and the suffix
    // becomes ".hrefmend-old".
    const std::pair<std::vector<std::string>, std::string> good[] = {
        {{"a"}, ""},
        {{"--backup", "a"}, ".hrefmend-old"},
        {{"--backup=~", "a"}, "~"},
        {{"--backup=.orig", "a"}, ".orig"},
    };
    for (const auto& [args, suffix] : good) {
        CliOptions o;
        std::string error;
        ASSERT_TRUE(ParseCliOptions(args, o, error)) << error;
        EXPECT_EQ(o.BackupSuffix, suffix);
        EXPECT_EQ(o.Paths, std::vector<std::string>{"a"});
    }
    // No suffix, one that leads into another folder, one that makes backups pages.
    for (const char* bad : {"--backup=", "--backup=/x", "--backup=.d/x", "--backup=.html", "--backup=.HTM"}) {
        CliOptions o;
        std::string error;
        EXPECT_FALSE(ParseCliOptions({bad, "a"}, o, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_NE(std::string(kCliUsage).find("--backup[=SUFFIX]"), std::string::npos);
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Closes the stream as well, so each one can be drained only once.
std::string Drain(std::FILE* f)
{
    std::rewind(f);
    std::string all;
    // An int holds the result so that a 0xFF byte is not mistaken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) all += static_cast<char>(c);
    std::fclose(f);
    return all;
}

TEST(BackupRun, ChangedPagesKeepTheirOldContentAndAnExistingBackupStopsThePage)
{
    char pattern[] = "/tmp/hrefmend-backup-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern must be a writable array and is copied
    // only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string changed = folder + "/a.html", same = folder + "/b.html", taken = folder + "/c.html";
    std::ofstream(changed) << "<a href=\"d/x.html\">";
    std::ofstream(same) << "<a href=\"x.html\">";
    std::ofstream(taken) << "<a href=\"d/z.html\">";
    std::ofstream(taken + ".hrefmend-old") << "someone's own";

    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseCliOptions({"--backup", "-n", changed}, options, error));
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    {
        TConverterRun dryRun(options, out, err);
        dryRun.ConvertAll({changed});
    }
    EXPECT_EQ(access((changed + ".hrefmend-old").c_str(), F_OK), -1);  // a dry run keeps nothing

    // The dry run left a.html as it was, so the same page can now be converted for real.
    options.DryRun = false;
    {
        TConverterRun run(options, out, err);
        run.ConvertAll({changed, same, taken});
        // Of the three pages a.html counts as changed and c.html as failed; b.html, already a bare
        // name, counts as neither.
        EXPECT_EQ(run.Totals().Changed, 1u);
        EXPECT_EQ(run.Totals().Failed, 1u);
    }
    // The page gains a CRLF it never had, while the backup keeps the old bytes without one.
    EXPECT_EQ(Read(changed), "<a href=\"x.html\">\r\n");
    EXPECT_EQ(Read(changed + ".hrefmend-old"), "<a href=\"d/x.html\">");
    EXPECT_EQ(access((same + ".hrefmend-old").c_str(), F_OK), -1);  // an unchanged page gets none
    EXPECT_EQ(Read(taken), "<a href=\"d/z.html\">");
    EXPECT_EQ(Read(taken + ".hrefmend-old"), "someone's own");
    Drain(out);
    // The whole stream is compared, so this also proves that the dry run reported no error.
    EXPECT_EQ(Drain(err), "hrefmend: " + taken + ": cannot be opened for writing: its backup " + taken +
                              ".hrefmend-old exists already; left as it is\n");
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
}

}  // namespace
