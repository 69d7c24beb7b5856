#include <gtest/gtest.h>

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

}  // namespace
