// The program's Japanese texts reach the system as code page 932 bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include "conversion/Messages.h"

TEST(Texts, AreCodePage932Bytes)
{
    EXPECT_EQ(GetACP(), 932u) << "the tests run with the Japanese code page";
    // 変換しました。 and ファイル %s を作成できません in code page 932.
    EXPECT_STREQ(kConvertedText, "\x95\xcf\x8a\xb7\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42");
    EXPECT_EQ(std::string(kCannotCreateFileText).substr(0, 8), "\x83t\x83@\x83\x43\x83\x8b");
}

#include <algorithm>

TEST(CommonControls, Version6ThroughTheManifest)
{
    // The manifest binds the side-by-side common controls 6 (Wine's reports
    // version 5 from DllGetVersion, so the module's place tells).
    HMODULE comctl = GetModuleHandleA("comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    char path[MAX_PATH] = "";
    GetModuleFileNameA(comctl, path, MAX_PATH);
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    EXPECT_NE(lower.find("microsoft.windows.common-controls_6595b64144ccf1df_6.0"), std::string::npos) << path;
}
