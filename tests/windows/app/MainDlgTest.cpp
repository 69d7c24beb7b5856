// The main window against the real shell, menus, controls and registry.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "app/About.h"
#include "app/Main.h"
#include "app/VariDec.h"
#include "shell/FileView.h"
#include "shell/FolderView.h"
#include "conversion/FileStorePath.h"
#include "tests/windows/TestSupport.h"
#include "tests/windows/app/FileSize.h"
#include "vcl/Application.h"

namespace {

// A page before and after a conversion: the folder part of the link goes, and the line end becomes
// CR LF. kOld is 20 bytes long, a figure that the status bar sums below rely on.
const std::string kOld = "<a href=\"d/x.html\">\n";
const std::string kNew = "<a href=\"x.html\">\r\n";

// Writes the current user's Explorer setting for hidden extensions, creating the key when it is
// missing. It changes the captions that the shell gives to files, so it has to be set before a
// window reads its list.
void SetHideFileExtensions(bool hide)
{
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0, nullptr,
                    0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const DWORD value = hide ? 1 : 0;
    RegSetValueExA(key, "HideFileExt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// Returns the text with its ampersand and any shortcut after the tab, as in "すべて選択(&A)\tCtrl+A". A
// position that does not exist gives an empty string.
std::string MenuText(HMENU menu, int position)
{
    char text[128] = "";
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

// A main window over a fixture folder, as at a first start (no settings key).
class MainDlgTest : public testing::Test {
protected:
    // Members are destroyed in reverse order, so the folder outlives the watcher and the window.
    // The watcher already runs when SetUp creates the window, and would answer a message box shown
    // during creation.
    TempFolder Folder{"MainDlg"};
    MessageBoxWatcher Boxes;
    std::unique_ptr<TMainDlg> Dialog;

    // The order matters: the registry, the files and the current directory have to be in place
    // before the window is created, because it takes its settings and its first folder from them.
    // Of the five entries made here the list shows four; notes.txt is left out.
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Ovrel\\Hrefmend");
        SetHideFileExtensions(true);  // as Windows has it by default
        Folder.Make("a.html", kOld);
        Folder.Make("b.htm", std::string(1000, 'x'));
        Folder.Make("c.html", std::string(1000, 'y'));
        Folder.Make("notes.txt", kOld);
        Folder.MakeFolder("sub");
        SetCurrentDirectoryA(Folder.Path().c_str());
        // These two lists are globals that outlive a window. Deleting them drops what an earlier
        // test put there, and setting them to null keeps the freed pointers from being used while
        // the new window is made. Deleting a null pointer in the first test does nothing.
        delete LinkKeywords;
        delete FolderHistory;
        LinkKeywords = nullptr;
        FolderHistory = nullptr;
        Dialog = std::make_unique<TMainDlg>(nullptr);
        Dialog->FormCreate();
        Dialog->Show();
        Application->ProcessMessages();
    }
    // The window goes first. Then the process leaves the fixture folder, because Windows does not
    // remove a folder that is a process's current directory, and the folder's destructor runs
    // after this method.
    void TearDown() override
    {
        Dialog.reset();
        SetCurrentDirectoryA("C:\\");
        SetHideFileExtensions(false);
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Ovrel\\Hrefmend");
    }

    TFileView& List() { return *Dialog->FileView; }
    // Compares file names, not captions, since a caption may lack its extension. A missing name is
    // recorded as a failure and gives null, so callers that use the result directly must name an
    // entry the list already shows.
    TListItem* Item(const std::string& fileName)
    {
        for (int i = 0; i < List().Items().Count(); ++i)
            if (List().FileName(List().Items()[i]) == fileName) return List().Items()[i];
        ADD_FAILURE() << "no item " << fileName;
        return nullptr;
    }
    // Replaces the selection: whatever was selected is cleared first, so an empty list of names
    // just clears. The messages handled at the end let the status bar catch up before a test reads
    // its panels.
    void Select(std::initializer_list<const char*> names)
    {
        for (int i = 0; i < List().Items().Count(); ++i) List().Items()[i]->SetSelected(false);
        for (const char* name : names) Item(name)->SetSelected(true);
        Application->ProcessMessages();
    }
    std::string Panel(int index) { return Dialog->StatusBar->PanelText(index); }
    std::string Content(const char* name) { return ReadBytes(Folder.Path() + "\\" + name); }
    // The next start of the program, after this window has gone.
    void Reopen()
    {
        // The lists are emptied, not deleted, and the registry is left alone. Whatever the new
        // window shows from the earlier one must therefore have come through the saved settings,
        // and not through memory that both windows share.
        Dialog.reset();
        FolderHistory->Clear();
        LinkKeywords->Clear();
        Dialog = std::make_unique<TMainDlg>(nullptr);
        Dialog->FormCreate();
        Dialog->Show();
        Application->ProcessMessages();
    }
};

// Pins the design: sizes, menu texts, checked commands and panel widths as they are when no
// setting has been saved. The starting folder is the current directory that SetUp chose.
TEST_F(MainDlgTest, CreationState)
{
    char caption[64] = "";
    GetWindowTextA(Dialog->Handle(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Hrefmend32");
    RECT frame{};
    GetWindowRect(Dialog->Handle(), &frame);
    EXPECT_EQ(frame.right - frame.left, 638);
    EXPECT_EQ(frame.bottom - frame.top, 412);

    HMENU bar = GetMenu(Dialog->Handle());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(MenuText(bar, 0), "ファイル(&F)");
    EXPECT_EQ(MenuText(bar, 1), "表示(&V)");
    EXPECT_EQ(MenuText(bar, 2), "ヘルプ(&H)");
    HMENU view = GetSubMenu(bar, 1);
    EXPECT_EQ(MenuText(view, 0), "ツールバー(&T)");
    EXPECT_EQ(MenuText(view, 8), "すべて選択(&A)\tCtrl+A");
    EXPECT_EQ(MenuText(view, 9), "最新の情報に更新(&R)");
    EXPECT_EQ(MenuText(GetSubMenu(bar, 2), 0), "バージョン情報(&A)...");
    // The state word carries other flags too, so it is masked before the comparison.
    EXPECT_EQ(GetMenuState(view, 6, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));  // 詳細
    EXPECT_EQ(GetMenuState(view, 0, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));  // tool bar shown

    EXPECT_EQ(SendMessageA(Dialog->ToolBar->Handle(), TB_BUTTONCOUNT, 0, 0), 12);  // 8 buttons, 4 separators
    EXPECT_EQ(Dialog->ToolBar->Height(), 30);
    EXPECT_TRUE(Dialog->DetailTButton->Down());
    EXPECT_EQ(Dialog->StatusBar->PanelWidth(0), 200);
    EXPECT_EQ(Dialog->StatusBar->PanelWidth(1), 50);
    EXPECT_EQ(Dialog->FolderView->Width(), 197);
    EXPECT_EQ(Dialog->FolderView->GetCurrentPath(), Folder.Path());
    EXPECT_EQ(List().ViewStyle(), TViewStyle::vsReport);
    EXPECT_EQ(List().Items().Count(), 4);  // sub, a.html, b.htm, c.html
    EXPECT_EQ(Panel(0), "4 個のオブジェクト");
}

// An empty selection ends the command before it has any effect: no message, no history entry and
// no changed file. The history matters here because a completed run adds its folder.
TEST_F(MainDlgTest, ConvertWithNothingSelectedDoesNothing)
{
    Dialog->CompMenuItemClick();
    Application->ProcessMessages();
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_EQ(FolderHistory->Count(), 0);
    EXPECT_EQ(Content("a.html"), kOld);
}

TEST_F(MainDlgTest, ConvertReachesFilesWhoseCaptionsHideTheExtension)
{
    ASSERT_EQ(Item("a.html")->Caption(), "a");  // extensions hidden, as Windows shows them
    // A folder is selected along with the page to show that it is passed over: the run still ends
    // with the single message of success.
    Select({"a.html", "sub"});
    Dialog->CompMenuItemClick();
    EXPECT_EQ(Content("a.html"), kNew);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "変換しました。");
    // A completed run puts its folder into the history, and the popup menu of the history button
    // gets a matching item.
    ASSERT_EQ(FolderHistory->Count(), 1);
    EXPECT_EQ((*FolderHistory)[0], Folder.Path());
    EXPECT_EQ(Dialog->HisFolderPMenu->Items->Count(), 1);
}

// Select all adds to the selection and does not replace it. Starting from nothing it takes the
// three pages and leaves "sub" alone; starting with "sub" selected it keeps it, which makes 3 + 1
// = 4.
TEST_F(MainDlgTest, SelectAllSelectsFilesAndLeavesFolders)
{
    Select({});
    Dialog->AllSlctMenuItemClick();
    EXPECT_TRUE(Item("a.html")->Selected());
    EXPECT_TRUE(Item("c.html")->Selected());
    EXPECT_FALSE(Item("sub")->Selected());
    Select({"sub"});
    Dialog->AllSlctMenuItemClick();
    EXPECT_TRUE(Item("sub")->Selected());
    EXPECT_EQ(List().SelCount(), 4);
}

TEST_F(MainDlgTest, KeyRules)
{
    Select({});
    // The key is set again before each call, so a call starts from the intended key whatever the
    // one before did with the variable.
    WORD key = 'A';
    Dialog->FileViewKeyDown(key, ssShift | ssCtrl);  // not Shift alone
    EXPECT_EQ(List().SelCount(), 0);
    key = 'A';
    Dialog->FileViewKeyDown(key, ssShift);
    EXPECT_EQ(List().SelCount(), 3);

    // The new page is on disk but not yet in the list, so the item count tells whether a key
    // refreshed: 4 means it did not, 5 means it did.
    Folder.Make("new.html", "x");
    key = VK_F5;
    Dialog->FileViewKeyDown(key, ssAlt);  // Alt alone: nothing
    EXPECT_EQ(List().Items().Count(), 4);
    key = VK_F5;
    Dialog->FileViewKeyDown(key, ssCtrl);
    EXPECT_EQ(List().Items().Count(), 5);
}

// A style can be changed by a command or directly on the list. The command updates the buttons and
// the main menu at once; the popup menu is checked after its opening handler has run, and a direct
// change is picked up by the handler for a click in the list.
TEST_F(MainDlgTest, ViewStyleCommandsKeepMenusAndButtonsInStep)
{
    Dialog->LargeIconMenuItemClick();
    EXPECT_EQ(List().ViewStyle(), TViewStyle::vsIcon);
    EXPECT_TRUE(Dialog->IconTButton->Down());
    EXPECT_FALSE(Dialog->DetailTButton->Down());
    EXPECT_TRUE(Dialog->LargeIconMenuItem->Checked());
    EXPECT_FALSE(Dialog->DetailMenuItem->Checked());
    Dialog->PopupMenuPopup();
    EXPECT_TRUE(Dialog->LargeIconPMenuItem->Checked());

    List().SetViewStyle(TViewStyle::vsList);  // changed behind the menus' back
    Dialog->FileViewClick();
    EXPECT_TRUE(Dialog->ListTButton->Down());
    EXPECT_TRUE(Dialog->ListMenuItem->Checked());
}

// The check mark and the real visibility of the window are tested separately, since one could
// change without the other. A second call of the same command brings the tool bar back.
TEST_F(MainDlgTest, ToolBarAndStatusBarToggle)
{
    Dialog->ToolBarMenuItemClick();
    EXPECT_FALSE(Dialog->ToolBarMenuItem->Checked());
    EXPECT_FALSE(IsWindowVisible(Dialog->ToolBar->Handle()));
    Dialog->StatusBarMenuItemClick();
    EXPECT_FALSE(IsWindowVisible(Dialog->StatusBar->Handle()));
    Dialog->ToolBarMenuItemClick();
    EXPECT_TRUE(IsWindowVisible(Dialog->ToolBar->Handle()));
}

// The first panel counts the selected objects, the second sums the sizes of the files among them.
// Below 1024 the sum is given in bytes, so b.htm shows 1000; two such files make 2000 / 1024 =
// 1.953, shown as 1.95KB. With a folder alone the second panel stays empty.
TEST_F(MainDlgTest, StatusBarTexts)
{
    Select({"sub"});
    EXPECT_EQ(Panel(0), "1 個のオブジェクトを選択");
    EXPECT_EQ(Panel(1), "");
    Select({"b.htm"});
    EXPECT_EQ(Panel(1), "1000 ﾊﾞｲﾄ");
    Select({"b.htm", "c.html"});
    EXPECT_EQ(Panel(0), "2 個のオブジェクトを選択");
    EXPECT_EQ(Panel(1), "1.95KB");
    Select({"b.htm", "c.html", "sub"});  // folders add nothing
    EXPECT_EQ(Panel(1), "1.95KB");
}

// Refreshing must end where it started: the tree still stands on the fixture folder and the list
// has the same four entries.
TEST_F(MainDlgTest, RefreshEndsOnTheSameFolder)
{
    Dialog->RefreshMenuItemClick();
    EXPECT_EQ(Dialog->FolderView->GetCurrentPath(), Folder.Path());
    EXPECT_EQ(List().Items().Count(), 4);
}

TEST_F(MainDlgTest, HistoryKeepsNineNewestWithoutCaseDuplicates)
{
    // Ten folders go in, dir0 to dir9, and nine places exist. The oldest, dir0, drops out, which
    // leaves dir9 at index 0 and dir1 at index 8.
    for (int i = 0; i < 10; ++i) Dialog->BuildHistoryMenu("C:\\dir" + std::to_string(i));
    ASSERT_EQ(FolderHistory->Count(), 9);
    EXPECT_EQ((*FolderHistory)[0], "C:\\dir9");
    EXPECT_EQ((*FolderHistory)[8], "C:\\dir1");
    // The same folder in another spelling replaces the old entry instead of adding one: the count
    // stays at 9, and the newest spelling moves to the top.
    Dialog->BuildHistoryMenu("c:\\DIR5");
    EXPECT_EQ(FolderHistory->Count(), 9);
    EXPECT_EQ((*FolderHistory)[0], "c:\\DIR5");
    EXPECT_EQ(FolderHistory->IndexOf("C:\\dir5"), 0);

    // Choosing an entry moves the tree there and the entry to the top; the rest keep their order.
    Dialog->BuildHistoryMenu(Folder.Path() + "\\sub");
    Dialog->BuildHistoryMenu("C:\\a & b");
    // Index 1 is the entry just below the newest: "C:\\a & b" was added last and stands at index
    // 0, with "sub" beneath it.
    TMenuItem* third = Dialog->HisFolderPMenu->Items->Items(1);
    EXPECT_EQ(third->Caption(), Folder.Path() + "\\sub");
    third->Click();
    EXPECT_EQ(Dialog->FolderView->GetCurrentPath(), Folder.Path() + "\\sub");
    EXPECT_EQ((*FolderHistory)[0], Folder.Path() + "\\sub");
    EXPECT_EQ((*FolderHistory)[1], "C:\\a & b");
    // An ampersand is shown as itself, not as an accelerator.
    EXPECT_EQ(MenuText(Dialog->HisFolderPMenu->Items->Handle(true), 1), "C:\\a && b");

    // The button face goes to the newest entry without reordering.
    Dialog->FolderView->SelectPath(Folder.Path());
    // The tree is moved away first, so that the button's jump to the entry at index 0 can be seen.
    Dialog->HisFolderTButtonClick();
    EXPECT_EQ(Dialog->FolderView->GetCurrentPath(), Folder.Path() + "\\sub");
}

// Asking whether the window may close is what writes the settings, so the registry can be read
// while the window still exists. The folder saved here is the one the tree shows.
TEST_F(MainDlgTest, CloseSavesTheSettings)
{
    bool canClose = false;
    Dialog->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    char text[MAX_PATH] = "";
    DWORD size = sizeof text;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Ovrel\\Hrefmend\\Main", "Directory", RRF_RT_REG_SZ, nullptr,
                           text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(text), Folder.Path());
}

TEST(AboutDlg, TextsAndSize)
{
    TAboutDlg about(nullptr);
    about.Show();
    RECT client{};
    GetClientRect(about.Handle(), &client);
    EXPECT_EQ(client.right, 361);
    EXPECT_EQ(client.bottom, 157);
    char caption[64] = "";
    GetWindowTextA(about.Handle(), caption, sizeof caption);
    EXPECT_STREQ(caption, "ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(about.Version->Caption(), "Version 1.00");
    EXPECT_EQ(about.ProductName->Caption(), "HTMLファイルのリンク変換ツール");
    EXPECT_EQ(about.ApplicationName->Caption(), "Hrefmend");
    // The press is queued before ShowModal because ShowModal does not return until the dialog is
    // closed: its own loop takes the queued action. Capturing by reference is sound, as the action
    // runs while this function is still waiting.
    PostToQueue([&] { about.OkButton->Press(); });
    EXPECT_EQ(about.ShowModal(), mrOk);
}

}  // namespace

namespace {

TEST_F(MainDlgTest, BrowsingDuringARunLeavesTheRunOnItsFolder)
{
    Folder.Make("sub\\inner.html", kOld);
    Folder.Make("d.html", kOld);
    // The list does not yet know a file made behind its back; without this refresh Select would
    // find no item for d.html.
    List().RefreshList();
    Select({"a.html", "d.html"});
    // Queued before Convert starts, the action runs when the run first handles messages. The tree
    // then moves to "sub" while the two pages are still being worked on, and both must be
    // converted where they were selected.
    PostToQueue([&] { Dialog->FolderView->SelectPath(Folder.Path() + "\\sub"); });
    Dialog->CompMenuItemClick();
    EXPECT_EQ(Content("a.html"), kNew);
    EXPECT_EQ(Content("d.html"), kNew);
    EXPECT_EQ(Content("sub\\inner.html"), kOld);
    ASSERT_EQ(FolderHistory->Count(), 1);
    EXPECT_EQ((*FolderHistory)[0], Folder.Path());  // the run's folder, not the one shown now
}

TEST_F(MainDlgTest, CloseDuringARunEndsTheRunThenCloses)
{
    Folder.Make("d.html", kOld);
    List().RefreshList();
    Select({"a.html", "d.html"});
    // Starts as true so that the false expected below proves that the close handler refused, and
    // not merely that it left the variable alone.
    bool closedAtOnce = true;
    // At the first yield of the run the close handler asks for a stop and refuses to close at
    // once. The expected outcome is one finished page, one untouched page and one message; a
    // second run would have shown a message of its own.
    PostToQueue([&] {
        Dialog->FormCloseQuery(closedAtOnce);
        Dialog->CompMenuItemClick();  // a second Convert meanwhile is refused
    });
    Dialog->CompMenuItemClick();
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(Content("a.html"), kNew);  // the file in hand was finished
    EXPECT_EQ(Content("d.html"), kOld);  // the next one was not started
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "中止しました。");
    // A run that was stopped leaves no history entry, unlike a completed one.
    EXPECT_EQ(FolderHistory->Count(), 0);
    EXPECT_FALSE(IsWindowVisible(Dialog->Handle()));  // closed once the run had ended
}

}  // namespace

namespace {

TEST_F(MainDlgTest, EditingATreeLabelRenamesTheFolderOnce)
{
    TFolderView& tree = *Dialog->FolderView;
    Dialog->FolderView->SelectPath(Folder.Path() + "\\sub");
    HWND window = tree.Handle();
    HTREEITEM selected = TreeView_GetSelection(window);
    ASSERT_NE(selected, nullptr);
    // Opens the tree's own edit box on the label, as a person's click on it would. The text is put
    // there directly, and ending the edit with FALSE keeps it, where TRUE would cancel.
    HWND edit = TreeView_EditLabel(window, selected);
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "renamed");
    TreeView_EndEditLabelNow(window, FALSE);
    Application->ProcessMessages();
    char text[MAX_PATH] = "";
    // The label is read back from the tree control itself, so the check covers what is displayed
    // as well as the path and the folder on disk.
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = selected;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // Wine reports the end of this edit twice: the second finds nothing to rename.
    EXPECT_STREQ(text, "renamed");
    EXPECT_EQ(tree.GetCurrentPath(), Folder.Path() + "\\renamed");
    EXPECT_NE(GetFileAttributesA((Folder.Path() + "\\renamed").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((Folder.Path() + "\\sub").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

namespace {

// Changes placement, tool bar, view style, tree width, history and folder away from the design,
// lets the close handler save them, and expects a new window to show the same values. Values equal
// to the design ones would prove nothing, so each differs.
TEST_F(MainDlgTest, ComesBackAsItWasLeft)
{
    Dialog->SetBounds(100, 120, 700, 450);
    Dialog->ToolBarMenuItemClick();  // hidden
    Dialog->SmallIconMenuItemClick();
    Dialog->FolderView->SetBounds(0, 0, 250, Dialog->FolderView->Height());
    Dialog->BuildHistoryMenu(Folder.Path());
    Dialog->FolderView->SelectPath(Folder.Path() + "\\sub");
    bool canClose = false;
    Dialog->FormCloseQuery(canClose);
    ASSERT_TRUE(canClose);
    Reopen();
    TMainDlg& again = *Dialog;
    EXPECT_EQ(again.Left(), 100);
    EXPECT_EQ(again.Top(), 120);
    EXPECT_EQ(again.Width(), 700);
    EXPECT_EQ(again.Height(), 450);
    EXPECT_FALSE(again.ToolBarMenuItem->Checked());
    EXPECT_FALSE(IsWindowVisible(again.ToolBar->Handle()));
    EXPECT_EQ(again.FileView->ViewStyle(), TViewStyle::vsSmallIcon);
    EXPECT_TRUE(again.SmallIconTButton->Down());
    EXPECT_EQ(again.FolderView->Width(), 250);
    EXPECT_EQ(again.FolderView->GetCurrentPath(), Folder.Path() + "\\sub");
    ASSERT_EQ(FolderHistory->Count(), 1);
    EXPECT_EQ(again.HisFolderPMenu->Items->Count(), 1);
}

TEST_F(MainDlgTest, ASettingOfTheWrongTypeIsReportedAndTheRestKeepTheirDesign)
{
    bool canClose = false;
    Dialog->ToolBarMenuItemClick();
    Dialog->FormCloseQuery(canClose);  // every value saved, the tool bar hidden
    // The window is destroyed before its saved values are altered, so the altered value is what
    // the next window finds.
    Dialog.reset();
    HKEY main = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ovrel\\Hrefmend\\Main", 0, KEY_ALL_ACCESS, &main);
    // Stores "Top" again as a REG_DWORD, a type that the reader rejects. The number 5 also differs
    // from the design value 156, so the check below would notice it being applied.
    const DWORD top = 5;
    RegSetValueExA(main, "Top", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&top), sizeof top);
    RegCloseKey(main);
    LinkKeywords->Clear();

    TMainDlg again(nullptr);
    // The exception is expected to leave FormCreate. Reaching the line after the call counts as a
    // failure, because no assertion would otherwise notice that nothing was thrown.
    try {
        again.FormCreate();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'Top' のデータ型が不正です");
    }
    EXPECT_EQ(again.Top(), 156);  // the design placement
    EXPECT_TRUE(again.ToolBarMenuItem->Checked());  // read after Top: not applied
}

}  // namespace

// What a person does with mouse and keys, as real input through the queue.
namespace {

// Lets queued input and everything it causes be handled.
void Pump()
{
    // One pass is not enough: injected input reaches the queue with a delay, and handling it may
    // post further messages. Five rounds with pauses of 10 ms also leave time for the 20 ms timer
    // that answers message boxes.
    for (int round = 0; round < 5; ++round) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

// A click of the mouse at a point of a window's client area, through the queue.
void ClickAt(HWND window, POINT at, bool right = false)
{
    // The button events carry no position and act where the cursor is, so it is moved there first.
    // Press and release go in together, and the click takes effect when messages are next handled.
    POINT screen = at;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

POINT ItemCentre(TFileView& list, TListItem* item)
{
    RECT rect{};
    // LVM_GETITEMRECT reads from `left` which part of the item is wanted, then overwrites the
    // rectangle. The label is chosen so that the click lands on the item's text; the result is in
    // the list's client coordinates.
    rect.left = LVIR_LABEL;
    SendMessageA(list.Handle(), LVM_GETITEMRECT, item->Index(), reinterpret_cast<LPARAM>(&rect));
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A tool button's click: press and release posted to the tool bar at its centre.
void ClickToolButton(TMainDlg& window, TToolButton* button)
{
    // The button's position in this collection serves as its index in the control, so both must
    // have the same order, separators included. The button passed in must belong to this tool bar.
    const auto& buttons = window.ToolBar->Buttons();
    const auto index = std::find(buttons.begin(), buttons.end(), button) - buttons.begin();
    RECT rect{};
    HWND bar = window.ToolBar->Handle();
    SendMessageA(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // Both messages are posted, so this returns before the click has any effect. A test can queue
    // more behind it, such as a close request, and has to handle messages before looking at
    // results.
    PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(bar, WM_LBUTTONUP, 0, at);
}

// Counts the texts the status bar is given for one of its panels.
class PanelTextCounter {
public:
    // The target is stored and the count reset before the hook is installed, since the hook may be
    // called as soon as it exists.
    PanelTextCounter(HWND statusBar, int panel)
    {
        Window = statusBar;
        Panel = panel;
        Count = 0;
        FHook = SetWindowsHookExA(WH_CALLWNDPROC, &Seen, nullptr, GetCurrentThreadId());
    }
    ~PanelTextCounter() { UnhookWindowsHookEx(FHook); }
    // A hook procedure receives no pointer to an object, so what it needs is static. One counter
    // can therefore be in use at a time; a second would take over the target and reset the count.
    static inline HWND Window = nullptr;
    static inline int Panel = 0;
    static inline int Count = 0;

private:
    static LRESULT CALLBACK Seen(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // The hook sees messages sent to the thread's windows before they are handled. In
        // SB_SETTEXT the low byte of wParam is the panel and the bits above it are the drawing
        // style, so only the low byte is compared.
        if (code == HC_ACTION && message->hwnd == Window && message->message == SB_SETTEXTA &&
            LOBYTE(message->wParam) == Panel)
            ++Count;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK FHook;
};

class MainDlgInputTest : public MainDlgTest {
protected:
    // SendInput delivers keys to the foreground window, so the main window is brought there before
    // a test begins. This follows the base class's SetUp, which creates the window.
    void SetUp() override
    {
        MainDlgTest::SetUp();
        SetForegroundWindow(Dialog->Handle());
        Pump();
    }
    void FocusList()
    {
        SetFocus(List().Handle());
        Pump();
    }
};

TEST_F(MainDlgInputTest, ShiftASelectsEveryFileAndTheStatusBarFollowsOnce)
{
    FocusList();
    Select({});
    // Created after Select has handled its messages, so the refresh caused by clearing the
    // selection is not counted.
    PanelTextCounter counted(Dialog->StatusBar->Handle(), 0);
    PressKey('A', {VK_SHIFT});
    Pump();
    EXPECT_EQ(List().SelCount(), 3);
    EXPECT_FALSE(Item("sub")->Selected());
    EXPECT_EQ(Panel(0), "3 個のオブジェクトを選択");
    // 2020 / 1024 = 1.973, shown as 1.97KB.
    EXPECT_EQ(Panel(1), "1.97KB");  // 20 + 1000 + 1000 bytes
    EXPECT_EQ(PanelTextCounter::Count, 1);  // one refresh for the whole burst
}

TEST_F(MainDlgInputTest, CtrlASumsTheSizesTheFilesHaveNowAndALaterChangeReadsThemAgain)
{
    // More pages than the status bar asks of the file system one by one: the
    // sums come from listings of the folder.
    for (int i = 0; i < 20; ++i) Folder.Make("p" + std::to_string(100 + i) + ".html", std::string(100, 'p'));
    Folder.MakeFolder("sub2");
    List().RefreshList();
    // The folder is selected beforehand to show that Ctrl+A keeps it, while "sub", which was not
    // selected, stays out.
    Select({"sub2"});
    SetFileSize(AnsiToWide(Folder.Path() + "\\p100.html"), 5000);  // grown since the list was read
    FocusList();
    PressKey('A', {VK_CONTROL});
    Pump();
    EXPECT_EQ(List().SelCount(), 24);  // 23 files, and the folder selected before
    EXPECT_TRUE(Item("sub2")->Selected());
    EXPECT_FALSE(Item("sub")->Selected());
    EXPECT_EQ(Panel(0), "24 個のオブジェクトを選択");
    // The sum is 8920 bytes, and 8920 / 1024 = 8.711. With the size that p100.html had when the
    // list was read, 100 bytes, it would be 4020 bytes or 3.93KB.
    EXPECT_EQ(Panel(1), "8.71KB");  // 20 + 1000 + 1000 + 19 x 100 + 5000 bytes

    // Select all's listing holds only while nothing in the folder changes:
    // the next refresh after a change reads the sizes again.
    SetFileSize(AnsiToWide(Folder.Path() + "\\p101.html"), 3100);
    // Ctrl has to stay down across the click, so it is pressed and released separately here. A
    // click with Ctrl toggles one item and keeps the rest; p102.html was selected and so leaves
    // the selection.
    keybd_event(VK_CONTROL, 0, 0, 0);
    ClickAt(List().Handle(), ItemCentre(List(), Item("p102.html")));
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    EXPECT_FALSE(Item("p102.html")->Selected());
    EXPECT_EQ(Panel(0), "23 個のオブジェクトを選択");
    // 8920 + 3000 - 100 = 11820 bytes, and 11820 / 1024 = 11.543.
    EXPECT_EQ(Panel(1), "11.54KB");  // 3000 more, 100 less
}

TEST_F(MainDlgInputTest, F5RefreshesWithAnyModifiersButAltAlone)
{
    struct Case {
        const char* Name;
        std::initializer_list<WORD> Modifiers;
        bool Refreshes;
    };
    const Case cases[] = {
        {"alone", {}, true},
        {"Ctrl", {VK_CONTROL}, true},
        {"Shift", {VK_SHIFT}, true},
        {"Alt", {VK_MENU}, false},
        {"Alt+Shift", {VK_MENU, VK_SHIFT}, true},
        {"Alt+Ctrl", {VK_MENU, VK_CONTROL}, true},
    };
    // Gives a new file name to each case, so that a file is really added whether or not earlier
    // cases refreshed.
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FocusList();
        const int before = List().Items().Count();
        Folder.Make("new" + std::to_string(++files) + ".html", "x");
        PressKey(VK_F5, c.Modifiers);
        Pump();
        const int shown = c.Refreshes ? before + 1 : before;
        EXPECT_EQ(List().Items().Count(), shown);
        // The status bar counts what the list now shows.
        EXPECT_EQ(Panel(0), std::to_string(shown) + " 個のオブジェクト");
        // Brings the list level with the disk. The case with Alt alone leaves its new file
        // unlisted, and the next case would otherwise see two more items instead of one.
        List().RefreshList();
        Pump();
    }
}

TEST_F(MainDlgInputTest, AClickInTheListBringsTheViewStyleButtonsInStep)
{
    List().SetViewStyle(TViewStyle::vsList);  // changed behind the menus' back
    // Confirms that the buttons are still behind the list, so the change seen after the click must
    // come from the click.
    ASSERT_TRUE(Dialog->DetailTButton->Down());
    ClickAt(List().Handle(), ItemCentre(List(), Item("a.html")));
    Pump();
    EXPECT_TRUE(Dialog->ListTButton->Down());
    EXPECT_TRUE(Dialog->ListMenuItem->Checked());
}

// Tree and list are the two stops. Tab goes from tree to list, Shift+Tab goes back, and a further
// Shift+Tab from the tree wraps round to the list again.
TEST_F(MainDlgInputTest, TabAndShiftTabMoveTheFocusBetweenTreeAndList)
{
    SetFocus(Dialog->FolderView->Handle());
    Pump();
    PressKey(VK_TAB);
    Pump();
    EXPECT_EQ(GetFocus(), List().Handle());
    PressKey(VK_TAB, {VK_SHIFT});
    Pump();
    EXPECT_EQ(GetFocus(), Dialog->FolderView->Handle());
    PressKey(VK_TAB, {VK_SHIFT});  // round the end
    Pump();
    EXPECT_EQ(GetFocus(), List().Handle());
}

TEST_F(MainDlgInputTest, ARunThatFailsAfterACloseRequestLeavesNoCloseBehind)
{
    // The run yields while it scans the first megabytes; the link at the end
    // then needs a write, which the read-only file refuses.
    std::string big;
    while (big.size() < (8u << 20)) big += "<p>A line with nothing to change in it.</p>\n";
    // The padding makes the page at least 8 MiB long and holds no link; with the link last, the
    // whole page is read before a change is found.
    big += kOld;
    const std::string bigPath = Folder.Make("big.html", big);
    SetFileAttributesA(bigPath.c_str(), FILE_ATTRIBUTE_READONLY);
    List().RefreshList();
    Select({"big.html"});
    // The order in the queue decides the case: the click starts the run, and the close request
    // behind it is taken by the run's own message handling.
    ClickToolButton(*Dialog, Dialog->CompTButton);
    PostMessageA(Dialog->Handle(), WM_CLOSE, 0, 0);  // arrives while the run is busy with big.html
    Pump();
    SetFileAttributesA(bigPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.Boxes[0].StopIcon);
    EXPECT_TRUE(IsWindowVisible(Dialog->Handle()));  // the error keeps the window open

    // A second run shows whether the request was forgotten: had it been kept, the run would have
    // been stopped, or the window hidden after it, as when a close request ends a run.
    Select({"a.html"});
    ClickToolButton(*Dialog, Dialog->CompTButton);
    Pump();
    EXPECT_EQ(Content("a.html"), kNew);
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_EQ(Boxes.Boxes[1].Text, "変換しました。");
    EXPECT_TRUE(IsWindowVisible(Dialog->Handle()));  // the old close request is gone
}

TEST_F(MainDlgInputTest, AltF4OnTheProgressWindowStopsTheRun)
{
    Folder.Make("d.html", kOld);
    List().RefreshList();
    Select({"a.html", "d.html"});
    PostToQueue([] {  // at the first yield of the run: the person presses Alt+F4
        // The progress window is found by its title and brought to the front, because the key
        // press goes to the foreground window. The keys are queued in turn, so the run meets them
        // at a later yield.
        HWND progress = FindWindowA(nullptr, "変換");
        SetForegroundWindow(progress);
        PressKey(VK_F4, {VK_MENU});
    });
    ClickToolButton(*Dialog, Dialog->CompTButton);
    Pump();
    // The outcome matches a close request during a run: the page in hand is finished, the next is
    // untouched, the run reports that it was stopped, and no history entry is made. Here the
    // progress window must be gone too.
    EXPECT_EQ(Content("a.html"), kNew);
    EXPECT_EQ(Content("d.html"), kOld);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "中止しました。");
    EXPECT_EQ(FindWindowA(nullptr, "変換"), nullptr);
    EXPECT_EQ(FolderHistory->Count(), 0);
}

// A minimized window has a normal placement that Windows would restore it to. That placement is
// what must be saved, so the next start shows an ordinary window at 100 with a width of 700, not a
// minimized one.
TEST_F(MainDlgInputTest, AWindowClosedMinimizedStartsAsItWouldBeRestored)
{
    Dialog->SetBounds(100, 120, 700, 450);
    ShowWindow(Dialog->Handle(), SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(Dialog->Handle()));
    PostMessageA(Dialog->Handle(), WM_CLOSE, 0, 0);
    Pump();
    Reopen();
    TMainDlg& again = *Dialog;
    EXPECT_EQ(again.WindowState(), TWindowState::wsNormal);
    EXPECT_FALSE(IsIconic(again.Handle()));
    EXPECT_EQ(again.Left(), 100);
    EXPECT_EQ(again.Width(), 700);
}

}  // namespace

// The list's popup menu, opened by a person: a key chosen in it shows that it opened.
namespace {

TEST_F(MainDlgInputTest, ThePopupMenuOpensOnTheListByMouseAndKeys)
{
    // Each case pairs a way of opening the menu with a different letter and the view style it must
    // lead to, so a style left from the case before cannot pass as success.
    struct Case {
        const char* Name;
        std::function<void(TMainDlg&)> Open;
        WORD Choice;
        TViewStyle Expected;
    };
    const Case cases[] = {
        {"right click",
         [](TMainDlg& window) {
             ClickAt(window.FileView->Handle(), ItemCentre(*window.FileView, window.FileView->Items()[1]), true);
         },
         'L', TViewStyle::vsList},
        {"Shift+F10", [](TMainDlg&) { PressKey(VK_F10, {VK_SHIFT}); }, 'G', TViewStyle::vsIcon},
        {"menu key", [](TMainDlg&) { PressKey(VK_APPS); }, 'M', TViewStyle::vsSmallIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts from the report style, which none of the cases expects. FocusList then gives the
        // list the keyboard, which Shift+F10 and the menu key depend on.
        Dialog->DetailMenuItemClick();
        FocusList();
        c.Open(*Dialog);
        PressKey(c.Choice);  // queued behind the opening: the menu's own loop takes it
        Pump();
        EXPECT_EQ(List().ViewStyle(), c.Expected);
        EXPECT_EQ(Dialog->ListMenuItem->Checked(), c.Expected == TViewStyle::vsList);
    }
}

TEST_F(MainDlgInputTest, ARightClickInTheTreeOpensNoPopupMenu)
{
    TFolderView& tree = *Dialog->FolderView;
    RECT rect{};
    // TRUE asks for the rectangle of the label alone, so the click lands on the selected folder's
    // text and not on the empty part of its row.
    TreeView_GetItemRect(tree.Handle(), TreeView_GetSelection(tree.Handle()), &rect, TRUE);
    // "G" would choose 大きいアイコン(&G) in the popup menu; no folder on the tree's path starts with it.
    ClickAt(tree.Handle(), {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, true);
    // If a menu had opened, it would take this letter and change the view style. The same probe
    // follows for Shift+F10 with the focus in the tree.
    PressKey('G');
    Pump();
    EXPECT_EQ(List().ViewStyle(), TViewStyle::vsReport);
    SetFocus(tree.Handle());
    PressKey(VK_F10, {VK_SHIFT});
    PressKey('G');
    Pump();
    EXPECT_EQ(List().ViewStyle(), TViewStyle::vsReport);
    EXPECT_EQ(tree.GetCurrentPath(), Folder.Path());
}

}  // namespace

// Pages whose names the ANSI code page cannot hold, and sizes past 32 bits.
namespace {

// Only the folder's own path is converted from the ANSI code page; the name stays wide throughout,
// so characters outside that code page survive.
std::wstring WidePath(const TempFolder& folder, const std::wstring& name)
{
    return AnsiToWide(folder.Path()) + L"\\" + name;
}

// Creates the file or replaces its content, with the wide file functions, which TempFolder::Make
// does not use.
void MakeAt(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Reads at most 256 bytes, enough for the short pages tested here. The string is built from the
// count read, not up to a terminating zero.
std::string ReadAt(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char bytes[256] = "";
    DWORD read = 0;
    ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(file);
    return std::string(bytes, read);
}

void MakeWide(const TempFolder& folder, const std::wstring& name, const std::string& bytes)
{
    MakeAt(WidePath(folder, name), bytes);
}

std::string ReadWide(const TempFolder& folder, const std::wstring& name)
{
    return ReadAt(WidePath(folder, name));
}

TEST_F(MainDlgInputTest, SelectAllAndConvertReachPagesByTheirWideNames)
{
    const std::wstring korean = L"\uD55C\uAD6D\uC5B4.html", chinese = L"\u7B80\u4F53.html";
    MakeWide(Folder, korean, kOld);
    MakeWide(Folder, chinese, kOld);
    List().RefreshList();
    FocusList();
    PressKey('A', {VK_SHIFT});
    Pump();
    EXPECT_EQ(List().SelCount(), 5);  // a, b, c and the two pages
    // That is 2060 bytes, and 2060 / 1024 = 2.012. The names are lost in the ANSI code page, so a
    // sum that includes both pages shows that their sizes were found by their wide names.
    EXPECT_EQ(Panel(1), "2.01KB");  // 20 + 1000 + 1000 + 20 + 20 bytes
    ClickToolButton(*Dialog, Dialog->CompTButton);
    Pump();
    EXPECT_EQ(ReadWide(Folder, korean), kNew);
    EXPECT_EQ(ReadWide(Folder, chinese), kNew);
    EXPECT_EQ(Content("a.html"), kNew);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "変換しました。");

    // Deleted from outside since the list was read: reported, not passed over.
    DeleteFileW(WidePath(Folder, korean).c_str());
    // The selection made with Shift+A still stands, so the second run comes upon the deleted page
    // and has to report it with a stop sign.
    ClickToolButton(*Dialog, Dialog->CompTButton);
    Pump();
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_TRUE(Boxes.Boxes[1].StopIcon);
    EXPECT_NE(Boxes.Boxes[1].Text.find("は開けません"), std::string::npos);
}

TEST_F(MainDlgTest, TheListsTotalIsNotCutAt4GiB)
{
    // 3ULL << 30 is 3,221,225,472, which fits in 32 bits on its own; the two together make
    // 6,442,450,944, which does not. A total kept in 32 bits would come out as 2 GiB.
    for (const char* name : {"big1.html", "big2.html"})  // 3 GiB each, without the disk space
        SetFileSize(AnsiToWide(Folder.Path() + "\\" + name), 3ULL << 30);
    List().RefreshList();
    Select({"big1.html", "big2.html"});
    EXPECT_EQ(Panel(1), "6GB");
    // The 2,020 bytes of the three small pages vanish in the rounding, so both totals read the
    // same.
    Select({});  // nothing selected: the list's total, 6 GiB and 2,020 bytes
    EXPECT_EQ(Panel(1), "6GB");
}

}  // namespace

// Convert acts on the pages the person selected, each by its own path.
namespace {

// Asks the shell for the folder's current place. The buffer starts empty.
std::wstring KnownFolder(int csidl)
{
    wchar_t path[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

TEST_F(MainDlgInputTest, AFolderWhoseNameTheCodePageLacksConvertsLikeAnyOther)
{
    const std::wstring folder = AnsiToWide(Folder.Path()) + L"\\\uC6F9\uC0AC\uC774\uD2B8";  // 웹사이트
    CreateDirectoryW(folder.c_str(), nullptr);
    MakeAt(folder + L"\\one.html", kOld);
    MakeAt(folder + L"\\two.htm", kOld);
    CreateDirectoryW((folder + L"\\inner").c_str(), nullptr);
    List().RefreshList();
    // The helper Item compares ANSI names and could not tell this folder, so it is looked up by
    // its wide name: the part of the path after the last backslash.
    TListItem* web = nullptr;
    for (int i = 0; i < List().Items().Count(); ++i)
        if (List().WideFileName(List().Items()[i]) == folder.substr(folder.rfind(L'\\') + 1)) web = List().Items()[i];
    ASSERT_NE(web, nullptr);
    // The point is taken before the clicks, since it belongs to the list as it is now. Using it
    // twice keeps both clicks at one spot, as a double click requires.
    const POINT at = ItemCentre(List(), web);
    ClickAt(List().Handle(), at);
    ClickAt(List().Handle(), at);  // a double click opens the folder
    Pump();
    // The opened folder holds one.html, two.htm and the folder "inner". Shift+A then takes the two
    // pages, whose 20 bytes each give the 40 checked below.
    ASSERT_EQ(List().Items().Count(), 3);
    FocusList();
    PressKey('A', {VK_SHIFT});
    Pump();
    EXPECT_EQ(List().SelCount(), 2);
    EXPECT_EQ(Panel(1), "40 ﾊﾞｲﾄ");
    ClickToolButton(*Dialog, Dialog->CompTButton);
    Pump();
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "変換しました。");
    EXPECT_EQ(ReadAt(folder + L"\\one.html"), kNew);
    EXPECT_EQ(ReadAt(folder + L"\\two.htm"), kNew);
}

TEST_F(MainDlgInputTest, TheDesktopsItemsAreReachedWhereTheyLie)
{
    // The desktop gathers items of other folders (Wine shows no public
    // desktop pages there, but it shows the documents folder): each item's
    // path is its own, not the desktop folder's joined with its name.
    const std::wstring page = KnownFolder(CSIDL_DESKTOPDIRECTORY) + L"\\desk.html";
    MakeAt(page, kOld);
    // The page lies on the real desktop, outside the fixture folder, so nothing else removes it.
    // The destructor does so when the test's scope ends.
    struct Remove {
        std::wstring Path;
        ~Remove() { DeleteFileW(Path.c_str()); }
    } remove{page};
    SetFocus(Dialog->FolderView->Handle());
    PressKey(VK_HOME);  // the tree's root: the desktop
    Pump();
    std::wstring documents = KnownFolder(CSIDL_PERSONAL);
    bool documentsSeen = false;
    for (int i = 0; i < List().Items().Count(); ++i) {
        std::wstring path = List().ParsingPath(List().Items()[i]);
        // A trailing backslash would make two spellings of one folder differ, so it is dropped.
        // The test for an empty path comes first because back() needs at least one character.
        if (!path.empty() && path.back() == L'\\') path.pop_back();
        documentsSeen = documentsSeen || lstrcmpiW(path.c_str(), documents.c_str()) == 0;
    }
    EXPECT_TRUE(documentsSeen);
    // The list now shows the desktop, so the name is looked up among the desktop's items.
    Select({"desk.html"});
    ClickToolButton(*Dialog, Dialog->CompTButton);
    Pump();
    EXPECT_EQ(ReadAt(page), kNew);
}

TEST_F(MainDlgInputTest, AHistoryFolderTheTreeCannotFindLeavesTheRunOnTheShownFolder)
{
    // A folder made after the tree read its parent: the tree has no node for it.
    Dialog->FolderView->Selected()->Expand(false);
    // Made after the tree's node was expanded, so the folder exists on disk and in the history
    // while the tree does not know it.
    const std::string late = Folder.MakeFolder("late");
    Dialog->BuildHistoryMenu(late);
    Select({"a.html"});
    // The button goes to the newest history entry, which is the late folder. As the tree cannot
    // find it, the shown folder and the selection have to stay as they are for the run that
    // follows.
    ClickToolButton(*Dialog, Dialog->HisFolderTButton);
    Pump();
    EXPECT_EQ(Dialog->FolderView->GetCurrentPath(), Folder.Path());
    ClickToolButton(*Dialog, Dialog->CompTButton);
    Pump();
    EXPECT_EQ(Content("a.html"), kNew);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "変換しました。");
    // The late folder keeps its place in the history, and the finished run puts the shown folder
    // above it.
    ASSERT_EQ(FolderHistory->Count(), 2);
    EXPECT_EQ((*FolderHistory)[0], Folder.Path());
}

}  // namespace

// What the list shows after a change of view style, as pictures of its window.
namespace {

// Two pictures are equal when their sizes and every pixel agree; no tolerance is allowed for.
struct TPicture {
    int Width = 0, Height = 0;
    std::vector<DWORD> Pixels;
    bool operator==(const TPicture& other) const
    {
        return Width == other.Width && Height == other.Height && Pixels == other.Pixels;
    }
};

// The window's client area as it is on the screen now: read from the
// screen, where everything drawn by any path has landed.
TPicture Snapshot(HWND window)
{
    // Copies the screen into a bitmap whose memory can be read directly, then into the vector,
    // because the bitmap's memory goes when it is deleted. The window must lie uncovered on the
    // screen, as whatever covers it would be copied too.
    TPicture picture;
    RECT client{};
    GetClientRect(window, &client);
    picture.Width = client.right;
    picture.Height = client.bottom;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width;
    // A negative height stores the rows from top to bottom. At 32 bits a pixel the rows need no
    // padding, so width times height values make up the whole picture.
    info.bmiHeader.biHeight = -picture.Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.Width, picture.Height, screen, origin.x, origin.y, SRCCOPY);
    // GDI may hold drawing back in a batch; it has to be finished before the bitmap's memory is
    // read directly.
    GdiFlush();
    const auto* first = static_cast<const DWORD*>(bits);
    picture.Pixels.assign(first, first + static_cast<std::size_t>(picture.Width) * picture.Height);
    // The bitmap is taken out of the device context first, because GDI does not delete one that is
    // still selected.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// With HREFMEND_PICTURES set to a folder, each picture is kept there as a bitmap file to look at.
void Keep(const TPicture& picture, const std::string& name)
{
    char folder[MAX_PATH] = "";
    // Without the variable the call returns 0 and nothing is written, so ordinary runs leave no
    // files.
    if (!GetEnvironmentVariableA("HREFMEND_PICTURES", folder, sizeof folder)) return;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.Width;
    header.biHeight = -picture.Height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    const DWORD bytes = static_cast<DWORD>(picture.Pixels.size() * sizeof(DWORD));
    file.bfType = 0x4D42;
    // The pixels follow the two headers at once: 14 + 40 = 54 bytes from the start of the file.
    // The rows are written top down, matching the negative height in the header.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + bytes;
    HANDLE out = CreateFileA((std::string(folder) + "\\" + name + ".bmp").c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(out, &file, sizeof file, &written, nullptr);
    WriteFile(out, &header, sizeof header, &written, nullptr);
    // Opaque: viewers take the fourth byte for transparency, which GDI leaves 0.
    std::vector<DWORD> opaque = picture.Pixels;
    for (DWORD& pixel : opaque) pixel |= 0xFF000000;
    WriteFile(out, opaque.data(), bytes, &written, nullptr);
    CloseHandle(out);
}

TEST_F(MainDlgInputTest, AChangeOfViewStyleLeavesTheListAsAFreshPaintShowsIt)
{
    for (int i = 0; i < 12; ++i) Folder.Make("page" + std::to_string(i) + ".html", "x");
    List().RefreshList();
    Select({"a.html", "page3.html"});
    struct Style {
        const char* Name;
        // A pointer to a member names the button without a window, so the table can be written
        // once and applied to the dialog at each step.
        TToolButton* TMainDlg::*Button;
    };
    const Style icon{"icon", &TMainDlg::IconTButton}, small{"small", &TMainDlg::SmallIconTButton},
        list{"list", &TMainDlg::ListTButton}, report{"report", &TMainDlg::DetailTButton};
    // From report, through every ordered pair of the four styles.
    const Style order[] = {list, icon, small, report, icon, list, small, list, report, small, icon, report};
    // The window starts in report style, so that is where the first step comes from. Afterwards it
    // holds the style just tested, for the trace and the picture names.
    const char* from = "report";
    for (const Style& to : order) {
        const std::string step = std::string(from) + "-" + to.Name;
        SCOPED_TRACE(step);
        ClickToolButton(*Dialog, (*Dialog).*to.Button);
        Pump();
        // Taken before anything forces a repaint, so leftovers of the earlier style would still be
        // visible in it.
        const TPicture shown = Snapshot(List().Handle());
        // Makes the list erase and paint itself completely, frame included, before the call
        // returns. That gives the reference picture; a difference means the change of style left
        // something stale.
        RedrawWindow(List().Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        const TPicture fresh = Snapshot(List().Handle());
        // Both pictures are kept before the comparison, so the pair for a failed step can be
        // looked at.
        Keep(shown, step + "-shown");
        Keep(fresh, step + "-fresh");
        EXPECT_TRUE(shown == fresh);
        from = to.Name;
    }
}

}  // namespace
