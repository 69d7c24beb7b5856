/*
 * Moves the main window's settings between the window and string values in two sections of one
 * settings key. Both directions open that key through the context's registry and wrap it in a
 * TEnvValues, so they have to agree on section and value names. Loading applies values as it reads
 * them, mostly with the window's current values as fallbacks, so a first start without stored
 * settings runs through the same code. Saving needs the key and gives up before writing when there
 * is none.
 */
#include "settings/EnvRegCore.h"

#include <algorithm>
#include <memory>

#include "settings/EnvRegTexts.h"
#include "settings/EnvValues.h"
#include "settings/Registry.h"

namespace {

const std::string kMain = "Main";
const std::string kEnvironment = "Environment";

// Applied on saving only: a tree narrowed to 5 pixels is stored as 30.
constexpr int kMinFolderViewWidth = 30;
constexpr int kDefaultFontSize = 9;
constexpr int kDefaultSizeColumnWidth = 70;
// Masks a stored style to the four known bits: 19 (16 + 2 + 1) loads as 3, bold and italic.
constexpr int kFontStyleBits = 1 | 2 | 4 | 8;
constexpr int kMaximized = 2;
constexpr std::size_t kFaceNameBytes = 31;
constexpr int kHistoryValues = 10;

// Indexed by column number in loading and saving alike, so reordering it would give stored widths
// to other columns.
const char* const kColumnValues[] = {"FVNameWidth", "FVSizeWidth", "FVKindWidth", "FVDateWidth"};

std::string HistoryValue(int position)
{
    return "FolderList" + std::to_string(position);
}

std::string KeyPathOf(const TEnvRegContext& context)
{
    const std::string& path = context.KeyPath;
    return path.starts_with('\\') ? path.substr(1) : path;
}

// A stored integer outside the range of its meaning counts as missing.
std::int32_t InRangeOr(std::int32_t value, std::int32_t low, std::int32_t high, std::int32_t fallback)
{
    return value >= low && value <= high ? value : fallback;
}

// Sides that aren't stored keep the window's current value. The fit comes last because it needs
// the whole rectangle, which is read back from the window.
void LoadPlacement(TEnvTarget& target, TEnvValues& values, const TEnvRegContext& context)
{
    target.SetTop(values.ReadInteger(kMain, "Top", target.Top()));
    target.SetLeft(values.ReadInteger(kMain, "Left", target.Left()));
    target.SetHeight(values.ReadInteger(kMain, "Height", target.Height()));
    target.SetWidth(values.ReadInteger(kMain, "Width", target.Width()));
    if (!context.FitOnScreen) return;
    // A placement saved on a monitor that has since gone would open the window
    // where nobody can see it.
    const TEnvBounds loaded{target.Left(), target.Top(), target.Width(), target.Height()};
    const TEnvBounds fitted = context.FitOnScreen(loaded);
    if (fitted == loaded) return;
    target.SetTop(fitted.Top);
    target.SetLeft(fitted.Left);
    target.SetHeight(fitted.Height);
    target.SetWidth(fitted.Width);
}

// Runs once for each pane over the same stored values. Missing colours fall back to the pane's
// own, a missing font name, size or style to fixed defaults.
void LoadPaneLook(TEnvTarget& target, TEnvValues& values, TEnvPane pane, const LeadBytes& lead)
{
    target.SetColor(pane, values.ReadInteger(kMain, "ViewBColor", target.Color(pane)));
    const std::string name = values.ReadText(kMain, "MsgFontName", kDefaultFontName);
    // A stored but empty name leaves the pane's font alone; only a missing one yields the default.
    if (!name.empty()) target.SetFontName(pane, CutFaceName(name, lead));
    target.SetFontSize(pane, values.ReadInteger(kMain, "MsgFontSize", kDefaultFontSize));
    target.SetFontStyle(pane, values.ReadInteger(kMain, "MsgFontStyle", 0) & kFontStyleBits);
    target.SetFontColor(pane, values.ReadInteger(kMain, "MsgTextColor", target.FontColor(pane)));
}

void LoadColumnWidths(TEnvTarget& target, TEnvValues& values)
{
    // Width 0 in column 0 skips all four columns here and in SaveEnvReg, so the stored widths then
    // stay as they are.
    if (target.ColumnWidth(0) == 0) return;
    for (int column = 0; column < 4; ++column) {
        const int fallback = column == 1 ? kDefaultSizeColumnWidth : target.ColumnWidth(column);
        target.SetColumnWidth(column, values.ReadInteger(kMain, kColumnValues[column], fallback));
    }
}

}  // namespace

