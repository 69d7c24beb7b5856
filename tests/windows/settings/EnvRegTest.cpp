// The settings store against the real registry, under a key the tests own.
#include <windows.h>

#include <gtest/gtest.h>

#include "RecordingEnvTarget.h"
#include "settings/EnvReg.h"
#include "settings/EnvRegTexts.h"
#include "settings/WinRegistry.h"
#include "tests/windows/TestSupport.h"
#include "vcl/Exception.h"

namespace {

using namespace std::string_literals;

// This path has no leading backslash because the registry API takes it relative to
// HKEY_CURRENT_USER. It must stay below Software\HrefmendTests, the tree the fixture deletes.
const std::string kKey = "Software\\HrefmendTests\\EnvReg";
const std::string kMain = kKey + "\\Main";
const std::string kEnvironment = kKey + "\\Environment";
// ＭＳ Ｐゴシック in code page 932.
const std::string kFontNameBytes = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

// Bytes is the raw data with its ending zero, so a test can check the stored size and not just the
// text.
struct TStoredValue {
    DWORD Type = REG_NONE;
    std::string Bytes;
};

// A missing key and a missing value both give nullopt; a value that exists with no data gives
// empty Bytes.
std::optional<TStoredValue> ReadValue(const std::string& path, const std::string& name)
{
    HKEY raw = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return std::nullopt;
    TRegKeyHandle key(raw);
    DWORD type = REG_NONE, size = 0;
    // With a null buffer this call only asks for the size, which the string is then made to fit
    // before the second call fills it.
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    TStoredValue value{type, std::string(size, '\0')};
    RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.Bytes.data()), &size);
    return value;
}

// It returns void because ASSERT_ macros need that. A failed one leaves only this helper, and the
// calling test goes on.
void WriteValue(const std::string& path, const std::string& name, DWORD type, const std::string& bytes)
{
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    TRegKeyHandle key(raw);
    ASSERT_EQ(RegSetValueExA(key.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

void WriteString(const std::string& path, const std::string& name, const std::string& text)
{
    // The registry stores just the bytes it is given, so the ending zero of a REG_SZ must be
    // counted in.
    WriteValue(path, name, REG_SZ, text + '\0');
}

bool KeyExists(const std::string& path)
{
    HKEY raw = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    RegCloseKey(raw);
    return true;
}

class EnvRegTest : public testing::Test {
protected:
    // The tree is deleted before each test too, since a run that was stopped midway leaves its
    // keys behind. The result is ignored, as there is usually nothing to delete.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\HrefmendTests"); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\HrefmendTests"); }

    // The settings functions are given the path with a leading backslash, unlike the helpers
    // above.
    int Load() { return LoadEnvReg(Target, "\\" + kKey); }
    void Save() { SaveEnvReg(Target, "\\" + kKey); }

    TRecordingEnvTarget Target;
};

TEST_F(EnvRegTest, FirstLoadCreatesTheKeyEmpty)
{
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, cwd);
    EXPECT_EQ(Load(), 0);
    ASSERT_TRUE(KeyExists(kKey));
    EXPECT_FALSE(KeyExists(kMain));
    EXPECT_FALSE(KeyExists(kEnvironment));
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &raw), ERROR_SUCCESS);
    TRegKeyHandle key(raw);
    // Starting at 99 keeps a query that fails from passing as zero subkeys and values.
    DWORD subkeys = 99, values = 99;
    RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    // With nothing stored the load still fills the target: the folder falls back to the current
    // directory, and the rest to defaults.
    EXPECT_EQ(Target.Path, cwd);
    EXPECT_EQ(Target.Columns[1], 70);
    EXPECT_TRUE(Target.ToolBarShown);
    EXPECT_EQ(Target.Looks[1].FontName, kFontNameBytes);
}

