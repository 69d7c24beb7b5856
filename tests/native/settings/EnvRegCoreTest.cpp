/*
 * Runs the loading and saving of window settings against an in-memory registry and a target that
 * records the calls made on it, so that values, their order and failures can all be checked. A
 * test stores values or sets the target's fields, calls Load or Save through the fixture, then
 * looks at the target, the stored text or the registry's log. Tests that count entries from one
 * phase clear the log or the call list first. A second target loaded through the same context
 * plays the next start of the program.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordingEnvTarget.h"
#include "settings/EnvRegCore.h"
#include "settings/EnvRegTexts.h"
#include "settings/MemoryRegistry.h"

namespace {

using namespace std::string_literals;
using Strings = std::vector<std::string>;

const std::string kKey = "Software\\Ovrel\\Hrefmend";
// Main holds all values but the two bar flags, which lie in Environment.
const std::string kMain = kKey + "\\Main";
const std::string kEnvironment = kKey + "\\Environment";

class EnvRegTest : public testing::Test {
protected:
    TMemoryRegistry Registry;
    TRecordingEnvTarget Target;
    // The key path has a leading backslash here, while the log and the sections are looked up
    // without one, so the tests also show that it is dropped. With FitOnScreen empty the placement
    // is applied once and not adjusted.
    TEnvRegContext Context{.Registry = Registry,
                           .KeyPath = "\\" + kKey,
                           .Lead = LeadBytes::CodePage932(),
                           .CurrentDirectory = [] { return std::string("C:\\cwd"); },
                           .FitOnScreen = {}};

    int Load() { return LoadEnvReg(Target, Context); }
    void Save() { SaveEnvReg(Target, Context); }
    // The stored bytes include the closing NUL, which is checked and then cut off. A missing value
    // gives a marker text instead of a failure, so that a test can expect the absence.
    std::string Stored(const std::string& section, const std::string& name) const
    {
        const TRegValueData* value = Registry.FindValue(section, name);
        if (!value) return "(missing)";
        EXPECT_EQ(value->Type, kRegSz) << name;
        EXPECT_EQ(value->Bytes.back(), '\0') << name;
        return value->Bytes.substr(0, value->Bytes.size() - 1);
    }
    // The value names in the order they were queried (or written).
    Strings Names(const std::string& operation) const
    {
        Strings names;
        for (const std::string& entry : Registry.Log) {
            // In an entry that starts with "set Top=" the equals sign is at 7, and 7 - 3 - 1 gives
            // the 3 letters of the name. An entry without one gives npos, which leaves a huge
            // count, and substr then takes the rest.
            if (entry.starts_with(operation + " "))
                names.push_back(entry.substr(operation.size() + 1, entry.find('=') - operation.size() - 1));
        }
        return names;
    }
    std::string LoadError() { return ErrorOf([&] { Load(); }); }
    std::string SaveError() { return ErrorOf([&] { Save(); }); }
    template <typename TAction>
    static std::string ErrorOf(TAction action)
    {
        // EEnvKeyUnavailable is caught ahead of Exception and gets a prefix, so a test can tell a
        // key that could not be had from a failure at one value.
        try {
            action();
        } catch (const EEnvKeyUnavailable& e) {
            return "key unavailable: " + e.Message();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "no error";
    }
};

// The order counts as well as the values: placement, bars, tree width, folder, the tree's look,
// view style, the list's look, columns. No history call appears, since nothing is stored for it.
const Strings kDefaultLoad = {
    "SetTop 156", "SetLeft 237", "SetHeight 412", "SetWidth 638",
    "SetToolBarChecked 1", "SetStatusBarChecked 1", "SetToolBarVisible 1", "SetStatusBarVisible 1",
    "SetFolderViewWidth 197", "SelectPath C:\\cwd",
    "SetColor Tree -2147483643", "SetFontName Tree "s + kDefaultFontName, "SetFontSize Tree 9",
    "SetFontStyle Tree 0", "SetFontColor Tree -2147483640",
    "SetViewStyle 3", "SyncViewStyleUI",
    "SetColor List -2147483643", "SetFontName List "s + kDefaultFontName, "SetFontSize List 9",
    "SetFontStyle List 0", "SetFontColor List -2147483640",
    "SetColumnWidth0 120", "SetColumnWidth1 70", "SetColumnWidth2 120", "SetColumnWidth3 120"};

// Opening makes the key itself, but loading leaves both sections uncreated. The returned number is
// the window state, 0 here.
TEST_F(EnvRegTest, FirstLoadCreatesAnEmptyKeyAndAppliesTheDefaultsInOrder)
{
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(Target.Calls, kDefaultLoad);
    EXPECT_TRUE(Registry.HasKey(kKey));
    EXPECT_FALSE(Registry.HasKey(kMain));
    EXPECT_FALSE(Registry.HasKey(kEnvironment));
    EXPECT_EQ(Registry.Log.front(), "open user key " + kKey);
    EXPECT_EQ(Registry.Log.back(), "close user key");
}

// Loading carries on with the defaults where saving reports an error.
TEST_F(EnvRegTest, KeyThatCannotBeOpenedLoadsTheDefaults)
{
    Registry.FailUserKey = true;
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(Target.Calls, kDefaultLoad);
}

TEST_F(EnvRegTest, ReadsEveryValueInOrderEachInItsOwnOpeningOfTheSection)
{
    // The values must exist first, as the log slices below count on a "data" entry for each value
    // they pass.
    Save();
    Registry.Log.clear();
    Load();
    const Strings look = {"ViewBColor", "MsgFontName", "MsgFontSize", "MsgFontStyle", "MsgTextColor"};
    Strings expected = {"Top", "Left", "Height", "Width", "WindowState", "ToolBarDisp", "StatusBarDisp",
                        "FolderViewWidth", "Directory"};
    expected.insert(expected.end(), look.begin(), look.end());
    expected.push_back("FVViewStyle");
    // The look is stored once but read twice, first for the tree and then for the list.
    expected.insert(expected.end(), look.begin(), look.end());
    for (const char* name : {"FVNameWidth", "FVSizeWidth", "FVKindWidth", "FVDateWidth"}) expected.push_back(name);
    // Asked for although the save wrote no history: a query is logged for a missing value too.
    // Going from 9 down to 0 decides which entry is dropped when there are too many.
    for (int n = 9; n >= 0; --n) expected.push_back("FolderList" + std::to_string(n));
    EXPECT_EQ(Names("info"), expected);
    EXPECT_EQ(Strings(Registry.Log.begin(), Registry.Log.begin() + 5),
              (Strings{"open user key " + kKey, "open Main", "info Top", "data Top", "close Main"}));
    // Each stored value takes four log entries after the opening one, so the sixth value,
    // ToolBarDisp, starts at 1 + 5 * 4 = 21.
    EXPECT_EQ(Strings(Registry.Log.begin() + 21, Registry.Log.begin() + 25),
              (Strings{"open Environment", "info ToolBarDisp", "data ToolBarDisp", "close Environment"}));
}

TEST_F(EnvRegTest, FirstSaveWritesEveryValueAsText)
{
    Target.Columns[1] = 70;
    Save();
    const std::pair<const char*, std::string> main[] = {
        {"WindowState", "0"},   {"Top", "156"},          {"Left", "237"},           {"Height", "412"},
        {"Width", "638"},       {"FolderViewWidth", "197"}, {"Directory", "C:\\start"}, {"ViewBColor", "-2147483643"},
        {"MsgFontName", kDefaultFontName}, {"MsgFontSize", "9"}, {"MsgFontStyle", "0"},
        {"MsgTextColor", "-2147483640"}, {"FVViewStyle", "3"}, {"FVNameWidth", "120"}, {"FVSizeWidth", "70"},
        {"FVKindWidth", "120"}, {"FVDateWidth", "120"}};
    for (const auto& [name, text] : main) EXPECT_EQ(Stored(kMain, name), text) << name;
    EXPECT_EQ(Stored(kEnvironment, "ToolBarDisp"), "1");
    EXPECT_EQ(Stored(kEnvironment, "StatusBarDisp"), "1");
    EXPECT_EQ(Stored(kMain, "FolderList0"), "(missing)");
    // The window state is written first, though loading reads it fifth, after the placement.
    EXPECT_EQ(Names("set"), (Strings{"WindowState", "Top", "Left", "Height", "Width", "ToolBarDisp", "StatusBarDisp",
                                     "FolderViewWidth", "Directory", "ViewBColor", "MsgFontName", "MsgFontSize",
                                     "MsgFontStyle", "MsgTextColor", "FVViewStyle", "FVNameWidth", "FVSizeWidth",
                                     "FVKindWidth", "FVDateWidth"}));
    EXPECT_EQ(Registry.Log.back(), "close user key");
}

TEST_F(EnvRegTest, SavedSettingsComeBackAtTheNextLoad)
{
    Target.TopValue = -20;
    Target.ToolBarCheck = false;
    Target.TreeWidth = 250;
    Target.Path = "D:\\日本語\\表";
    // Only the tree's look is saved; at the next load both panes get it, as the checks on Looks[0]
    // and Looks[1] show.
    Target.Looks[0] = {0x00123456, "Arial", 12, 1 | 4, 0x00ABCDEF};
    Target.Style = 1;
    Target.Columns[0] = 200;
    Target.History.Add("C:\\b");
    Target.History.Add("C:\\a");
    Target.State = 1;
    Save();

    TRecordingEnvTarget next;
    EXPECT_EQ(LoadEnvReg(next, Context), 1);
    EXPECT_EQ(next.TopValue, -20);
    EXPECT_FALSE(next.ToolBarCheck);
    EXPECT_FALSE(next.ToolBarShown);
    EXPECT_TRUE(next.StatusBarShown);
    EXPECT_EQ(next.TreeWidth, 250);
    EXPECT_EQ(next.Path, "D:\\日本語\\表");
    EXPECT_EQ(next.Looks[0], Target.Looks[0]);
    EXPECT_EQ(next.Looks[1], Target.Looks[0]);
    EXPECT_EQ(next.Style, 1);
    EXPECT_EQ(next.Columns[0], 200);
    EXPECT_EQ(next.History.Items(), (Strings{"C:\\b", "C:\\a"}));
}

// Only the two colours fall back to what each pane has. Face name and style go to fixed defaults,
// so the tree's style 2 becomes 0, and the stored size 14 reaches both panes.
TEST_F(EnvRegTest, EachPaneKeepsItsOwnLookWhereNothingIsStored)
{
    Target.Looks[0] = {1, "Tree Face", 8, 2, 11};
    Target.Looks[1] = {2, "List Face", 10, 0, 22};
    Registry.SetString(kMain, "MsgFontSize", "14");
    Load();
    EXPECT_EQ(Target.Looks[0].Color, 1);
    EXPECT_EQ(Target.Looks[1].Color, 2);
    EXPECT_EQ(Target.Looks[0].FontColor, 11);
    EXPECT_EQ(Target.Looks[1].FontColor, 22);
    EXPECT_EQ(Target.Looks[0].FontName, kDefaultFontName);
    EXPECT_EQ(Target.Looks[1].FontName, kDefaultFontName);
    EXPECT_EQ(Target.Looks[0].FontSize, 14);
    EXPECT_EQ(Target.Looks[1].FontSize, 14);
    EXPECT_EQ(Target.Looks[0].FontStyle, 0);
}

TEST_F(EnvRegTest, FaceNames)
{
    // An empty name is not a missing one: the face is left as it is, and SetFontName is not called
    // at all.
    Registry.SetString(kMain, "MsgFontName", "");
    Target.Looks[0].FontName = "Keep";
    Load();
    EXPECT_EQ(Target.Looks[0].FontName, "Keep");
    EXPECT_EQ(std::count_if(Target.Calls.begin(), Target.Calls.end(),
                            [](const std::string& c) { return c.starts_with("SetFontName"); }),
              0);

    // A face name is cut to 31 bytes.
    Registry.SetString(kMain, "MsgFontName", std::string(40, 'F'));
    Load();
    EXPECT_EQ(Target.Looks[1].FontName, std::string(31, 'F'));

    // Byte 31 would be the first half of a double-byte character: it goes too.
    Registry.SetString(kMain, "MsgFontName", std::string(30, 'F') + "\x82\xa0" + "tail");
    Load();
    EXPECT_EQ(Target.Looks[1].FontName, std::string(30, 'F'));
    // 29 letters and the two bytes of the character make exactly 31, so it still fits whole.
    Registry.SetString(kMain, "MsgFontName", std::string(29, 'F') + "\x82\xa0" + "tail");
    Load();
    EXPECT_EQ(Target.Looks[1].FontName, std::string(29, 'F') + "\x82\xa0");
}

// A leading blank is accepted, a trailing one is not, so Left falls back to 237. $78 is
// hexadecimal for 120. 0x80000008 is taken as a signed 32-bit number: 2147483656 - 4294967296 =
// -2147483640.
TEST_F(EnvRegTest, IntegersReadByTheGrammarOrFallBack)
{
    Registry.SetString(kMain, "Top", " 120");
    Registry.SetString(kMain, "Left", "120 ");
    Registry.SetString(kMain, "Height", "$78");
    Registry.SetString(kMain, "Width", "12a");
    Registry.SetString(kMain, "MsgTextColor", "0x80000008");
    Target.Looks[1].FontColor = 5;
    Load();
    EXPECT_EQ(Target.TopValue, 120);
    EXPECT_EQ(Target.LeftValue, 237);
    EXPECT_EQ(Target.HeightValue, 120);
    EXPECT_EQ(Target.WidthValue, 638);
    EXPECT_EQ(Target.Looks[1].FontColor, -2147483640);
}

struct FlagCase {
    const char* text;
    bool shown;
};

// EnvRegTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ToolBarDispTest : public EnvRegTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(ToolBarDispTest, OnlyZeroHidesTheToolBar)
{
    Registry.SetString(kEnvironment, "ToolBarDisp", GetParam().text);
    Load();
    EXPECT_EQ(Target.ToolBarCheck, GetParam().shown);
    EXPECT_EQ(Target.ToolBarShown, GetParam().shown);
    EXPECT_TRUE(Target.StatusBarShown);
}

// Text that is no number counts as missing and shows the bar, while " 0" and "$0" are read as zero
// and hide it.
INSTANTIATE_TEST_SUITE_P(Texts, ToolBarDispTest,
                         testing::Values(FlagCase{"0", false}, FlagCase{"", true}, FlagCase{"word", true},
                                         FlagCase{"2", true}, FlagCase{"1", true}, FlagCase{"-1", true},
                                         FlagCase{" 0", false}, FlagCase{"$0", false}));

TEST_F(EnvRegTest, ValuesOutsideTheirMeaningCountAsMissing)
{
    Target.State = 0;
    for (const auto& [text, state] : {std::pair{"2", 2}, {"1", 1}, {"3", 0}, {"-1", 0}}) {
        Registry.SetString(kMain, "WindowState", text);
        EXPECT_EQ(Load(), state) << text;
    }
    // The registry still holds "-1" from the loop's last round.
    Target.State = 2;
    EXPECT_EQ(Load(), 2) << "the current state stands for a meaningless one";

    Target.Style = 1;
    // Styles run from 0 to 3; anything else leaves the current one, here 1.
    for (const char* style : {"4", "-1", "$80000000"}) {
        Registry.SetString(kMain, "FVViewStyle", style);
        Load();
        EXPECT_EQ(Target.Style, 1) << style;
    }
    // Only the four low bits count: 255 becomes 15, and -2147483648, which has just its top bit
    // set, becomes 0.
    Registry.SetString(kMain, "MsgFontStyle", "255");
    Load();
    EXPECT_EQ(Target.Looks[0].FontStyle, 15);
    Registry.SetString(kMain, "MsgFontStyle", "-2147483648");
    Load();
    EXPECT_EQ(Target.Looks[1].FontStyle, 0);
}

TEST_F(EnvRegTest, TreeWidthIsSavedAtLeast30AndLoadedAsStored)
{
    Target.TreeWidth = 12;
    Save();
    EXPECT_EQ(Stored(kMain, "FolderViewWidth"), "30");
    Registry.SetString(kMain, "FolderViewWidth", "12");
    Load();
    EXPECT_EQ(Target.TreeWidth, 12);
}

// While the state is 2 the four placement values are not written, so the ones from the last normal
// close survive and the next load gets Top 156, not 0.
TEST_F(EnvRegTest, MaximizedCloseKeepsTheEarlierPlacement)
{
    Save();
    Target.State = 2;
    Target.TopValue = 0;
    Target.WidthValue = 1024;
    Registry.Log.clear();
    Save();
    EXPECT_EQ(Stored(kMain, "WindowState"), "2");
    EXPECT_EQ(Stored(kMain, "Top"), "156");
    EXPECT_EQ(Stored(kMain, "Width"), "638");
    // The name right after WindowState is already a bar flag, so nothing of the placement was
    // written between them.
    EXPECT_EQ(Names("set")[1], "ToolBarDisp");

    TRecordingEnvTarget next;
    EXPECT_EQ(LoadEnvReg(next, Context), 2);
    EXPECT_EQ(next.TopValue, 156);
}

// A width of 0 in the name column turns off all four columns both ways: loading ignores the stored
// 300 and leaves the second at 60, and saving leaves 300 as it was.
TEST_F(EnvRegTest, ColumnWidthsOnlyWhileTheNameColumnHasAWidth)
{
    Registry.SetString(kMain, "FVNameWidth", "300");
    Target.Columns[0] = 0;
    Load();
    EXPECT_EQ(Target.Columns[0], 0);
    EXPECT_EQ(Target.Columns[1], 60);
    Save();
    EXPECT_EQ(Stored(kMain, "FVNameWidth"), "300");
    EXPECT_EQ(Stored(kMain, "FVSizeWidth"), "(missing)");
}

// FolderList1 and FolderList2 differ only in case and become one entry with the spelling of the
// lower number, so nine values give eight entries.
TEST_F(EnvRegTest, HistoryMergesEqualEntriesAndKeepsHigherValues)
{
    const Strings saved = {"C:\\f0", "C:\\f1", "C:\\F1", "C:\\f3", "C:\\f4", "C:\\f5", "C:\\f6", "C:\\f7", "C:\\f8"};
    for (std::size_t n = 0; n < saved.size(); ++n) Registry.SetString(kMain, "FolderList" + std::to_string(n), saved[n]);
    Load();
    EXPECT_EQ(Target.History.Items(),
              (Strings{"C:\\f0", "C:\\f1", "C:\\f3", "C:\\f4", "C:\\f5", "C:\\f6", "C:\\f7", "C:\\f8"}));
    EXPECT_EQ(Target.Calls.back(), "BuildHistoryMenu C:\\f0");

    Save();
    EXPECT_EQ(Stored(kMain, "FolderList1"), "C:\\f1");
    EXPECT_EQ(Stored(kMain, "FolderList7"), "C:\\f8");
    EXPECT_EQ(Stored(kMain, "FolderList8"), "C:\\f8") << "an earlier save's value stays";
    EXPECT_EQ(Stored(kMain, "FolderList9"), "(missing)");
}

TEST_F(EnvRegTest, TenDifferentHistoryValuesDropTheOldest)
{
    // The history holds nine entries. With FolderList4 empty the other nine fit, f9 last; once it
    // is filled there are ten, and f9, the value read first, is the one dropped.
    for (int n = 0; n <= 9; ++n) Registry.SetString(kMain, "FolderList" + std::to_string(n), "C:\\f" + std::to_string(n));
    Registry.SetString(kMain, "FolderList4", "");
    Load();
    EXPECT_EQ(Target.History.Count(), 9);
    EXPECT_EQ(Target.History[0], "C:\\f0");
    EXPECT_EQ(Target.History[8], "C:\\f9") << "an empty value is no entry";

    Registry.SetString(kMain, "FolderList4", "C:\\f4");
    TRecordingEnvTarget next;
    LoadEnvReg(next, Context);
    EXPECT_EQ(next.History[8], "C:\\f8");
}

TEST_F(EnvRegTest, WrongTypeStopsLoadingAtThatValue)
{
    Registry.SetString(kMain, "Left", "10");
    // The s suffix keeps the NUL bytes, which a plain literal would end at. Top is the first value
    // read, so its wrong type stops the load before any call on the target, even with Left stored.
    Registry.SetValue(kMain, "Top", kRegDword, "\x78\0\0\0"s);
    EXPECT_EQ(LoadError(), "'Top' のデータ型が不正です");
    EXPECT_TRUE(Target.Calls.empty());
    EXPECT_EQ(Registry.Log.back(), "close user key");

    Registry.SetString(kMain, "Top", "5");
    Registry.SetValue(kMain, "FVViewStyle", kRegBinary, "\1"s);
    EXPECT_EQ(LoadError(), "'FVViewStyle' のデータ型が不正です");
    EXPECT_EQ(Target.TopValue, 5);
    // The view style is read between the two looks, so what was applied before it stays: the tree
    // has its look, the list does not.
    EXPECT_EQ(Target.Calls.back(), "SetFontColor Tree -2147483640");
}

TEST_F(EnvRegTest, UnreadableDataStopsLoading)
{
    Registry.SetString(kMain, "Directory", "C:\\x");
    // The value was stored first because a missing one would simply take its default. The last
    // call is then the one just before the folder is selected.
    Registry.FailRead.insert("Directory");
    EXPECT_EQ(LoadError(), "'Directory' の取得に失敗しました");
    EXPECT_EQ(Target.Calls.back(), "SetFolderViewWidth 197");
}

TEST_F(EnvRegTest, SaveStopsAtTheFirstFailureAndKeepsWhatWasWritten)
{
    // Nothing is rolled back: FolderViewWidth, written just before Directory, stays, and
    // ViewBColor, which comes after, is never reached.
    Registry.FailWrite.insert("Directory");
    EXPECT_EQ(SaveError(), "'Directory' の設定に失敗しました");
    EXPECT_EQ(Stored(kMain, "FolderViewWidth"), "197");
    EXPECT_EQ(Stored(kMain, "ViewBColor"), "(missing)");
    EXPECT_EQ(Registry.Log.back(), "close user key");

    Registry.FailWrite.clear();
    Registry.FailCreate.insert("Environment");
    EXPECT_EQ(SaveError(), "キー Environment の作成に失敗しました");
}

TEST_F(EnvRegTest, SaveWithoutTheKeyWritesNothingAndSaysSo)
{
    Registry.FailUserKey = true;
    EXPECT_EQ(SaveError(), "key unavailable: キー Software\\Ovrel\\Hrefmend の作成に失敗しました");
    // The failed opening is the only entry; with no key open there is none to close.
    EXPECT_EQ(Registry.Log, Strings{"open user key " + kKey});
}

TEST_F(EnvRegTest, PlacementOffTheScreenIsMovedBackAfterTheFourAreApplied)
{
    // The four stored values are applied as they are and then set again from the fitted bounds. A
    // width of 638 in 1024 leaves 1024 - 638 = 386 as the new left edge.
    Context.FitOnScreen = [](const TEnvBounds& b) { return FitOnWorkArea(b, {0, 0, 1024, 768}); };
    Registry.SetString(kMain, "Left", "3000");
    Load();
    EXPECT_EQ(Strings(Target.Calls.begin(), Target.Calls.begin() + 8),
              (Strings{"SetTop 156", "SetLeft 3000", "SetHeight 412", "SetWidth 638", "SetTop 156", "SetLeft 386",
                       "SetHeight 412", "SetWidth 638"}));

    Registry.SetString(kMain, "Left", "300");
    // Cleared so that index 4 counts from this load. At left 300 the window ends at 938, inside
    // the work area, and the placement is not set a second time.
    Target.Calls.clear();
    Load();
    EXPECT_EQ(Target.Calls[4], "SetToolBarChecked 1") << "a visible placement is left alone";
}

}  // namespace