// Walks from the first byte, because a trail byte can't be told from a single-byte character by
// itself. With 30 single bytes and a double-byte character next, the step would reach 32, past 31,
// so 30 bytes are returned.
std::string CutFaceName(const std::string& name, const LeadBytes& lead)
{
    if (name.size() <= kFaceNameBytes) return name;
    std::size_t end = 0;
    for (;;) {
        const std::size_t next = end + (lead.IsLead(static_cast<unsigned char>(name[end])) ? 2 : 1);
        if (next > kFaceNameBytes) return name.substr(0, end);
        end = next;
    }
}

int LoadEnvReg(TEnvTarget& target, const TEnvRegContext& context)
{
    // May be null; the reads below then yield their fallbacks. It is declared before `values`,
    // which keeps only the raw pointer.
    const std::unique_ptr<TRegKey> key = context.Registry.CreateUserKey(KeyPathOf(context));
    TEnvValues values(key.get());

    LoadPlacement(target, values, context);
    // A stored 5 counts as missing and gives the window's current state.
    const int windowState = InRangeOr(values.ReadInteger(kMain, "WindowState", target.WindowState()), 0,
                                      kMaximized, target.WindowState());

    target.SetToolBarChecked(values.ReadFlag(kEnvironment, "ToolBarDisp", true));
    target.SetStatusBarChecked(values.ReadFlag(kEnvironment, "StatusBarDisp", true));
    target.SetToolBarVisible(target.ToolBarChecked());
    target.SetStatusBarVisible(target.StatusBarChecked());

    target.SetFolderViewWidth(values.ReadInteger(kMain, "FolderViewWidth", target.FolderViewWidth()));
    const std::string currentDirectory = context.CurrentDirectory ? context.CurrentDirectory() : std::string();
    target.SelectPath(values.ReadText(kMain, "Directory", currentDirectory));

    LoadPaneLook(target, values, TEnvPane::Tree, context.Lead);
    target.SetViewStyle(InRangeOr(values.ReadInteger(kMain, "FVViewStyle", target.ViewStyle()), 0, 3, target.ViewStyle()));
    // Follows SetViewStyle so that the button and menu item match the style just applied.
    target.SyncViewStyleUI();
    LoadPaneLook(target, values, TEnvPane::List, context.Lead);

    LoadColumnWidths(target, values);

    // Goes from the oldest entry to the newest, since each call puts its folder at the head: with
    // A in FolderList0 and B in FolderList1, B goes in first and A ends up in front.
    for (int position = kHistoryValues - 1; position >= 0; --position) {
        const std::string folder = values.ReadText(kMain, HistoryValue(position), "");
        if (!folder.empty()) target.BuildHistoryMenu(folder);
    }
    return windowState;
}

void SaveEnvReg(TEnvTarget& target, const TEnvRegContext& context)
{
    const std::string keyPath = KeyPathOf(context);
    const std::unique_ptr<TRegKey> key = context.Registry.CreateUserKey(keyPath);
    // Has its own type so that a caller can tell an unavailable key, where nothing was written,
    // from a failure halfway through.
    if (!key) throw EEnvKeyUnavailable(Exception::Format(kCreateKeyFailedText, keyPath));
    TEnvValues values(key.get());

    const int windowState = target.WindowState();
    values.WriteInteger(kMain, "WindowState", windowState);
    // A maximized window keeps the last normal placement that was saved.
    if (windowState != kMaximized) {
        values.WriteInteger(kMain, "Top", target.Top());
        values.WriteInteger(kMain, "Left", target.Left());
        values.WriteInteger(kMain, "Height", target.Height());
        values.WriteInteger(kMain, "Width", target.Width());
    }
    values.WriteFlag(kEnvironment, "ToolBarDisp", target.ToolBarChecked());
    values.WriteFlag(kEnvironment, "StatusBarDisp", target.StatusBarChecked());
    values.WriteInteger(kMain, "FolderViewWidth", std::max(target.FolderViewWidth(), kMinFolderViewWidth));
    values.WriteText(kMain, "Directory", target.GetCurrentPath());

    // Both panes load the tree's look, so only the tree's is kept.
    values.WriteInteger(kMain, "ViewBColor", target.Color(TEnvPane::Tree));
    values.WriteText(kMain, "MsgFontName", target.FontName(TEnvPane::Tree));
    values.WriteInteger(kMain, "MsgFontSize", target.FontSize(TEnvPane::Tree));
    values.WriteInteger(kMain, "MsgFontStyle", target.FontStyle(TEnvPane::Tree));
    values.WriteInteger(kMain, "MsgTextColor", target.FontColor(TEnvPane::Tree));
    values.WriteInteger(kMain, "FVViewStyle", target.ViewStyle());
    if (target.ColumnWidth(0) != 0) {
        for (int column = 0; column < 4; ++column)
            values.WriteInteger(kMain, kColumnValues[column], target.ColumnWidth(column));
    }

    const TStringList& history = target.FolderHistory();
    for (int position = 0; position < history.Count(); ++position)
        values.WriteText(kMain, HistoryValue(position), history[position]);
}