TEST_F(EnvRegTest, FirstSaveWritesEveryValueAsAString)
{
    // No load runs first, so the target's own state is what gets saved. This width is the 70
    // expected for FVSizeWidth.
    Target.Columns[1] = 70;
    Save();
    const std::pair<std::string, std::string> expected[] = {
        {"WindowState", "0"}, {"Top", "156"}, {"Left", "237"}, {"Height", "412"}, {"Width", "638"},
        {"FolderViewWidth", "197"}, {"Directory", "C:\\start"}, {"ViewBColor", "-2147483643"},
        {"MsgFontName", kFontNameBytes}, {"MsgFontSize", "9"}, {"MsgFontStyle", "0"},
        {"MsgTextColor", "-2147483640"}, {"FVViewStyle", "3"}, {"FVNameWidth", "120"}, {"FVSizeWidth", "70"},
        {"FVKindWidth", "120"}, {"FVDateWidth", "120"}};
    for (const auto& [name, text] : expected) {
        const auto value = ReadValue(kMain, name);
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->Type, static_cast<DWORD>(REG_SZ)) << name;
        EXPECT_EQ(value->Bytes, text + '\0') << name << ": size is the length and one zero byte";
    }
    for (const char* name : {"ToolBarDisp", "StatusBarDisp"}) {
        const auto value = ReadValue(kEnvironment, name);
        ASSERT_TRUE(value) << name;
        // The s suffix keeps the zero inside the literal, giving two bytes; a plain literal would
        // end at it.
        EXPECT_EQ(value->Bytes, "1\0"s) << name;
    }
    EXPECT_FALSE(ReadValue(kMain, "FolderList0"));
}

TEST_F(EnvRegTest, SavedValuesComeBackUnchanged)
{
    Target.Path = "C:\\日本語\\表";
    Target.Looks[0] = {0x00FF8040, "Arial", 11, 3, -2147483640};
    Target.History.Add("C:\\two");
    Target.History.Add("C:\\one");
    Target.TreeWidth = 10;
    Save();

    TRecordingEnvTarget next;
    // Different values go in first, so the comparison below proves that the load overwrites this
    // look as well: the one stored look goes to both entries.
    next.Looks[1] = {1, "x", 1, 1, 1};
    EXPECT_EQ(LoadEnvReg(next, "\\" + kKey), 0);
    EXPECT_EQ(next.Path, "C:\\日本語\\表");
    EXPECT_EQ(next.Looks[0], Target.Looks[0]);
    EXPECT_EQ(next.Looks[1], Target.Looks[0]);
    // A width of 10 is below the minimum and comes back as 30, the one value here that does not
    // survive the round trip.
    EXPECT_EQ(next.TreeWidth, 30);
    EXPECT_EQ(next.History.Items(), (std::vector<std::string>{"C:\\two", "C:\\one"}));

    // Saving what was loaded writes the same texts again.
    next.Calls.clear();
    SaveEnvReg(next, "\\" + kKey);
    // Colours are stored as decimal text: 0x00FF8040 is 16744512.
    EXPECT_EQ(ReadValue(kMain, "ViewBColor")->Bytes, "16744512\0"s);
}

TEST_F(EnvRegTest, SeededValuesReadByTheRules)
{
    WriteString(kMain, "Top", " 120");
    // A dollar sign marks hexadecimal, so $78 is 7 * 16 + 8 = 120, the same as the Top text with
    // its leading blank.
    WriteString(kMain, "Left", "$78");
    // A DWORD without data counts as no value, and Height keeps its default of 412.
    WriteValue(kMain, "Height", REG_DWORD, "");
    // The text of an expandable string is taken as it is, with %WINDIR% left unexpanded.
    WriteValue(kMain, "Directory", REG_EXPAND_SZ, "%WINDIR%\\x\0"s);
    WriteString(kEnvironment, "ToolBarDisp", "0");
    // The text ends at its first zero, so only "Courier" is read.
    WriteValue(kMain, "MsgFontName", REG_SZ, "Courier\0New\0"s);
    Load();
    EXPECT_EQ(Target.TopValue, 120);
    EXPECT_EQ(Target.LeftValue, 120);
    EXPECT_EQ(Target.HeightValue, 412);
    EXPECT_EQ(Target.Path, "%WINDIR%\\x");
    EXPECT_FALSE(Target.ToolBarShown);
    EXPECT_FALSE(Target.ToolBarCheck);
    EXPECT_EQ(Target.Looks[0].FontName, "Courier");
}

