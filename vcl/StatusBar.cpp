/*
 * Keeps the panels' widths and texts in FPanels and sends them to the system's status bar whenever
 * its window is created or resized or a panel is added. Panels may therefore be set up before the
 * window exists.
 */
#include "vcl/StatusBar.h"

#include <commctrl.h>

void TStatusBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = STATUSCLASSNAMEA;
    params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
}

void TStatusBar::CreateWnd()
{
    TWinControl::CreateWnd();
    UpdateParts();
}

void TStatusBar::AddPanel(int width)
{
    FPanels.push_back({width, std::string()});
    UpdateParts();
}

void TStatusBar::SetPanelText(int index, const std::string& text)
{
    FPanels.at(static_cast<std::size_t>(index)).Text = text;
    if (HandleAllocated()) SendMessageA(Handle(), SB_SETTEXTA, index, reinterpret_cast<LPARAM>(text.c_str()));
}

void TStatusBar::UpdateParts()
{
    if (!HandleAllocated() || FPanels.empty()) return;
    std::vector<int> edges;
    int right = 0;
    for (const Panel& panel : FPanels) edges.push_back(right += panel.Width);
    // The control wants right edges, not widths, and -1 means up to the bar's end: widths 100, 50
    // and 80 give 100, 150 and -1.
    edges.back() = -1;
    SendMessageA(Handle(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    for (std::size_t i = 0; i < FPanels.size(); ++i)
        SendMessageA(Handle(), SB_SETTEXTA, i, reinterpret_cast<LPARAM>(FPanels[i].Text.c_str()));
}

LRESULT TStatusBar::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The bar keeps the height its owner gave it (its font would decide otherwise).
    if (message == WM_SIZE) UpdateParts();
    return TWinControl::WndProc(message, wParam, lParam);
}
