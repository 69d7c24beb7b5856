/*
 * Checks how a saved window rectangle is fitted to the screen's work area. Each table row gives a
 * rectangle and the expected result against one fixed area.
 */
#include <gtest/gtest.h>

#include "settings/ScreenPlacement.h"

namespace {

struct PlacementCase {
    const char* name;
    TEnvBounds window;
    TEnvBounds expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class FitOnWorkAreaTest : public testing::TestWithParam<PlacementCase> {};

const TEnvBounds kArea{0, 0, 1024, 738};

TEST_P(FitOnWorkAreaTest, KeepsTheWindowReachable)
{
    const TEnvBounds fitted = FitOnWorkArea(GetParam().window, kArea);
    // Fields are compared one by one, so a failure names the edge that is wrong.
    EXPECT_EQ(fitted.Left, GetParam().expected.Left);
    EXPECT_EQ(fitted.Top, GetParam().expected.Top);
    EXPECT_EQ(fitted.Width, GetParam().expected.Width);
    EXPECT_EQ(fitted.Height, GetParam().expected.Height);
}

// A window off to the right moves to 1024 - 638 = 386, and one too low to 738 - 412 = 326. At -500
// there are 138 pixels still visible and it stays; at -620 only 18 remain and it moves to 0. In
// the last row, left plus width does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitOnWorkAreaTest,
    testing::Values(
        PlacementCase{"on the screen", {237, 156, 638, 412}, {237, 156, 638, 412}},
        PlacementCase{"partly off to the right, still grabbable", {900, 100, 638, 412}, {900, 100, 638, 412}},
        PlacementCase{"partly off to the left, still grabbable", {-500, 100, 638, 412}, {-500, 100, 638, 412}},
        PlacementCase{"bottom hanging off", {100, 600, 638, 412}, {100, 600, 638, 412}},
        PlacementCase{"on a monitor that has gone", {3000, 156, 638, 412}, {386, 156, 638, 412}},
        PlacementCase{"above the top", {237, -30, 638, 412}, {237, 0, 638, 412}},
        PlacementCase{"top edge below the area", {237, 730, 638, 412}, {237, 326, 638, 412}},
        PlacementCase{"only a sliver on the left", {-620, 100, 638, 412}, {0, 100, 638, 412}},
        PlacementCase{"larger than the area", {-5000, -5000, 5000, 5000}, {0, 0, 1024, 738}},
        PlacementCase{"no size", {100, 100, 0, -5}, {100, 100, 40, 40}},
        PlacementCase{"extreme numbers", {2147483647, -2147483647 - 1, 2147483647, 2147483647}, {0, 0, 1024, 738}}));

}  // namespace