TEST_F(EnvRegTest, TopAsADwordStopsTheLoad)
{
    const DWORD top = 120;
    // Here the DWORD has its four bytes, and unlike an empty one it raises an error.
    WriteValue(kMain, "Top", REG_DWORD, std::string(reinterpret_cast<const char*>(&top), sizeof top));
    WriteString(kMain, "Left", "10");
    try {
        Load();
        FAIL() << "no error";
    } catch (const Exception& e) {
        // 'Top' のデータ型が不正です in code page 932.
        EXPECT_EQ(e.Message(), "'Top' \x82\xcc\x83\x66\x81\x5b\x83\x5e\x8c\x5e\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7");
    }
    // The error comes before anything is applied: the target gets no call, and Left stays at 237
    // although a valid 10 is stored.
    EXPECT_TRUE(Target.Calls.empty());
    EXPECT_EQ(Target.LeftValue, 237);
}

TEST_F(EnvRegTest, ErrorTextsAreCodePage932)
{
    EXPECT_EQ(std::string(kReadFailedText), "'%s' \x82\xcc\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd");
    // These four bytes are two double-byte characters whose second bytes, 0x4C and 0x5B, happen to
    // be the ASCII codes of L and [.
    EXPECT_EQ(std::string(kCreateKeyFailedText).substr(0, 4), "\x83L\x81[");
}

TEST_F(EnvRegTest, MaximizedSaveLeavesThePlacement)
{
    WriteString(kMain, "Top", "77");
    // In this state only WindowState is updated: the seeded Top stays 77, and no Width is created.
    Target.State = 2;
    Save();
    EXPECT_EQ(ReadValue(kMain, "WindowState")->Bytes, "2\0"s);
    EXPECT_EQ(ReadValue(kMain, "Top")->Bytes, "77\0"s);
    EXPECT_FALSE(ReadValue(kMain, "Width"));
}

TEST_F(EnvRegTest, PlacementOffEveryMonitorComesBack)
{
    WriteString(kMain, "Left", "5000");
    WriteString(kMain, "Top", "-3000");
    Load();
    // The origin always lies on the primary monitor, which is where the window is expected to
    // return.
    const HMONITOR monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    // GetMonitorInfoA fails unless the size is set beforehand.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoA(monitor, &info));
    EXPECT_GE(Target.LeftValue, info.rcWork.left);
    // The window is moved, not shrunk, so this needs a work area at least 638 wide.
    EXPECT_LE(Target.LeftValue + Target.WidthValue, info.rcWork.right);
    EXPECT_EQ(Target.TopValue, info.rcWork.top);
    EXPECT_EQ(Target.WidthValue, 638);
}

TEST_F(EnvRegTest, SaveThatCannotOpenTheKeyTellsAndLetsTheWindowClose)
{
    // A registry key name can have at most 255 characters, so 300 make the open fail on any
    // system.
    const std::string tooLong = "\\Software\\HrefmendTests\\" + std::string(300, 'k');
    // The watcher has to exist before the save, which shows its message box from inside the call.
    MessageBoxWatcher watcher;
    EXPECT_NO_THROW(SaveEnvReg(Target, tooLong));
    ASSERT_EQ(watcher.Boxes.size(), 1u);
    EXPECT_TRUE(watcher.Boxes[0].StopIcon);
    EXPECT_EQ(watcher.Boxes[0].Text.substr(0, 4), "\x83L\x81[");
    EXPECT_NE(watcher.Boxes[0].Text.find(std::string(300, 'k')), std::string::npos);
}

}  // namespace
