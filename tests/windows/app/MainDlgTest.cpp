// The main window against the real shell, menus, controls and registry.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "app/About.h"
#include "app/Main.h"
#include "app/VariDec.h"
#include "shell/FileView.h"
#include "shell/FolderView.h"
#include "tests/windows/TestSupport.h"
#include "vcl/Application.h"

namespace {

const std::string kOld = "<a href=\"d/x.html\">\n";
const std::string kNew = "<a href=\"x.html\">\r\n";

void SetHideFileExtensions(bool hide)
{
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0, nullptr,
                    0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const DWORD value = hide ? 1 : 0;
    RegSetValueExA(key, "HideFileExt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

std::string MenuText(HMENU menu, int position)
{
    char text[128] = "";
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

// A main window over a fixture folder, as at a first start (no settings key).
class MainDlgTest : public testing::Test {
protected:
    TempFolder Folder{"MainDlg"};
    MessageBoxWatcher Boxes;
    std::unique_ptr<TMainDlg> Dialog;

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
        delete LinkKeywords;
        delete FolderHistory;
        LinkKeywords = nullptr;
        FolderHistory = nullptr;
        Dialog = std::make_unique<TMainDlg>(nullptr);
        Dialog->FormCreate();
        Dialog->Show();
        Application->ProcessMessages();
    }
    void TearDown() override
    {
        Dialog.reset();
        SetCurrentDirectoryA("C:\\");
        SetHideFileExtensions(false);
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Ovrel\\Hrefmend");
    }

    TFileView& List() { return *Dialog->FileView; }
    TListItem* Item(const std::string& fileName)
    {
        for (int i = 0; i < List().Items().Count(); ++i)
            if (List().FileName(List().Items()[i]) == fileName) return List().Items()[i];
        ADD_FAILURE() << "no item " << fileName;
        return nullptr;
    }
    void Select(std::initializer_list<const char*> names)
    {
        for (int i = 0; i < List().Items().Count(); ++i) List().Items()[i]->SetSelected(false);
        for (const char* name : names) Item(name)->SetSelected(true);
        Application->ProcessMessages();
    }
    std::string Panel(int index) { return Dialog->StatusBar->PanelText(index); }
    std::string Content(const char* name) { return ReadBytes(Folder.Path() + "\\" + name); }
};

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
    Select({"a.html", "sub"});
    Dialog->CompMenuItemClick();
    EXPECT_EQ(Content("a.html"), kNew);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "変換しました。");
    ASSERT_EQ(FolderHistory->Count(), 1);
    EXPECT_EQ((*FolderHistory)[0], Folder.Path());
    EXPECT_EQ(Dialog->HisFolderPMenu->Items->Count(), 1);
}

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
    WORD key = 'A';
    Dialog->FileViewKeyDown(key, ssShift | ssCtrl);  // not Shift alone
    EXPECT_EQ(List().SelCount(), 0);
    key = 'A';
    Dialog->FileViewKeyDown(key, ssShift);
    EXPECT_EQ(List().SelCount(), 3);

    Folder.Make("new.html", "x");
    key = VK_F5;
    Dialog->FileViewKeyDown(key, ssAlt);  // Alt alone: nothing
    EXPECT_EQ(List().Items().Count(), 4);
    key = VK_F5;
    Dialog->FileViewKeyDown(key, ssCtrl);
    EXPECT_EQ(List().Items().Count(), 5);
}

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

TEST_F(MainDlgTest, RefreshEndsOnTheSameFolder)
{
    Dialog->RefreshMenuItemClick();
    EXPECT_EQ(Dialog->FolderView->GetCurrentPath(), Folder.Path());
    EXPECT_EQ(List().Items().Count(), 4);
}

TEST_F(MainDlgTest, HistoryKeepsNineNewestWithoutCaseDuplicates)
{
    for (int i = 0; i < 10; ++i) Dialog->BuildHistoryMenu("C:\\dir" + std::to_string(i));
    ASSERT_EQ(FolderHistory->Count(), 9);
    EXPECT_EQ((*FolderHistory)[0], "C:\\dir9");
    EXPECT_EQ((*FolderHistory)[8], "C:\\dir1");
    Dialog->BuildHistoryMenu("c:\\DIR5");
    EXPECT_EQ(FolderHistory->Count(), 9);
    EXPECT_EQ((*FolderHistory)[0], "c:\\DIR5");
    EXPECT_EQ(FolderHistory->IndexOf("C:\\dir5"), 0);

    // Choosing an entry moves the tree there and the entry to the top; the rest keep their order.
    Dialog->BuildHistoryMenu(Folder.Path() + "\\sub");
    Dialog->BuildHistoryMenu("C:\\a & b");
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
    Dialog->HisFolderTButtonClick();
    EXPECT_EQ(Dialog->FolderView->GetCurrentPath(), Folder.Path() + "\\sub");
}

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
    PostToQueue([&] { about.OkButton->Press(); });
    EXPECT_EQ(about.ShowModal(), mrOk);
}

}  // namespace

namespace {

TEST_F(MainDlgTest, BrowsingDuringARunLeavesTheRunOnItsFolder)
{
    Folder.Make("sub\\inner.html", kOld);
    Folder.Make("d.html", kOld);
    List().RefreshList();
    Select({"a.html", "d.html"});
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
    bool closedAtOnce = true;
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
    HWND edit = TreeView_EditLabel(window, selected);
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "renamed");
    TreeView_EndEditLabelNow(window, FALSE);
    Application->ProcessMessages();
    char text[MAX_PATH] = "";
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
    Dialog.reset();
    FolderHistory->Clear();
    LinkKeywords->Clear();

    TMainDlg again(nullptr);
    again.FormCreate();
    again.Show();
    Application->ProcessMessages();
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
    Dialog.reset();
    HKEY main = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ovrel\\Hrefmend\\Main", 0, KEY_ALL_ACCESS, &main);
    const DWORD top = 5;
    RegSetValueExA(main, "Top", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&top), sizeof top);
    RegCloseKey(main);
    LinkKeywords->Clear();

    TMainDlg again(nullptr);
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
