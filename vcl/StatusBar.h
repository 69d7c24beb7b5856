// A status bar with text panels over msctls_statusbar32.
#pragma once

#include <string>
#include <vector>

#include "vcl/Controls.h"

class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner) : TWinControl(owner) {}

    // Adds a panel of the given width; the last panel also takes what is left of the bar.
    void AddPanel(int width);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    int PanelWidth(int index) const { return FPanels.at(static_cast<std::size_t>(index)).Width; }
    void SetPanelText(int index, const std::string& text);
    const std::string& PanelText(int index) const { return FPanels.at(static_cast<std::size_t>(index)).Text; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Panel {
        int Width;
        std::string Text;
    };
    void UpdateParts();
    std::vector<Panel> FPanels;
};
