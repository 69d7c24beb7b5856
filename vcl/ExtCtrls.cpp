/*
 * Paints a panel wholly in its erase step: the background from CtlColor, then up to two bevels
 * whose edges EdgeFlags picks.
 */
#include "vcl/ExtCtrls.h"

namespace {

UINT EdgeFlags(TBevelCut cut, UINT raised, UINT sunken)
{
    switch (cut) {
    case TBevelCut::bvRaised: return raised;
    case TBevelCut::bvLowered: return sunken;
    case TBevelCut::bvNone: break;
    }
    return 0;
}

}  // namespace

void TPanel::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // Without WS_CLIPCHILDREN the erase would paint over the child controls; WS_EX_CONTROLPARENT
    // lets the Tab search go into them.
    params.Style |= WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

LRESULT TPanel::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT rect;
        GetClientRect(Handle(), &rect);
        FillRect(dc, &rect, CtlColor(dc));
        // Outer bevel first, the inner one a pixel further in.
        if (UINT outer = EdgeFlags(BevelOuter, BDR_RAISEDOUTER, BDR_SUNKENOUTER)) {
            DrawEdge(dc, &rect, outer, BF_RECT);
            InflateRect(&rect, -1, -1);
        }
        if (UINT inner = EdgeFlags(BevelInner, BDR_RAISEDOUTER, BDR_SUNKENOUTER)) DrawEdge(dc, &rect, inner, BF_RECT);
        // Nonzero reports the background as erased.
        return 1;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}
