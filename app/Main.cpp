#include "app/Main.h"

#include <commctrl.h>

#include <memory>
#include <vector>

#include "app/About.h"
#include "app/FolderSnapshot.h"
#include "app/History.h"
#include "app/MainSettings.h"
#include "app/ToolBarImages.h"
#include "app/VariDec.h"
#include "conversion/ConvDisp.h"
#include "conversion/LinkData.h"
#include "conversion/Util.h"
#include "settings/EnvReg.h"
#include "shell/FileView.h"
#include "shell/FolderView.h"
#include "shell/Pidl.h"
#include "vcl/Application.h"
#include "vcl/ViewSupport.h"

TMainDlg* MainDlg = nullptr;

namespace {

// Posted to refresh the status bar once the messages before it are handled.
constexpr UINT kStatusBarRefresh = WM_APP + 1;

constexpr char kWindowFont[] = "ＭＳ Ｐゴシック";

TMenuItem* AddItem(TComponent* owner, TMenuItem* parent, const std::string& caption,
                   std::function<void()> onClick = nullptr)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    if (onClick) item->OnClick = [onClick](TMenuItem*) { onClick(); };
    parent->Add(item);
    return item;
}

TMenuItem* AddRadioItem(TComponent* owner, TMenuItem* parent, const std::string& caption, std::function<void()> onClick)
{
    TMenuItem* item = AddItem(owner, parent, caption, std::move(onClick));
    item->RadioItem = true;
    item->GroupIndex = 1;
    return item;
}

TToolButton* AddButton(TToolBar* bar, TToolButtonStyle style, int image, const std::string& hint,
                       std::function<void()> onClick = nullptr)
{
    auto* button = new TToolButton(bar->Owner());
    button->Style = style;
    button->ImageIndex = image;
    button->Hint = hint;
    if (onClick) button->OnClick = [onClick](TWinControl*) { onClick(); };
    bar->AddButton(button);
    return button;
}

void AddSeparator(TToolBar* bar)
{
    AddButton(bar, TToolButtonStyle::tbsSeparator, -1, "");
}

}  // namespace

TMainDlg::TMainDlg(TComponent* owner) : TForm(owner)
{
    MainDlg = this;
    BeginLoading();
    SetCaption("Hrefmend32");
    Font().Name = kWindowFont;
    Font().Size = 9;
    DialogKeys = false;
    SetBounds(237, 156, 638, 412);
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };

    BuildMenus();
    BuildToolBar();
    BuildPanes();
    EndLoading();
}

TMainDlg::~TMainDlg()
{
    if (MainDlg == this) MainDlg = nullptr;
}

