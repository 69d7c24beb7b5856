// What the settings store reads from and applies to the main window: its
// placement and state, the bars, the folder tree, the file list and the
// folder history. The main window implements it; the store calls nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/StringList.h"

// The two panes that share one colour and font in the store.
enum class TEnvPane { Tree, List };

class TEnvTarget {
public:
    virtual ~TEnvTarget() = default;

    // The main window's normal (restored) placement in screen pixels, also
    // while it is minimized or maximized. Setters apply the value as given.
    virtual int Top() const = 0;
    virtual int Left() const = 0;
    virtual int Height() const = 0;
    virtual int Width() const = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetHeight(int value) = 0;
    virtual void SetWidth(int value) = 0;
    // 0 normal, 1 minimized, 2 maximized. The store only reads it: the window
    // state that loading returns is applied by the caller.
    virtual int WindowState() const = 0;

    // The check marks of the tool bar's and the status bar's menu items, and
    // the bars' visibility.
    virtual bool ToolBarChecked() const = 0;
    virtual bool StatusBarChecked() const = 0;
    virtual void SetToolBarChecked(bool checked) = 0;
    virtual void SetStatusBarChecked(bool checked) = 0;
    virtual void SetToolBarVisible(bool visible) = 0;
    virtual void SetStatusBarVisible(bool visible) = 0;
    // Presses the tool button and checks the menu item of the list's view style.
    virtual void SyncViewStyleUI() = 0;

    // The folder tree: its width, the folder it shows.
    virtual int FolderViewWidth() const = 0;
    virtual void SetFolderViewWidth(int width) = 0;
    virtual std::string GetCurrentPath() const = 0;
    virtual void SelectPath(const std::string& path) = 0;

    // Each pane's background colour and font. Colours are 32-bit colour values
    // (0x00BBGGRR, or 0x80000000 plus a system colour index). Sizes are in
    // points; style bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
    virtual std::int32_t Color(TEnvPane pane) const = 0;
    virtual std::string FontName(TEnvPane pane) const = 0;
    virtual int FontSize(TEnvPane pane) const = 0;
    virtual int FontStyle(TEnvPane pane) const = 0;
    virtual std::int32_t FontColor(TEnvPane pane) const = 0;
    virtual void SetColor(TEnvPane pane, std::int32_t color) = 0;
    virtual void SetFontName(TEnvPane pane, const std::string& name) = 0;
    virtual void SetFontSize(TEnvPane pane, int points) = 0;
    virtual void SetFontStyle(TEnvPane pane, int style) = 0;
    virtual void SetFontColor(TEnvPane pane, std::int32_t color) = 0;

    // The file list: view style (0 large icons, 1 small icons, 2 list,
    // 3 details) and the widths of columns 0 to 3.
    virtual int ViewStyle() const = 0;
    virtual void SetViewStyle(int style) = 0;
    virtual int ColumnWidth(int column) const = 0;
    virtual void SetColumnWidth(int column, int width) = 0;

    // The folder history, newest first, and the operation that puts a folder at
    // its head and rebuilds the history menu.
    virtual const TStringList& FolderHistory() const = 0;
    virtual void BuildHistoryMenu(const std::string& path) = 0;
};
