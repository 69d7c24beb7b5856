// Keeps a restored window placement where the user can see and grab it.
#pragma once

struct TEnvBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TEnvBounds&) const = default;
};

// The part of a window that must lie on the work area for the user to reach
// it, and the smallest size a window is given.
inline constexpr int kReachableGrip = 40;

// `window` unchanged when it is at least kReachableGrip pixels wide and high,
// its top edge lies on `workArea` and a kReachableGrip-wide strip of it lies
// inside the area's sides; otherwise `window` sized to between kReachableGrip
// and the area's size and moved just far enough to lie wholly on the area.
TEnvBounds FitOnWorkArea(const TEnvBounds& window, const TEnvBounds& workArea);
