// The batch run with the real progress window and message boxes.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "conversion/ConvDisp.h"
#include "conversion/FileError.h"
#include "conversion/FileStorePath.h"
#include "conversion/LinkData.h"
#include "vcl/Application.h"
#include "vcl/StringList.h"

namespace {

// Tests find the progress window by this title, so it has to match the dialog's caption exactly.
const char kProgressCaption[] = "変換";

TStringList Keywords()
{
    TStringList keywords;
    for (const char* k : kLinkKeywords) keywords.Add(k);
    return keywords;
}

// Conversion changes both the link and the line ending, from LF to CRLF, so comparing a file's
// bytes with these two tells a converted page from an untouched one.
const std::string kOld = "<a href=\"d/x.html\">\n";
const std::string kNew = "<a href=\"x.html\">\r\n";

// Every test gets its own folder and its own record of message boxes, so box counts start from
// zero.
class RunConversionTest : public testing::Test {
protected:
    TempFolder Folder{"RunConversion"};
    TStringList FKeywords = Keywords();
    MessageBoxWatcher Boxes;

    // Creates the files on disk and returns matching items in the same order. The second field,
    // the file name, is left empty, so the caption has to serve as the name.
    std::vector<TConversionItem> Files(std::initializer_list<const char*> names, bool selected = true)
    {
        std::vector<TConversionItem> items;
        for (const char* name : names) {
            Folder.Make(name, kOld);
            items.push_back({name, "", selected});
        }
        return items;
    }
    std::string Content(const char* name) { return ReadBytes(Folder.Path() + "\\" + name); }
};

// What the progress window shows, read from its controls.
struct ProgressView {
    bool Found = false;
    std::vector<std::string> Texts;
    // Stays at -1 when no progress bar is found, which keeps that case apart from a bar standing
    // at 0.
    int BarPosition = -1;
};

// Has to be called while a conversion is running, which the tests do by queueing it beforehand;
// once the run returns, the window is gone and Found stays false.
ProgressView ReadProgressWindow()
{
    ProgressView view;
    HWND dialog = FindWindowA(nullptr, kProgressCaption);
    if (!dialog) return view;
    view.Found = true;
    for (const ChildInfo& child : ChildrenOf(dialog)) {
        // The bar has no useful text, so its position is asked for by message. Hidden controls are
        // skipped, so Texts holds what a user could see.
        if (child.ClassName == PROGRESS_CLASSA) view.BarPosition = static_cast<int>(SendMessageA(child.Window, PBM_GETPOS, 0, 0));
        else if (IsWindowVisible(child.Window)) view.Texts.push_back(child.Text);
    }
    return view;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(RunConversionTest, NothingSelectedDoesNothingVisible)
{
    auto items = Files({"a.html"}, false);
    EXPECT_EQ(RunConversion(Folder.Path(), items, FKeywords), TConversionOutcome::NothingSelected);
    // Handles pending messages first, so that a window or box still waiting in the queue would
    // appear before the checks.
    Application->ProcessMessages();
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_EQ(FindWindowA(nullptr, kProgressCaption), nullptr);
    EXPECT_EQ(Content("a.html"), kOld);
}

TEST_F(RunConversionTest, ConvertsSelectedFilesShowingProgressAndClosingMessage)
{
    auto items = Files({"a.html", "b.html", "c.html", "d.html"});
    Folder.MakeFolder("sub");
    // The order becomes a, sub, b, c, d, which is why c.html is at index 3 below. The folder
    // counts as a selected item: with c.html off, the total is four.
    items.insert(items.begin() + 1, {"sub", "", true});
    items[3].Selected = false;  // c.html
    ProgressView during;
    // Queued before the run and executed when the run handles messages, which is how the test gets
    // to look at the window in the middle of a call that has not returned.
    PostToQueue([&] { during = ReadProgressWindow(); });

    EXPECT_EQ(RunConversion(Folder.Path(), items, FKeywords), TConversionOutcome::Completed);

    // Seen after the first file: item 1 of 4 selected.
    ASSERT_TRUE(during.Found);
    // One item of four gives 1/4 and 25%.
    for (const char* text : {"フォルダ名：", "ファイル名：", "変換済みファイル数：", "中止(&C)", "a.html", "1/4", "25%"})
        EXPECT_TRUE(Contains(during.Texts, text)) << text;
    EXPECT_TRUE(Contains(during.Texts, Folder.Path()));
    EXPECT_EQ(during.BarPosition, 25);

    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Title, "Hrefmend");
    EXPECT_EQ(Boxes.Boxes[0].Text, "変換しました。");
    EXPECT_FALSE(Boxes.Boxes[0].AnyIcon);
    EXPECT_EQ(Boxes.Boxes[0].Buttons, 1);
    EXPECT_EQ(FindWindowA(nullptr, kProgressCaption), nullptr);  // closed and released
    EXPECT_EQ(Content("a.html"), kNew);
    EXPECT_EQ(Content("b.html"), kNew);
    EXPECT_EQ(Content("c.html"), kOld);
    EXPECT_EQ(Content("d.html"), kNew);
}

TEST_F(RunConversionTest, FoldersOnlyStillShowTheWindowAndMessage)
{
    Folder.MakeFolder("one");
    bool windowSeen = false;
    PostToQueue([&] { windowSeen = ReadProgressWindow().Found; });
    // A folder has no page to convert, yet the run counts as Completed and not as NothingSelected.
    EXPECT_EQ(RunConversion(Folder.Path(), {{"one", "", true}}, FKeywords), TConversionOutcome::Completed);
    EXPECT_TRUE(windowSeen);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "変換しました。");
}

