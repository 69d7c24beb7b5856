// A main window as the settings store sees it: the design values, and every
// change the store makes, in order. The history follows the folder history's
// own rules (newest first, at most nine, equal ignoring case collapse).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "settings/EnvRegTexts.h"
#include "settings/EnvTarget.h"

// Setters both store the new value and log the call, and getters return the stored value, so code
// under test reads back its own changes. Tests can also assign the public fields directly, which
// leaves no entry in Calls.
class TRecordingEnvTarget : public TEnvTarget {
public:
    struct TLook {
        // This is 0x80000005 read as a signed number: the high bit marks a system colour and the
        // low part is its index.
        std::int32_t Color = -2147483643;  // the window background system colour
        std::string FontName = kDefaultFontName;
        int FontSize = 9;
        int FontStyle = 0;
        std::int32_t FontColor = -2147483640;  // the window text system colour
        // Compares every field, so a field added later takes part without further work, whereas
        // PrintTo has to be extended by hand.
        bool operator==(const TLook&) const = default;
        // Found by the test framework through argument-dependent lookup, so a failed comparison
        // shows the values in readable form.
        friend void PrintTo(const TLook& look, std::ostream* os)
        {
            *os << "{" << look.Color << ", " << look.FontName << ", " << look.FontSize << ", " << look.FontStyle
                << ", " << look.FontColor << "}";
        }
    };

    int TopValue = 156, LeftValue = 237, HeightValue = 412, WidthValue = 638, State = 0;
    // Checked and shown are separate states: setting one does not change the other, so the code
    // under test has to set both where it wants them to agree.
    bool ToolBarCheck = true, StatusBarCheck = true, ToolBarShown = true, StatusBarShown = true;
    int TreeWidth = 197;
    std::string Path = "C:\\start";
    // One entry per pane, indexed by the enum's numeric value, which therefore has to be 0 or 1.
    TLook Looks[2];
    int Style = 3;
    int Columns[4] = {120, 60, 120, 120};
    TStringList History;
    std::vector<std::string> Calls;

    TLook& Look(TEnvPane pane) { return Looks[static_cast<int>(pane)]; }
    const TLook& Look(TEnvPane pane) const { return Looks[static_cast<int>(pane)]; }

    int Top() const override { return TopValue; }
    int Left() const override { return LeftValue; }
    int Height() const override { return HeightValue; }
    int Width() const override { return WidthValue; }
    // The assignment is itself the argument, so the field is updated first and the stored value is
    // what gets logged: SetTop(10) adds "SetTop 10".
    void SetTop(int value) override { Record("SetTop", TopValue = value); }
    void SetLeft(int value) override { Record("SetLeft", LeftValue = value); }
    void SetHeight(int value) override { Record("SetHeight", HeightValue = value); }
    void SetWidth(int value) override { Record("SetWidth", WidthValue = value); }
    int WindowState() const override { return State; }

    bool ToolBarChecked() const override { return ToolBarCheck; }
    bool StatusBarChecked() const override { return StatusBarCheck; }
    // The flag converts to a number on its way into Record, so it is logged as 1 or 0.
    void SetToolBarChecked(bool checked) override { Record("SetToolBarChecked", ToolBarCheck = checked); }
    void SetStatusBarChecked(bool checked) override { Record("SetStatusBarChecked", StatusBarCheck = checked); }
    void SetToolBarVisible(bool visible) override { Record("SetToolBarVisible", ToolBarShown = visible); }
    void SetStatusBarVisible(bool visible) override { Record("SetStatusBarVisible", StatusBarShown = visible); }
    // Changes no state; the log entry is the sole trace of the call.
    void SyncViewStyleUI() override { Calls.push_back("SyncViewStyleUI"); }

    int FolderViewWidth() const override { return TreeWidth; }
    void SetFolderViewWidth(int width) override { Record("SetFolderViewWidth", TreeWidth = width); }
    std::string GetCurrentPath() const override { return Path; }
    void SelectPath(const std::string& path) override { Calls.push_back("SelectPath " + (Path = path)); }

    std::int32_t Color(TEnvPane pane) const override { return Look(pane).Color; }
    std::string FontName(TEnvPane pane) const override { return Look(pane).FontName; }
    int FontSize(TEnvPane pane) const override { return Look(pane).FontSize; }
    int FontStyle(TEnvPane pane) const override { return Look(pane).FontStyle; }
    std::int32_t FontColor(TEnvPane pane) const override { return Look(pane).FontColor; }
    void SetColor(TEnvPane pane, std::int32_t color) override { Record(pane, "SetColor", Look(pane).Color = color); }
    void SetFontName(TEnvPane pane, const std::string& name) override
    {
        // Text cannot go through Record, which takes a number, so the entry is put together here
        // from the name just stored.
        Calls.push_back(PaneCall(pane, "SetFontName") + " " + (Look(pane).FontName = name));
    }
    void SetFontSize(TEnvPane pane, int points) override { Record(pane, "SetFontSize", Look(pane).FontSize = points); }
    void SetFontStyle(TEnvPane pane, int style) override { Record(pane, "SetFontStyle", Look(pane).FontStyle = style); }
    void SetFontColor(TEnvPane pane, std::int32_t color) override
    {
        Record(pane, "SetFontColor", Look(pane).FontColor = color);
    }

    int ViewStyle() const override { return Style; }
    void SetViewStyle(int style) override { Record("SetViewStyle", Style = style); }
    // There is no range check: column has to be 0 to 3.
    int ColumnWidth(int column) const override { return Columns[column]; }
    void SetColumnWidth(int column, int width) override
    {
        // The column number is joined to the call name without a space, as in "SetColumnWidth2
        // 60".
        Record("SetColumnWidth" + std::to_string(column), Columns[column] = width);
    }

    // Hands out the live list, so a reference held by the caller shows later BuildHistoryMenu
    // changes.
    const TStringList& FolderHistory() const override { return History; }
    void BuildHistoryMenu(const std::string& path) override
    {
        Calls.push_back("BuildHistoryMenu " + path);
        const int equal = History.IndexOf(path);
        // Removing the old entry before inserting moves a known path to the front without listing
        // it twice. A full list of nine goes to eight and back to nine, so no other entry is lost.
        if (equal >= 0) History.Delete(equal);
        History.Insert(0, path);
        // A new path on a full list makes ten entries; index 9 is then the oldest.
        if (History.Count() > 9) History.Delete(9);
    }

private:
    static std::string PaneCall(TEnvPane pane, const std::string& call)
    {
        return call + (pane == TEnvPane::Tree ? " Tree" : " List");
    }
    void Record(const std::string& call, long long value) { Calls.push_back(call + " " + std::to_string(value)); }
    // Puts the pane between name and value, as in "SetFontSize Tree 9", then uses the plain
    // overload.
    void Record(TEnvPane pane, const std::string& call, long long value) { Record(PaneCall(pane, call), value); }
};
