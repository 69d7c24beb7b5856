// The Wine prefix the scripts make: what the windows need to look right.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

int CALLBACK CountFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found)
{
    ++*reinterpret_cast<int*>(found);
    return 1;
}

// Wine draws the title bar's buttons with Marlett; without it they show as
// the letters "0", "1" and "r".
TEST(WinePrefix, TitleBarButtonFontIsInstalled)
{
    HDC screen = GetDC(nullptr);
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(wanted.lfFaceName, "Marlett");
    int found = 0;
    EnumFontFamiliesExA(screen, &wanted, CountFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(found, 0);
}

}  // namespace
