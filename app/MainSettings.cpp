/*
 * Turns reads and writes of settings into direct calls on the window and its child controls, so no
 * value is kept here. Colour and font settings go through Pane, which picks the tree or the list,
 * and their setters end in Apply so that the control takes up the change. Enumerations and colours
 * cross as plain integers. The controls must exist before the calls that reach them, and the
 * shared history list before FolderHistory.
 */
#include "app/MainSettings.h"

#include "app/Main.h"
#include "app/VariDec.h"
#include "shell/FileView.h"
#include "shell/FolderView.h"

int TMainSettings::Top() const { return FWindow.Top(); }
int TMainSettings::Left() const { return FWindow.Left(); }
int TMainSettings::Height() const { return FWindow.Height(); }
int TMainSettings::Width() const { return FWindow.Width(); }
// SetBounds takes all four values, so each of these setters reads the other three back from the
// window and changes one. Calls in a row therefore build on the bounds the last one left.
void TMainSettings::SetTop(int value) { FWindow.SetBounds(FWindow.Left(), value, FWindow.Width(), FWindow.Height()); }
void TMainSettings::SetLeft(int value) { FWindow.SetBounds(value, FWindow.Top(), FWindow.Width(), FWindow.Height()); }
void TMainSettings::SetHeight(int value) { FWindow.SetBounds(FWindow.Left(), FWindow.Top(), FWindow.Width(), value); }
void TMainSettings::SetWidth(int value) { FWindow.SetBounds(FWindow.Left(), FWindow.Top(), value, FWindow.Height()); }
int TMainSettings::WindowState() const
{
    const TWindowState state = FWindow.WindowState();
    if (state != TWindowState::wsMinimized) return static_cast<int>(state);
    // A program that starts minimized shows only a small title: keep the
    // state the window would be restored to.
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the length set before the call. The other fields start at zero, so
    // a failed call leaves the flag clear and the result is wsNormal.
    placement.length = sizeof placement;
    GetWindowPlacement(FWindow.Handle(), &placement);
    return static_cast<int>((placement.flags & WPF_RESTORETOMAXIMIZED) ? TWindowState::wsMaximized
                                                                         : TWindowState::wsNormal);
}

bool TMainSettings::ToolBarChecked() const { return FWindow.ToolBarMenuItem->Checked(); }
bool TMainSettings::StatusBarChecked() const { return FWindow.StatusBarMenuItem->Checked(); }
// Sets the menu's check mark alone; SetToolBarVisible shows or hides the bar itself, so restoring
// the state takes both calls. The status bar's pair works the same way.
void TMainSettings::SetToolBarChecked(bool checked) { FWindow.ToolBarMenuItem->SetChecked(checked); }
void TMainSettings::SetStatusBarChecked(bool checked) { FWindow.StatusBarMenuItem->SetChecked(checked); }
void TMainSettings::SetToolBarVisible(bool visible) { FWindow.ToolBar->SetVisible(visible); }
void TMainSettings::SetStatusBarVisible(bool visible) { FWindow.StatusBar->SetVisible(visible); }
void TMainSettings::SyncViewStyleUI() { FWindow.SyncViewStyleUI(); }

int TMainSettings::FolderViewWidth() const { return FWindow.FolderView->Width(); }
void TMainSettings::SetFolderViewWidth(int width)
{
    TFolderView& tree = *FWindow.FolderView;
    tree.SetBounds(tree.Left(), tree.Top(), width, tree.Height());
}
std::string TMainSettings::GetCurrentPath() const { return FWindow.FolderView->GetCurrentPath(); }
void TMainSettings::SelectPath(const std::string& path) { FWindow.FolderView->SelectPath(path); }

TWinControl& TMainSettings::Pane(TEnvPane pane) const
{
    if (pane == TEnvPane::Tree) return *FWindow.FolderView;
    return *FWindow.FileView;
}

std::int32_t TMainSettings::Color(TEnvPane pane) const { return static_cast<std::int32_t>(Pane(pane).Color); }
std::string TMainSettings::FontName(TEnvPane pane) const { return Pane(pane).Font().Name; }
int TMainSettings::FontSize(TEnvPane pane) const { return Pane(pane).Font().Size; }
int TMainSettings::FontStyle(TEnvPane pane) const
{
    const TFont& font = Pane(pane).Font();
    // One bit for each style: bold and underline together give 1 + 4 = 5, which SetFontStyle takes
    // apart again.
    return (font.Bold ? 1 : 0) | (font.Italic ? 2 : 0) | (font.Underline ? 4 : 0) | (font.StrikeOut ? 8 : 0);
}
std::int32_t TMainSettings::FontColor(TEnvPane pane) const { return static_cast<std::int32_t>(Pane(pane).Font().Color); }

namespace {

// Colours and fonts reach the window at once.
void Apply(TWinControl& control)
{
    // The pane now has its own font, so it must stop following its parent's.
    control.ParentFont = false;
    // ColorChanged is called through the tree's or the list's own type, hence the casts; the one
    // that does not match gives null and is skipped.
    if (auto* tree = dynamic_cast<TFolderView*>(&control)) tree->ColorChanged();
    if (auto* list = dynamic_cast<TFileView*>(&control)) list->ColorChanged();
    control.FontChanged();
}

}  // namespace

void TMainSettings::SetColor(TEnvPane pane, std::int32_t color)
{
    Pane(pane).Color = static_cast<TColor>(color);
    Apply(Pane(pane));
}
void TMainSettings::SetFontName(TEnvPane pane, const std::string& name)
{
    Pane(pane).Font().Name = name;
    Apply(Pane(pane));
}
void TMainSettings::SetFontSize(TEnvPane pane, int points)
{
    Pane(pane).Font().Size = points;
    Apply(Pane(pane));
}
void TMainSettings::SetFontStyle(TEnvPane pane, int style)
{
    TFont& font = Pane(pane).Font();
    // Each bit converts to bool by itself: 5 sets bold and underline and clears the other two.
    // Higher bits are ignored.
    font.Bold = style & 1;
    font.Italic = style & 2;
    font.Underline = style & 4;
    font.StrikeOut = style & 8;
    Apply(Pane(pane));
}
void TMainSettings::SetFontColor(TEnvPane pane, std::int32_t color)
{
    Pane(pane).Font().Color = static_cast<TColor>(color);
    Apply(Pane(pane));
}

int TMainSettings::ViewStyle() const { return static_cast<int>(FWindow.FileView->ViewStyle()); }
void TMainSettings::SetViewStyle(int style) { FWindow.FileView->SetViewStyle(static_cast<TViewStyle>(style)); }
int TMainSettings::ColumnWidth(int column) const { return FWindow.FileView->Column(column).Width(); }
void TMainSettings::SetColumnWidth(int column, int width) { FWindow.FileView->Column(column).SetWidth(width); }

// The leading :: reaches the global list, which this method's own name would otherwise hide. The
// pointer is dereferenced, so the list must have been created by then.
const TStringList& TMainSettings::FolderHistory() const { return *::FolderHistory; }
void TMainSettings::BuildHistoryMenu(const std::string& path) { FWindow.BuildHistoryMenu(path); }