TEST_F(RunConversionTest, PagesAreReachedByTheirWideNamesAndAMissingOneIsReported)
{
    // Names the ANSI code page (932) cannot hold: Korean, simplified Chinese, an emoji.
    const std::wstring names[] = {L"\uD55C\uAD6D\uC5B4.html", L"\u7B80\u4F53.html", L"\U0001F600.html"};
    std::vector<TConversionItem> items;
    for (const std::wstring& name : names) {
        const std::wstring path = AnsiToWide(Folder.Path()) + L"\\" + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, kOld.data(), static_cast<DWORD>(kOld.size()), &written, nullptr);
        // Opened without sharing, so the handle has to be closed before the conversion can open
        // the page.
        CloseHandle(file);
        // The narrow name loses characters for these names, so the page can be reached only
        // through the wide name in the fourth field.
        items.push_back({WideToAnsi(name), "", true, name});
    }
    EXPECT_EQ(RunConversion(Folder.Path(), items, FKeywords), TConversionOutcome::Completed);
    for (const std::wstring& name : names) {
        const std::wstring path = AnsiToWide(Folder.Path()) + L"\\" + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char bytes[64] = "";
        DWORD read = 0;
        ReadFile(file, bytes, sizeof bytes, &read, nullptr);
        CloseHandle(file);
        // Built from the count of bytes read, so the comparison covers the exact length of the
        // file.
        EXPECT_EQ(std::string(bytes, read), kNew);
    }

    // A selected page deleted since the list was read: its error, not a silent skip.
    Boxes.Boxes.clear();
    try {
        RunConversion(Folder.Path(), {{"gone.html", "", true, L"gone.html"}}, FKeywords);
        // Reached only if the call returns normally; without it a missing exception would let the
        // test pass.
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "ファイル " + Folder.Path() + "\\gone.html は開けません");
    }
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(RunConversionTest, EachItemIsReachedByItsOwnPathOrReported)
{
    // A folder that gathers items of other folders (the desktop): an item
    // with a path of its own is converted there, not in the shown folder.
    TempFolder elsewhere{"RunConversionElsewhere"};
    const std::string own = elsewhere.Make("twin.html", kOld);
    // Both folders hold a page of the same name and content, so the one that changes shows which
    // path was used.
    Folder.Make("twin.html", kOld);
    EXPECT_EQ(
        RunConversion(Folder.Path(), {{"twin", "twin.html", true, L"twin.html", false, AnsiToWide(own)}}, FKeywords),
        TConversionOutcome::Completed);
    EXPECT_EQ(ReadBytes(own), kNew);
    EXPECT_EQ(Content("twin.html"), kOld);

    // No folder and no path of its own: the page is reported, never passed over.
    Boxes.Boxes.clear();
    try {
        RunConversion("", {{"twin", "twin.html", true}}, FKeywords);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Kind(), EFileError::TKind::OpenRead);
        EXPECT_EQ(e.Message(), "ファイル twin.html は開けません");
    }
    EXPECT_TRUE(Boxes.Boxes.empty());
    // The window has to be gone even when the run is left by an exception.
    EXPECT_EQ(FindWindowA(nullptr, kProgressCaption), nullptr);
}

