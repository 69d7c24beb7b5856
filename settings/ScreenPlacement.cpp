/*
 * Returns a window's bounds unchanged while enough of it can be reached in the work area, and
 * otherwise fits its size and position to that area, reckoning each axis by itself as a span.
 */
#include "settings/ScreenPlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

// Stored placements can hold any 32-bit numbers: reckon without overflow.
struct TSpan {
    std::int64_t Start;
    std::int64_t Length;
    std::int64_t End() const { return Start + Length; }
};

// Across, a grip's width at either side of the area is enough; down, the top edge itself has to
// lie inside, since the title bar is there.
bool Reachable(TSpan window, TSpan area, bool byStart)
{
    if (window.Length < kReachableGrip) return false;
    if (byStart) return window.Start >= area.Start && window.Start + kReachableGrip <= area.End();
    return window.Start + kReachableGrip <= area.End() && window.End() - kReachableGrip >= area.Start;
}

TSpan Fit(TSpan window, TSpan area)
{
    const std::int64_t length = std::clamp<std::int64_t>(window.Length, kReachableGrip,
                                                         std::max<std::int64_t>(area.Length, kReachableGrip));
    // With a fitted length of 300, a window at 900 in an area from 0 to 1000 moves to 700. The
    // inner max keeps the upper bound from falling below the lower, which std::clamp requires.
    const std::int64_t start = std::clamp(window.Start, area.Start, std::max(area.Start, area.End() - length));
    return {start, length};
}

}  // namespace

TEnvBounds FitOnWorkArea(const TEnvBounds& window, const TEnvBounds& workArea)
{
    const TSpan x{window.Left, window.Width}, y{window.Top, window.Height};
    const TSpan areaX{workArea.Left, workArea.Width}, areaY{workArea.Top, workArea.Height};
    if (Reachable(x, areaX, false) && Reachable(y, areaY, true)) return window;
    const TSpan fitX = Fit(x, areaX), fitY = Fit(y, areaY);
    return {static_cast<int>(fitX.Start), static_cast<int>(fitY.Start), static_cast<int>(fitX.Length),
            static_cast<int>(fitY.Length)};
}