void TMainDlg::BuildMenus()
{
    MainMenu = new TMainMenu(this);
    Menu = MainMenu;
    FileMenu = AddItem(this, MainMenu->Items, "ファイル(&F)");
    CompMenuItem = AddItem(this, FileMenu, "変換(&C)", [this] { CompMenuItemClick(); });
    AddItem(this, FileMenu, "-");
    ExitMenuItem = AddItem(this, FileMenu, "終了(&X)", [this] { ExitMenuItemClick(); });

    ViewMenu = AddItem(this, MainMenu->Items, "表示(&V)");
    ToolBarMenuItem = AddItem(this, ViewMenu, "ツールバー(&T)", [this] { ToolBarMenuItemClick(); });
    ToolBarMenuItem->SetChecked(true);
    StatusBarMenuItem = AddItem(this, ViewMenu, "ステータスバー(&B)", [this] { StatusBarMenuItemClick(); });
    StatusBarMenuItem->SetChecked(true);
    AddItem(this, ViewMenu, "-");
    LargeIconMenuItem = AddRadioItem(this, ViewMenu, "大きいアイコン(&G)", [this] { LargeIconMenuItemClick(); });
    SmallIconMenuItem = AddRadioItem(this, ViewMenu, "小さいアイコン(&M)", [this] { SmallIconMenuItemClick(); });
    ListMenuItem = AddRadioItem(this, ViewMenu, "一覧(&L)", [this] { ListMenuItemClick(); });
    DetailMenuItem = AddRadioItem(this, ViewMenu, "詳細(&D)", [this] { DetailMenuItemClick(); });
    DetailMenuItem->SetChecked(true);
    AddItem(this, ViewMenu, "-");
    AllSlctMenuItem = AddItem(this, ViewMenu, "すべて選択(&A)", [this] { AllSlctMenuItemClick(); });
    AllSlctMenuItem->ShortCut = TShortCut{'A', true, false, false};
    RefreshMenuItem = AddItem(this, ViewMenu, "最新の情報に更新(&R)", [this] { RefreshMenuItemClick(); });

    HelpMenu = AddItem(this, MainMenu->Items, "ヘルプ(&H)");
    AboutMenuItem = AddItem(this, HelpMenu, "バージョン情報(&A)...", [this] { AboutMenuItemClick(); });

    PopupMenu = new TPopupMenu(this);
    PopupMenu->OnPopup = [this](TPopupMenu*) { PopupMenuPopup(); };
    CompPMenuItem = AddItem(this, PopupMenu->Items, "変換(&C)", [this] { CompMenuItemClick(); });
    AddItem(this, PopupMenu->Items, "-");
    LargeIconPMenuItem = AddRadioItem(this, PopupMenu->Items, "大きいアイコン(&G)", [this] { LargeIconMenuItemClick(); });
    SmallIconPMenuItem = AddRadioItem(this, PopupMenu->Items, "小さいアイコン(&M)", [this] { SmallIconMenuItemClick(); });
    ListPMenuItem = AddRadioItem(this, PopupMenu->Items, "一覧(&L)", [this] { ListMenuItemClick(); });
    DetailPMenuItem = AddRadioItem(this, PopupMenu->Items, "詳細(&D)", [this] { DetailMenuItemClick(); });

    // Captions are folder paths, shown and given back exactly (no accelerator letters).
    HisFolderPMenu = new TPopupMenu(this);
    HisFolderPMenu->Items->LiteralCaptions = true;
}

void TMainDlg::BuildToolBar()
{
    ToolBar = new TToolBar(this);
    ToolBar->SetBounds(0, 0, 638, 30);
    ToolBar->SetAlign(TAlign::alTop);
    ToolBar->Indent = 3;
    ToolBar->SetImages(CreateToolBarImages());
    ToolBar->SetButtonSize(24, 24);
    ToolBar->SetParent(this);

    ExitTButton = AddButton(ToolBar, TToolButtonStyle::tbsButton, 0, "終了", [this] { ExitMenuItemClick(); });
    AddSeparator(ToolBar);
    HisFolderTButton = AddButton(ToolBar, TToolButtonStyle::tbsDropDown, 1, "フォルダの履歴",
                                 [this] { HisFolderTButtonClick(); });
    HisFolderTButton->DropdownMenu = HisFolderPMenu;
    AddSeparator(ToolBar);
    IconTButton = AddButton(ToolBar, TToolButtonStyle::tbsCheck, 2, "大きいアイコン", [this] { LargeIconMenuItemClick(); });
    SmallIconTButton =
        AddButton(ToolBar, TToolButtonStyle::tbsCheck, 3, "小さいアイコン", [this] { SmallIconMenuItemClick(); });
    ListTButton = AddButton(ToolBar, TToolButtonStyle::tbsCheck, 4, "一覧", [this] { ListMenuItemClick(); });
    DetailTButton = AddButton(ToolBar, TToolButtonStyle::tbsCheck, 5, "詳細", [this] { DetailMenuItemClick(); });
    for (TToolButton* button : {IconTButton, SmallIconTButton, ListTButton, DetailTButton}) button->Grouped = true;
    DetailTButton->SetDown(true);
    AddSeparator(ToolBar);
    AllSlctTButton = AddButton(ToolBar, TToolButtonStyle::tbsButton, 6, "すべて選択", [this] { AllSlctMenuItemClick(); });
    AddSeparator(ToolBar);
    CompTButton = AddButton(ToolBar, TToolButtonStyle::tbsButton, 7, "変換", [this] { CompMenuItemClick(); });
}

