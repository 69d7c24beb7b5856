/*
 * Checks the text of a byte count: the unit is chosen before the number is rounded to at most two
 * decimals, so 1048575, one short of 1MB, gives 1024KB.
 */
#include <gtest/gtest.h>

#include "conversion/SizeText.h"

TEST(FormatSizeText, Table)
{
    const std::pair<long long, const char*> cases[] = {
        {0, "0 ﾊﾞｲﾄ"},          {1023, "1023 ﾊﾞｲﾄ"},   {1024, "1KB"},       {1536, "1.5KB"},
        {2000, "1.95KB"},       {1048575, "1024KB"},   {1048576, "1MB"},    {1073741823, "1024MB"},
        {1073741824, "1GB"},    {1288490188, "1.2GB"}, {5368709120, "5GB"}, {-5, "-5 ﾊﾞｲﾄ"},
        {1024 + 10, "1.01KB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatSizeText(bytes, "."), text) << bytes;
    EXPECT_EQ(FormatSizeText(1536, ","), "1,5KB");
}
