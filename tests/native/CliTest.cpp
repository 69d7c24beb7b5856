#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/ConverterRun.h"
#include "cli/FileWalk.h"
#include "cli/Options.h"

namespace {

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