void TMainDlg::BuildPanes()
{
    StatusBar = new TStatusBar(this);
    StatusBar->SetBounds(0, 0, 638, 18);
    StatusBar->SetAlign(TAlign::alBottom);
    StatusBar->AddPanel(200);
    StatusBar->AddPanel(50);
    StatusBar->SetParent(this);

    FilePanel = new TPanel(this);
    FilePanel->BevelOuter = TBevelCut::bvNone;
    FilePanel->SetAlign(TAlign::alClient);
    FilePanel->SetParent(this);

    // The tree is made first: it is loaded before the list, which it hands its folder.
    FolderView = new TFolderView(this);
    FileView = new TFileView(this);
    // Parents first: the views' settings may need their windows.
    FolderView->SetParent(FilePanel);
    FileView->SetParent(FilePanel);
    // Both panes: the window's colours and the window's font, their own to change.
    for (TWinControl* pane : {static_cast<TWinControl*>(FolderView), static_cast<TWinControl*>(FileView)}) {
        pane->Color = clWindow;
        pane->ParentFont = false;
        pane->Font() = Font();
        pane->Font().Color = clWindowText;
    }
    FolderView->SetBounds(0, 0, 197, 300);
    FolderView->SetAlign(TAlign::alLeft);
    FolderView->SetDropFiles(false);
    FolderView->SetShowRoot(false);
    FolderView->SetHideSelection(false);  // the current folder stays marked while the list has the focus
    FolderView->OnChange = [this](TWinControl*, TTreeNode*) { FolderViewChange(); };

    Splitter = new TSplitter(this);
    Splitter->SetBounds(197, 0, 4, 300);
    Splitter->SetAlign(TAlign::alLeft);
    Splitter->SetParent(FilePanel);

    FileView->FileExecute = false;
    FileView->SetReadOnly(true);
    FileView->SetHideSelection(false);
    FileView->SetMultiSelect(true);
    FileView->SetViewStyle(TViewStyle::vsReport);
    FileView->SetAlign(TAlign::alClient);
    FileView->OnChange = [this](TWinControl*, TListItem*) { FileViewChange(); };
    FileView->OnKeyDown = [this](TWinControl*, WORD& key, TShiftState shift) { FileViewKeyDown(key, shift); };
    // The list's click notification: the button's release never reaches the
    // list's own handler, the control takes it while it tracks the press.
    FileView->OnClick = [this](TWinControl*) { FileViewClick(); };
    FolderView->SetFileView(FileView);
}

