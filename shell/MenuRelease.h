// The right-button release of a view: the control's NM_RCLICK, the
// WM_CONTEXTMENU its default handling sends and MouseUp all ask for the
// context menu; the view shows one. The menu key and Shift+F10 ask through
// WM_CONTEXTMENU alone.
#pragma once

#include <windows.h>

#include <cstddef>

template <typename TTarget = std::nullptr_t>
struct TMenuRelease {
    // What the release's menu is for.
    TTarget Target{};
    // A release is being handled, and whether its menu was shown.
    bool Active = false;
    bool MenuShown = false;

    // Runs `handle` (the release's default handling) as one release for
    // `target`; true when its menu was shown meanwhile.
    template <typename FHandle>
    bool During(TTarget target, FHandle handle)
    {
        *this = {target, true, false};
        handle();
        const bool shown = MenuShown;
        *this = {};
        return shown;
    }

    // NM_RCLICK: true, answered, when the release showed its menu (then no
    // WM_CONTEXTMENU follows); false passes the notice on.
    template <typename FHandle>
    bool RightClick(TTarget target, LRESULT& result, FHandle handle)
    {
        if (!During(target, handle)) return false;
        result = TRUE;
        return true;
    }

    // MouseUp of the right button at the client point (x, y): `show(at)`
    // shows the menu at the screen point unless the release showed it.
    template <typename FShow>
    void MouseUp(HWND window, int x, int y, FShow show)
    {
        if (!Active || MenuShown) return;
        POINT at{x, y};
        ClientToScreen(window, &at);
        if (show(at)) MenuShown = true;
    }

    // WM_CONTEXTMENU: true when it is answered, by the menu the release
    // showed already or by `show(at, fromKeys)`; false passes it on (no
    // linked menu). The menu key and Shift+F10 give no point: the menu then
    // opens at `keysPoint()`.
    template <typename FPoint, typename FShow>
    bool ContextMenu(LPARAM lParam, FPoint keysPoint, FShow show)
    {
        if (Active && MenuShown) return true;
        const POINT given{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const bool fromKeys = given.x == -1 && given.y == -1;
        const POINT at = fromKeys ? keysPoint() : given;
        if (!show(at, fromKeys)) return false;
        MenuShown = Active;
        return true;
    }
};
