// The main window as the settings store sees it.
#pragma once

#include "settings/EnvTarget.h"

// A forward declaration is enough, since only a reference to the window is held here.
class TMainDlg;

// Lets code that knows only TEnvTarget read and change the main window. Getters report the live
// state at the moment of the call, not a saved copy.
class TMainSettings final : public TEnvTarget {
public:
    explicit TMainSettings(TMainDlg& window) : FWindow(window) {}

    int Top() const override;
    int Left() const override;
    int Height() const override;
    int Width() const override;
    void SetTop(int value) override;
    void SetLeft(int value) override;
    void SetHeight(int value) override;
    void SetWidth(int value) override;
    // Never reports minimized: such a window gives the state it would be restored to, maximized or
    // normal.
    int WindowState() const override;
    bool ToolBarChecked() const override;
    bool StatusBarChecked() const override;
    void SetToolBarChecked(bool checked) override;
    void SetStatusBarChecked(bool checked) override;
    void SetToolBarVisible(bool visible) override;
    void SetStatusBarVisible(bool visible) override;
    void SyncViewStyleUI() override;
    int FolderViewWidth() const override;
    void SetFolderViewWidth(int width) override;
    std::string GetCurrentPath() const override;
    void SelectPath(const std::string& path) override;
    std::int32_t Color(TEnvPane pane) const override;
    std::string FontName(TEnvPane pane) const override;
    int FontSize(TEnvPane pane) const override;
    // Styles are a sum of bits: 1 bold, 2 italic, 4 underline, 8 strikeout.
    int FontStyle(TEnvPane pane) const override;
    std::int32_t FontColor(TEnvPane pane) const override;
    void SetColor(TEnvPane pane, std::int32_t color) override;
    void SetFontName(TEnvPane pane, const std::string& name) override;
    void SetFontSize(TEnvPane pane, int points) override;
    void SetFontStyle(TEnvPane pane, int style) override;
    void SetFontColor(TEnvPane pane, std::int32_t color) override;
    int ViewStyle() const override;
    void SetViewStyle(int style) override;
    int ColumnWidth(int column) const override;
    void SetColumnWidth(int column, int width) override;
    const TStringList& FolderHistory() const override;
    void BuildHistoryMenu(const std::string& path) override;

private:
    // Writing "class" here declares TWinControl in place, which spares this header a VCL include.
    class TWinControl& Pane(TEnvPane pane) const;
    // Not owned: the window must outlive this object.
    TMainDlg& FWindow;
};