LRESULT TMainDlg::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = TForm::WndProc(message, wParam, lParam);
        // Tree indent and whole-row selection have no wrapper of their own.
        SendMessageA(FolderView->Handle(), TVM_SETINDENT, 19, 0);
        SendMessageA(FileView->Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        return result;
    }
    case kStatusBarRefresh:
        FStatusBarRefreshPosted = false;
        UpdateStatusBar();
        return 0;
    case WM_CONTEXTMENU: {
        // The request comes up through the panel, which puts its own handle in
        // wParam: the list is told by the point, or by the focus for a key.
        POINT at{};
        if (ListContextMenuPoint(lParam, at)) {
            PopupMenu->Popup(Handle(), at.x, at.y);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return TForm::WndProc(message, wParam, lParam);
}

bool TMainDlg::ListContextMenuPoint(LPARAM lParam, POINT& at)
{
    if (!FileView || !FileView->HandleAllocated()) return false;
    HWND list = FileView->Handle();
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    if (x == -1 && y == -1) {
        // Shift+F10 or the menu key: at the selected item, else at the list's corner.
        if (GetFocus() != list) return false;
        RECT client{};
        GetClientRect(list, &client);
        at = {client.left + 8, client.top + 8};
        const int selected = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        RECT item{};
        item.left = LVIR_LABEL;
        if (selected >= 0 && SendMessageA(list, LVM_GETITEMRECT, selected, reinterpret_cast<LPARAM>(&item))) {
            const POINT corner{item.left, item.bottom};
            if (PtInRect(&client, corner)) at = corner;
        }
        ClientToScreen(list, &at);
        return true;
    }
    at = {x, y};
    HWND under = WindowFromPoint(at);
    return under == list || IsChild(list, under);  // its column headers too
}

void TMainDlg::FormCreate()
{
    if (!LinkKeywords) LinkKeywords = new TStringList;
    if (!FolderHistory) FolderHistory = new TStringList;
    for (const char* extension : kPageExtensions) FileView->Mask().Add(extension);
    for (const char* keyword : kLinkKeywords) LinkKeywords->Add(keyword);
    // The settings come last: they move the tree, restore the panes and the
    // history. Should they fail part-way, the window state is not applied.
    TMainSettings settings(*this);
    const int state = LoadEnvReg(settings);
    SetWindowState(static_cast<TWindowState>(state));
}

void TMainDlg::FormCloseQuery(bool& canClose)
{
    if (ConversionInProgress()) {
        // The run stops after the file in hand; the window closes when it has.
        CancelConversion();
        FCloseAfterRun = true;
        canClose = false;
        return;
    }
    // A failed save raises: the window stays open and the error is reported.
    TMainSettings settings(*this);
    SaveEnvReg(settings);
    canClose = true;
}

std::string TMainDlg::ItemName(TListItem* item)
{
    if (!item) return {};
    const std::string name = FileView->FileName(item);
    return name.empty() ? item->Caption() : name;
}

std::wstring TMainDlg::ItemWideName(TListItem* item)
{
    if (!item) return {};
    // The file-system name in UTF-16 also holds what the ANSI code page cannot.
    const std::wstring name = FileView->WideFileName(item);
    return name.empty() ? AnsiToWide(ItemName(item)) : name;
}

void TMainDlg::CompMenuItemClick()
{
    if (FileView->SelCount() == 0) return;
    if (ConversionInProgress()) {
        MessageBeep(MB_OK);  // one run at a time
        return;
    }
    const std::string folder = FolderView->GetCurrentPath();
    std::vector<TConversionItem> items;
    for (int i = 0; i < FileView->Items().Count(); ++i) {
        TListItem* item = FileView->Items()[i];
        // Only the selected items need their paths: each a call to the shell.
        const bool selected = item->Selected();
        items.push_back({item->Caption(), FileView->FileName(item), selected, ItemWideName(item),
                         FileView->IsFolder(item), selected ? FileView->ParsingPath(item) : std::wstring()});
    }
    TConversionOutcome outcome = TConversionOutcome::NothingSelected;
    try {
        outcome = RunConversion(folder, items, *LinkKeywords);
    } catch (...) {
        // The window stays open with the error; a later run must not close it.
        FCloseAfterRun = false;
        throw;
    }
    if (outcome == TConversionOutcome::Completed && !folder.empty()) BuildHistoryMenu(folder);
    if (FCloseAfterRun) {
        FCloseAfterRun = false;
        Close();
    }
}

void TMainDlg::ExitMenuItemClick()
{
    Close();
}

void TMainDlg::AboutMenuItemClick()
{
    TAboutDlg about(nullptr);
    about.ShowModal();
}

void TMainDlg::AllSlctMenuItemClick()
{
    SelectAllFiles();
}

std::wstring TMainDlg::ListFolder()
{
    const std::wstring folder = FileView->FolderParsingPath();
    return folder.empty() ? AnsiToWide(FolderView->GetCurrentPath()) : folder;
}

std::wstring TMainDlg::ItemPath(TListItem* item, const std::wstring& folder)
{
    const std::wstring path = FileView->ParsingPath(item);
    return path.empty() ? JoinFolderFile(folder, ItemWideName(item)) : path;
}

namespace {

// The snapshot's entry for a path, when the path lies in the snapshot's
// folder: the desktop lists items of other folders too, and a same-named
// entry of its own folder is not theirs.
const TFolderSnapshot::TEntry* EntryOf(const TFolderSnapshot& entries, const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L'\\');
    if (separator == std::wstring::npos || entries.Folder().empty()) return nullptr;
    std::wstring parent = path.substr(0, separator);
    std::wstring own = entries.Folder();
    if (!own.empty() && own.back() == L'\\') own.pop_back();
    if (lstrcmpiW(parent.c_str(), own.c_str()) != 0) return nullptr;
    return entries.Find(std::wstring_view(path).substr(separator + 1));
}

}  // namespace

