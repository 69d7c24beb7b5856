// The main window: the folder tree and the file list, the tool bar, the menus,
// the status bar and the folder history; Convert hands the selection to the batch run.
#pragma once

#include <memory>
#include <string>

#include "app/FolderSnapshot.h"
#include "shell/FolderListing.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/InputControl.h"
#include "vcl/Menus.h"
#include "vcl/Splitter.h"
#include "vcl/StatusBar.h"
#include "vcl/ToolBar.h"

class TFileView;
class TFolderView;
class TListItem;
class TTreeNode;
enum class TViewStyle;

class TMainDlg : public TForm {
public:
    explicit TMainDlg(TComponent* owner);
    ~TMainDlg() override;

    TMainMenu* MainMenu;
    TMenuItem* FileMenu;
    TMenuItem* CompMenuItem;
    TMenuItem* ExitMenuItem;
    TMenuItem* ViewMenu;
    TMenuItem* ToolBarMenuItem;
    TMenuItem* StatusBarMenuItem;
    TMenuItem* LargeIconMenuItem;
    TMenuItem* SmallIconMenuItem;
    TMenuItem* ListMenuItem;
    TMenuItem* DetailMenuItem;
    TMenuItem* AllSlctMenuItem;
    TMenuItem* RefreshMenuItem;
    TMenuItem* HelpMenu;
    TMenuItem* AboutMenuItem;

    TPopupMenu* PopupMenu;
    TMenuItem* CompPMenuItem;
    TMenuItem* LargeIconPMenuItem;
    TMenuItem* SmallIconPMenuItem;
    TMenuItem* ListPMenuItem;
    TMenuItem* DetailPMenuItem;

    TPopupMenu* HisFolderPMenu;

    TToolBar* ToolBar;
    TToolButton* ExitTButton;
    TToolButton* HisFolderTButton;
    TToolButton* IconTButton;
    TToolButton* SmallIconTButton;
    TToolButton* ListTButton;
    TToolButton* DetailTButton;
    TToolButton* AllSlctTButton;
    TToolButton* CompTButton;

    TPanel* FilePanel;
    TFolderView* FolderView;
    TSplitter* Splitter;
    TFileView* FileView;
    TStatusBar* StatusBar;

    // Handlers, by the names the window's commands use.
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void CompMenuItemClick();
    void ExitMenuItemClick();
    void AboutMenuItemClick();
    void AllSlctMenuItemClick();
    void LargeIconMenuItemClick();
    void SmallIconMenuItemClick();
    void ListMenuItemClick();
    void DetailMenuItemClick();
    void SyncViewStyleUI();
    void RefreshMenuItemClick();
    void PopupMenuPopup();
    void FileViewKeyDown(WORD& key, unsigned shift);
    void FileViewClick();
    void FileViewChange();
    void FolderViewChange();
    void ToolBarMenuItemClick();
    void StatusBarMenuItemClick();
    void HisFolderTButtonClick();
    void HistoryMenuItemClick(TMenuItem* item);

    void SelectAllFiles();
    void UpdateStatusBar();
    std::string GetSelectedSizeText();
    void BuildHistoryMenu(const std::string& path);
    void ClearHistoryMenu();

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildPanes();
    void SetViewStyle(TViewStyle style);
    // A list item's name in the file system (its caption may lack the
    // extension), in ANSI and in UTF-16.
    std::string ItemName(TListItem* item);
    std::wstring ItemWideName(TListItem* item);
    // The list's folder in UTF-16, and a list item's full path: its own
    // parsing name from the shell, else joined from the folder and its name.
    std::wstring ListFolder();
    std::wstring ItemPath(TListItem* item, const std::wstring& folder);
    // An item's entry in a listing of the list's folder; nullptr when the
    // listing does not hold it, and then `path` is the item's path, to ask
    // the file system by.
    const TFolderSnapshot::TEntry* ListedEntry(const TFolderSnapshot& entries, TListItem* item, std::wstring& path);
    // A listing of `folder`: the one kept while nothing in that folder has
    // changed since it was made, else a new one, kept in its place.
    const TFolderSnapshot& FolderListing(const std::wstring& folder);
    // Refreshes the status bar once the pending messages are handled; further
    // requests before then add nothing.
    void PostStatusBarRefresh();
    // Whether a context-menu request (WM_CONTEXTMENU's lParam) is the list's,
    // and the screen point where its popup menu opens.
    bool ListContextMenuPoint(LPARAM lParam, POINT& at);
    bool FStatusBarRefreshPosted = false;
    // The last listing of the list's folder, and a watch on that folder begun
    // before it was made: Select all and the status bar's sums list a folder
    // once and take the sizes from there until something in it changes.
    std::unique_ptr<TFolderSnapshot> FListing;
    std::unique_ptr<TFolderWatch> FListingWatch;
    bool FCloseAfterRun = false;
};

// The main window while the program runs.
extern TMainDlg* MainDlg;