TEST_F(RunConversionTest, FileNameTakesPrecedenceOverTheCaption)
{
    // A caption without the extension (as the shell shows it when extensions are hidden).
    Folder.Make("page.html", kOld);
    // The caption "page" matches no file here, so the run can succeed only by using the second
    // field.
    EXPECT_EQ(RunConversion(Folder.Path(), {{"page", "page.html", true}}, FKeywords), TConversionOutcome::Completed);
    EXPECT_EQ(Content("page.html"), kNew);
}

TEST_F(RunConversionTest, AnErrorEndsTheRunAtThatFileAndReachesTheErrorReport)
{
    auto items = Files({"a.html", "b.html", "c.html"});
    const std::string locked = Folder.Path() + "\\b.html";
    // A read-only page can still be read but not written, so the run gets past opening b.html and
    // fails when creating the output.
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    try {
        RunConversion(Folder.Path(), items, FKeywords);
        ADD_FAILURE() << "no error";
    } catch (const EFileError&) {
        // Takes no argument, so it is called inside the handler, while the exception is still the
        // current one.
        Application->HandleException();
    }
    EXPECT_EQ(FindWindowA(nullptr, kProgressCaption), nullptr);
    EXPECT_EQ(Content("a.html"), kNew);
    EXPECT_EQ(Content("b.html"), kOld);
    // The page after the failing one stays as it was, while a.html, finished earlier, keeps its
    // conversion.
    EXPECT_EQ(Content("c.html"), kOld);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);  // the error report, no closing message
    EXPECT_EQ(Boxes.Boxes[0].Title, "Hrefmend");
    EXPECT_EQ(Boxes.Boxes[0].Text, "ファイル " + locked + " を作成できません.");
    EXPECT_TRUE(Boxes.Boxes[0].StopIcon);
    EXPECT_EQ(Boxes.Boxes[0].Buttons, 1);
    // Windows refuses to delete a read-only file, so the attribute is taken off again before the
    // folder is cleaned up.
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(RunConversionTest, CancelStopsBeforeTheNextFile)
{
    auto items = Files({"a.html", "b.html", "c.html"});
    // Runs when the conversion handles messages after the first page. SendMessageA returns after
    // the click has been processed, so the request is in place before b.html would start.
    PostToQueue([] {
        HWND dialog = FindWindowA(nullptr, kProgressCaption);
        for (const ChildInfo& child : ChildrenOf(dialog))
            if (child.Text == "中止(&C)") SendMessageA(child.Window, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(RunConversion(Folder.Path(), items, FKeywords), TConversionOutcome::Cancelled);
    EXPECT_EQ(Content("a.html"), kNew);
    EXPECT_EQ(Content("b.html"), kOld);
    EXPECT_EQ(Content("c.html"), kOld);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "中止しました。");
}

TEST_F(RunConversionTest, ASecondRunCannotStartWhileOneIsInProgress)
{
    auto items = Files({"a.html", "b.html"});
    // Starts with a value other than the expected one, so the test fails if the queued code does
    // not run.
    TConversionOutcome nested = TConversionOutcome::Completed;
    bool inProgress = false;
    // The second call comes from inside the first one's message handling, on the same thread. It
    // has to return Busy at once, as waiting for the outer run would block for good.
    PostToQueue([&] {
        inProgress = ConversionInProgress();
        nested = RunConversion(Folder.Path(), items, FKeywords);
    });
    EXPECT_EQ(RunConversion(Folder.Path(), items, FKeywords), TConversionOutcome::Completed);
    EXPECT_TRUE(inProgress);
    EXPECT_EQ(nested, TConversionOutcome::Busy);
    EXPECT_FALSE(ConversionInProgress());
    // The refused run shows no message of its own; the single box belongs to the outer run.
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Content("b.html"), kNew);
}

TEST(ConvDispDlg, LayoutTextsAndFonts)
{
    TConvDispDlg dialog(nullptr);
    dialog.Show();
    HWND window = dialog.Handle();
    RECT client{};
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 391);
    EXPECT_EQ(client.bottom, 153);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU, 0);  // no title-bar buttons at all

    char caption[64] = "";
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "変換");

    int height = 0;
    EXPECT_EQ(FontFaceOf(dialog.Label1->Handle(), &height), "ＭＳ Ｐゴシック");
    // At 96 dots per inch, 9 points are 9 * 96 / 72 = 12 pixels; the negative sign means character
    // height without internal leading.
    EXPECT_EQ(height, -12);  // 9 points
    EXPECT_EQ(FontFaceOf(dialog.FileNumSText->Handle()), "Courier New");
    EXPECT_EQ(FontFaceOf(dialog.ProgDisp->Handle()), "Courier New");
    EXPECT_EQ(dialog.FolderNameSText->Width(), 297);
    EXPECT_EQ(dialog.FileNameSText->Width(), 297);
    // This control exists on the dialog but is not shown, so ReadProgressWindow leaves its caption
    // out.
    EXPECT_FALSE(IsWindowVisible(dialog.CancelChkBox->Handle()));
    EXPECT_EQ(dialog.CancelChkBox->Caption(), "中止フラグ");
    EXPECT_EQ(dialog.ProgDisp->Caption(), "100%");

    // Centred on the screen.
    RECT frame{}, work{};
    GetWindowRect(window, &frame);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Compares midpoints with the work area, which excludes the taskbar. The tolerance of one
    // pixel absorbs the rounding of the integer halves.
    EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);

    dialog.ShowProgress("x.html", 3, 3);
    EXPECT_EQ(dialog.FileNumSText->Caption(), "3/3");
    EXPECT_EQ(dialog.ProgDisp->Caption(), "100%");
    // The bar is asked directly, because the percentage label already read 100% before the call.
    EXPECT_EQ(SendMessageA(dialog.ProgressBar->Handle(), PBM_GETPOS, 0, 0), 100);
}

// The last character decides: "c" sorts after the full stop and gets one, ")" sorts before it and
// does not, and a full stop is not doubled. Empty text has no last character and stays empty.
TEST(ErrorReport, AppendsAFullStopAfterCharactersThatSortAfterIt)
{
    EXPECT_EQ(TApplication::ErrorReportText("ストリームへの書き込みエラー"), "ストリームへの書き込みエラー.");
    EXPECT_EQ(TApplication::ErrorReportText("done."), "done.");
    EXPECT_EQ(TApplication::ErrorReportText("(x)"), "(x)");
    EXPECT_EQ(TApplication::ErrorReportText("abc"), "abc.");
    EXPECT_EQ(TApplication::ErrorReportText(""), "");
}

}  // namespace