const TFolderSnapshot::TEntry* TMainDlg::ListedEntry(const TFolderSnapshot& entries, TListItem* item,
                                                     std::wstring& path)
{
    path.clear();
    // Every item of a folder other than the desktop is one of its entries:
    // the name alone finds it, with no path built and compared per item.
    if (!IsEmptyPidl(FileView->FolderPidl())) {
        const std::wstring name = FileView->WideFileName(item);
        if (const TFolderSnapshot::TEntry* entry = name.empty() ? nullptr : entries.Find(name)) return entry;
    }
    path = ItemPath(item, entries.Folder());
    return EntryOf(entries, path);
}

void TMainDlg::SelectAllFiles()
{
    // While the list's own read of its folder still holds (nothing in the
    // folder changed since), its items' facts tell the folders; else the
    // folder is listed now.
    const bool current = FileView->FactsCurrent();
    const TFolderSnapshot* entries = current ? nullptr : &FolderListing(ListFolder());
    TListItems& items = FileView->Items();
    // The folders that stay as they are: every row is selected in one
    // message, and these are taken out again.
    std::vector<TListItem*> folders;
    std::wstring path;
    for (int i = 0; i < items.Count(); ++i) {
        TListItem* item = items[i];
        bool isFolder;
        if (current) {
            isFolder = (FileView->FileAttributes(item) & FILE_ATTRIBUTE_DIRECTORY) != 0;
        } else {
            // A name the folder's listing does not hold is asked of the file system itself.
            const TFolderSnapshot::TEntry* entry = ListedEntry(*entries, item, path);
            isFolder = entry ? (entry->Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 : IsFolderPath(path);
        }
        if (isFolder && !item->Selected()) folders.push_back(item);
    }
    // One repaint at the end instead of one invalidation per selected item.
    TUpdateLock<TListItems> lock(items);
    // One message and one change notice for every row, instead of one each.
    FileView->SetAllSelected(true);
    for (TListItem* folder : folders) folder->SetSelected(false);
    PostStatusBarRefresh();
}

void TMainDlg::SetViewStyle(TViewStyle style)
{
    FileView->SetViewStyle(style);
    SyncViewStyleUI();
}

void TMainDlg::LargeIconMenuItemClick() { SetViewStyle(TViewStyle::vsIcon); }
void TMainDlg::SmallIconMenuItemClick() { SetViewStyle(TViewStyle::vsSmallIcon); }
void TMainDlg::ListMenuItemClick() { SetViewStyle(TViewStyle::vsList); }
void TMainDlg::DetailMenuItemClick() { SetViewStyle(TViewStyle::vsReport); }

namespace {

// The list's four view styles, vsIcon to vsReport, index its buttons and menu items.
constexpr int kLastViewStyle = static_cast<int>(TViewStyle::vsReport);

}  // namespace

void TMainDlg::SyncViewStyleUI()
{
    const int style = static_cast<int>(FileView->ViewStyle());
    if (style < 0 || style > kLastViewStyle) return;  // outside the four: buttons and items stay as they are
    TToolButton* buttons[] = {IconTButton, SmallIconTButton, ListTButton, DetailTButton};
    TMenuItem* items[] = {LargeIconMenuItem, SmallIconMenuItem, ListMenuItem, DetailMenuItem};
    buttons[style]->SetDown(true);
    items[style]->SetChecked(true);
}

void TMainDlg::PopupMenuPopup()
{
    const int style = static_cast<int>(FileView->ViewStyle());
    if (style < 0 || style > kLastViewStyle) return;
    TMenuItem* items[] = {LargeIconPMenuItem, SmallIconPMenuItem, ListPMenuItem, DetailPMenuItem};
    items[style]->SetChecked(true);
}

void TMainDlg::RefreshMenuItemClick()
{
    const std::string path = FolderView->GetCurrentPath();
    FolderView->RefreshTree();
    FolderView->SelectPath(path);
}

void TMainDlg::FileViewKeyDown(WORD& key, unsigned shift)
{
    const unsigned modifiers = shift & (ssShift | ssAlt | ssCtrl);
    if (modifiers == ssAlt) return;
    if (key == 'A' && modifiers == ssShift) {
        SelectAllFiles();
        // The list's type-ahead would take the "A" that follows and narrow the selection.
        MSG pending;
        while (PeekMessageA(&pending, FileView->Handle(), WM_CHAR, WM_CHAR, PM_REMOVE)) {
        }
        key = 0;
        return;
    }
    if (key == VK_F5) {
        FileView->RefreshList();
        // A refill raises no change event: the counts would stay those of the old items.
        PostStatusBarRefresh();
    }
}

void TMainDlg::FileViewClick()
{
    SyncViewStyleUI();
}

void TMainDlg::FileViewChange()
{
    // Select all changes the selection item by item, and a refresh sums the
    // sizes of every selected item: one refresh after the burst, not one per change.
    PostStatusBarRefresh();
}

void TMainDlg::FolderViewChange()
{
    UpdateStatusBar();
    // The tree announces a change before it hands the folder to the list:
    // the counts are right only once the list has refilled.
    PostStatusBarRefresh();
}

void TMainDlg::PostStatusBarRefresh()
{
    if (FStatusBarRefreshPosted) return;
    if (!HandleAllocated()) {
        UpdateStatusBar();
        return;
    }
    FStatusBarRefreshPosted = PostMessageA(Handle(), kStatusBarRefresh, 0, 0) != FALSE;
    if (!FStatusBarRefreshPosted) UpdateStatusBar();
}

void TMainDlg::ToolBarMenuItemClick()
{
    ToolBarMenuItem->SetChecked(!ToolBarMenuItem->Checked());
    ToolBar->SetVisible(ToolBarMenuItem->Checked());
}

void TMainDlg::StatusBarMenuItemClick()
{
    StatusBarMenuItem->SetChecked(!StatusBarMenuItem->Checked());
    StatusBar->SetVisible(StatusBarMenuItem->Checked());
}

namespace {

// Up to this many selected items, each is asked of the file system on its own.
constexpr int kSelectionAskedOneByOne = 16;

// An existing directory: attributes that can be read and carry the directory bit.
bool IsExistingDirectory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The size of the first entry a file search for the path finds, or 0; by the
// UTF-16 name, which reaches every file.
long long FileSizeByName(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    FindClose(find);
    return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

}  // namespace

const TFolderSnapshot& TMainDlg::FolderListing(const std::wstring& folder)
{
    if (!FListing || FListing->Folder() != folder || !FListingWatch || FListingWatch->Changed()) {
        // The watch first: a change made while the folder is listed fires it,
        // and the next call lists the folder again.
        FListing.reset();
        FListingWatch = std::make_unique<TFolderWatch>(folder);
        FListing = std::make_unique<TFolderSnapshot>(folder);
    }
    return *FListing;
}

void TMainDlg::UpdateStatusBar()
{
    if (!StatusBar || !FileView) return;
    // A listing of a folder no longer shown is of no more use.
    if (FListing && FListing->Folder() != ListFolder()) {
        FListing.reset();
        FListingWatch.reset();
    }
    const int selected = FileView->SelCount();
    if (selected == 0) {
        StatusBar->SetPanelText(1, SizeToStr(static_cast<long long>(FileView->TotalFileSize64())));
        StatusBar->SetPanelText(0, std::to_string(FileView->Items().Count()) + " 個のオブジェクト");
        return;
    }
    if (selected == 1) {
        // A count of one with no item found (the list changing under it) shows no size.
        TListItem* item = FileView->Selected();
        const std::wstring path = item ? ItemPath(item, ListFolder()) : std::wstring();
        StatusBar->SetPanelText(1, !item || IsExistingDirectory(path) ? std::string()
                                                                       : SizeToStr(FileSizeByName(path)));
    } else {
        StatusBar->SetPanelText(1, GetSelectedSizeText());
    }
    StatusBar->SetPanelText(0, std::to_string(selected) + " 個のオブジェクトを選択");
}

std::string TMainDlg::GetSelectedSizeText()
{
    // A 64-bit sum: selections of 2 GiB and more show their true size.
    long long sum = 0;
    // The sizes as the list read them, while they still hold: nothing in
    // the folder changed since.
    if (FileView->FactsCurrent()) {
        for (TListItem* item = FileView->Selected(); item; item = FileView->GetNextSelected(item))
            if (!(FileView->FileAttributes(item) & FILE_ATTRIBUTE_DIRECTORY))
                sum += static_cast<long long>(FileView->FileSize(item));
        return SizeToStr(sum);
    }
    const std::wstring folder = ListFolder();
    // Many items: one listing of the folder instead of two calls per item.
    const TFolderSnapshot* entries =
        FileView->SelCount() > kSelectionAskedOneByOne ? &FolderListing(folder) : nullptr;
    std::wstring path;
    for (TListItem* item = FileView->Selected(); item; item = FileView->GetNextSelected(item)) {
        const TFolderSnapshot::TEntry* entry = nullptr;
        if (entries) entry = ListedEntry(*entries, item, path);
        else path = ItemPath(item, folder);
        if (entry) {
            if (!(entry->Attributes & FILE_ATTRIBUTE_DIRECTORY)) sum += static_cast<long long>(entry->Size);
        } else if (!IsExistingDirectory(path)) {
            sum += FileSizeByName(path);
        }
    }
    return SizeToStr(sum);
}

void TMainDlg::BuildHistoryMenu(const std::string& path)
{
    AddHistory(*FolderHistory, path);
    ClearHistoryMenu();
    for (int i = 0; i < FolderHistory->Count(); ++i) {
        auto* item = new TMenuItem(this);
        item->SetCaption((*FolderHistory)[i]);
        item->OnClick = [this](TMenuItem* sender) { HistoryMenuItemClick(sender); };
        HisFolderPMenu->Items->Add(item);
    }
}

void TMainDlg::ClearHistoryMenu()
{
    while (HisFolderPMenu->Items->Count() > 0) delete HisFolderPMenu->Items->Items(0);
}

void TMainDlg::HistoryMenuItemClick(TMenuItem* item)
{
    const std::string path = item->Caption();  // the item goes with the menu's rebuild
    FolderView->SelectPath(path);
    BuildHistoryMenu(path);
}

void TMainDlg::HisFolderTButtonClick()
{
    if (HisFolderPMenu->Items->Count() == 0) return;
    FolderView->SelectPath(HisFolderPMenu->Items->Items(0)->Caption());
}
