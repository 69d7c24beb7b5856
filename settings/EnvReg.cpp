/*
 * Connects the loading and saving of settings to the running Windows system. Each entry point
 * opens a registry object for the one call and passes it on with the key path, the lead bytes and
 * two callbacks, one for the current directory and one for fitting a window on a monitor.
 */
#include "settings/EnvReg.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "conversion/SystemCodePage.h"
#include "settings/EnvRegCore.h"
#include "settings/WinRegistry.h"
#include "vcl/Application.h"

namespace {

std::string CurrentDirectory()
{
    // With no buffer the call returns the size including the ending null; the second call returns
    // the length without it.
    const DWORD size = GetCurrentDirectoryA(0, nullptr);
    std::string path(size, '\0');
    const DWORD length = GetCurrentDirectoryA(size, path.data());
    // A length not below the size means failure or a directory that grew between the calls: the
    // result is then empty.
    path.resize(length < size ? length : 0);
    return path;
}

// The work area of the monitor nearest to the placement.
TEnvBounds FitOnNearestMonitor(const TEnvBounds& window)
{
    // Left + Width can exceed 32 bits, so edges are added as 64-bit values and clamped: 2147483647
    // + 100 becomes 2147483647.
    auto edge = [](long long value) {
        return static_cast<LONG>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    };
    const RECT rect{window.Left, window.Top, edge(1LL * window.Left + window.Width),
                    edge(1LL * window.Top + window.Height)};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Without monitor data the placement is returned unchanged.
    if (!GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) return window;
    const RECT& work = info.rcWork;
    return FitOnWorkArea(window, {work.left, work.top, work.right - work.left, work.bottom - work.top});
}

}  // namespace

int LoadEnvReg(TEnvTarget& target, const std::string& keyPath)
{
    TWinRegistry registry;
    return LoadEnvReg(target, {registry, keyPath, SystemLeadBytes(), CurrentDirectory, FitOnNearestMonitor});
}

void SaveEnvReg(TEnvTarget& target, const std::string& keyPath)
{
    TWinRegistry registry;
    try {
        SaveEnvReg(target, {registry, keyPath, SystemLeadBytes(), CurrentDirectory, FitOnNearestMonitor});
    } catch (const EEnvKeyUnavailable& error) {
        // Trying again can't help, and refusing to close would keep the user
        // in the program: tell and let the window close.
        if (Application) Application->ShowException(error.Message());
    }
}
