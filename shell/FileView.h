// TFileView: a list of one shell folder's items, filtered by extension, in
// four columns (name, size, type, date) with the system's icons. The folder
// comes from a linked TFolderView (or SetFolderPidl); when a folder cannot be
// read, the list sends a linked tree back to its previous folder. Shell
// failures stay silent.
//
// What the main window uses: Items() (captions, Selected), SelCount,
// Selected, GetNextSelected, ViewStyle, Column(i).Width, Mask (".html",
// ".htm", ".shtml"), RefreshList, TotalFileSize, Color and Font (call
// ColorChanged / FontChanged after setting them), OnChange, OnClick,
// OnKeyDown, and FileName(item): an item's file-system name, which the
// caption may lack the extension of.
#pragma once

#include <functional>
#include <memory>

#include "shell/FileItem.h"
#include "shell/MenuRelease.h"
#include "shell/Pidl.h"
#include "vcl/ListView.h"
#include "vcl/StringList.h"

class TFolderView;
class TFolderWatch;
struct TWatchedRead;
class TContextMenuEx;
class TDropSourceEx;

class TFileView : public TCustomListView {
public:
    explicit TFileView(TComponent* owner);
    ~TFileView() override;

    // A double click on a file (or on anything, when no tree is linked) opens it.
    bool FileExecute = true;
    // Extensions, leading dot included (".html"), that files need to be listed;
    // empty: every item. Folders are always listed.
    TStringList& Mask() { return FMask; }
    // Copies the strings of `mask`; nullptr is ignored.
    void SetMask(const TStringList* mask);
    // The shell context menu shown for the selected items on a right-button
    // release (and on the menu key), never on the column header; nullptr
    // unlinks it. After a command the list shows what it changed.
    TContextMenuEx* ContextMenu() const { return FContextMenu; }
    void SetContextMenu(TContextMenuEx* menu);
    // The drag source started for items dragged with the left button;
    // nullptr unlinks it.
    TDropSourceEx* DropSource() const { return FDropSource; }
    void SetDropSource(TDropSourceEx* source);
    // Accept files dropped from other programs: the linked tree moves to the
    // folder of the first one.
    bool DropFiles() const { return FDropFiles; }
    void SetDropFiles(bool accept);
    // The sum, modulo 2^32, of the listed items' sizes.
    DWORD TotalFileSize() const { return FTotalFileSize; }
    // The same sum in 64 bits: true past 4 GiB.
    ULONGLONG TotalFileSize64() const { return FTotalFileSize64; }
    // Every caption, type name and icon asked of the shell item by item, as
    // the shell would show each alone: many times slower. What the usual fill,
    // which asks once per kind of item where the kind decides, must look like.
    bool PerItemFill = false;
    // The tree linked to this list (set by the tree's SetFileView).
    TFolderView* FolderView() const { return FFolderView; }

    // Shows the folder of a full list (relative to the desktop); the list keeps
    // a copy. nullptr is ignored. While loading, the folder is only stored.
    void SetFolderPidl(LPCITEMIDLIST pidl);
    // Reads the shown folder again: items filtered by Mask, sorted by name.
    // Messages have their turn meanwhile; one that shows another folder or
    // reads this one again ends this reading, and its own holds the list.
    void RefreshList();
    // The item's file-system name (the last part of its parsing name, with its
    // extension), or empty when the shell gives none.
    std::string FileName(TListItem* item);
    // What the list read of an item while filling: its size in bytes (0
    // without find data), its file-system name in UTF-16 (empty when the
    // shell gave none), whether it is a folder.
    ULONGLONG FileSize(TListItem* item) const;
    std::wstring WideFileName(TListItem* item) const;
    bool IsFolder(TListItem* item) const;
    // Whether what the list read of its items (names, kinds, sizes) is still
    // what the file system holds: the items came from the folder's directory,
    // and nothing in the folder has changed since the read began. One call
    // to the system each time.
    bool FactsCurrent() const;
    // The item's file-system attributes as the folder's directory gave them
    // (0 for an item the shell's enumeration handed out).
    DWORD FileAttributes(TListItem* item) const;
    // The item's full parsing name in UTF-16: the path of the file itself,
    // wherever the shown folder gathered it from (the desktop also shows the
    // public desktop's items; those are asked of the shell), and whatever the
    // ANSI code page lacks. Empty when the shell gives none.
    std::wstring ParsingPath(TListItem* item) const;
    // The shown folder's parsing name in UTF-16 (a file-system path, or a
    // "::{...}" name), or empty.
    std::wstring FolderParsingPath() const;
    // The shown folder's full list (owned by the list), or nullptr.
    LPCITEMIDLIST FolderPidl() const { return FFolderPidl.get(); }
    // The item's list relative to the shown folder (its Data, owned by the
    // item), or nullptr when the shell has none for it. A list read from a
    // file-system folder's directory makes each item's list the first time it
    // is needed (a hundred thousand cost seconds): until then Data is nullptr.
    LPCITEMIDLIST ItemPidl(TListItem* item);

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Delete(TListItem* item) override;
    TListItem* CreateListItem() override;
    void Insert(TListItem* item) override;
    void ColClick(int column) override;
    void DblClick() override;
    // Renames the item through the shell (a renamed folder's node in the
    // linked tree follows); the caption shows the name the item has afterwards.
    void Edit(TListItem* item, const std::string& text) override;
    // A right-button release hands the selected items to a linked context menu.
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool CNNotify(NMHDR* header, LRESULT& result) override;

private:
    friend class TFolderView;
    // RefreshList, with the directory read SetFolderPidl began, if any, before
    // it bound the folder (under Wine the shell's bind of a big folder looks
    // through all its names): taken when the folder is read from its
    // directory, else dropped.
    void Fill(std::unique_ptr<TWatchedRead> early);
    void BeginRefresh();
    void EndRefresh();
    // Name order through the shown folder, times SortDirections[0].
    void SortByName();
    // The same at the end of a fill from a directory: the order the fill's
    // runs hold, unless the items changed otherwise since `itemChanges`.
    class TNameRuns;
    void SortByName(TNameRuns& runs, unsigned itemChanges);
    // The shell's check of the order the facts gave (see SortByName).
    void CheckNameOrder();
    // Whether the shell's name order agrees with the facts' on a sample of
    // neighbouring pairs of the list.
    bool ShellAgreesOnSample();
    void AddItem(TPidl item, IShellIcon* icons, const struct TLocaleSeparators& separators,
                 const class TFolderListing& listing, class TItemKinds& kinds);
    // Whether the shown folder is the shell's plain file-system folder,
    // whose items are its directory's entries (unless a desktop.ini renames
    // them), listed as the shell would list them.
    bool IsPlainFileSystemFolder() const;
    // The fill from the directory: its entries as the reading thread hands
    // them over, the queue's messages in between (`goOn`).
    // ForTheShell: the folder holds a desktop.ini, and no item was added.
    enum class TFillEnd { Whole, Overtaken, Unreadable, ForTheShell };
    TFillEnd FillFromDirectory(TWatchedRead& read, const std::function<bool()>& goOn, IShellIcon* icons,
                               const struct TLocaleSeparators& separators);
    struct TEntryContext;
    void AddEntry(const struct TDirectoryEntry& entry, TEntryContext& context);
    bool ShellListsEntry(const struct TDirectoryEntry& entry, TEntryContext& context);
    // The tree's previous folder when there is one (once), else no items.
    void FolderUnreadable();
    // The list after a folder that cannot be read: no items.
    void ShowNoItems();
    // The selected items' one-item lists in one block, the last selected
    // first, and their count; no block when nothing is selected, when more
    // than a hand-over takes are, or when memory runs out.
    TPidl SelectedItemsBlock(int& count);
    // Hands the selected items to the linked menu, then shows what its
    // command changed in the folder.
    bool ShowContextMenuAt(POINT screenPoint);
    // Reads the shown folder again, keeping the selection of the items that
    // are still there.
    void RereadFolder();
    // After a rename: the item's file-system name, folder flag and size read anew.
    void RereadFacts(TListItem* item);
    // Drops an item whose file or folder went away behind the list's back.
    bool DropIfGone(TListItem* item);
    // The menu key or Shift+F10: where the first selected item is, on the screen.
    POINT SelectedItemPoint();

    // The item AddItem is adding: its list and facts go to the item object
    // as soon as the control holds it, before any host code runs.
    struct TPendingItem {
        TPidl Pidl;
        TFileFacts Facts;
    };
    TPendingItem* FPendingItem = nullptr;
    // Adds the item whose list and facts `pending` holds (its list may be
    // nullptr, made later): the item takes both before the host hears of it.
    void AddPending(TPendingItem& pending, TListItems::TNewItem added);

    TComPtr<IShellFolder> FShellFolder;
    TPidl FFolderPidl;
    TViewStyle FSavedViewStyle = TViewStyle::vsIcon;
    TFolderView* FFolderView = nullptr;
    TContextMenuEx* FContextMenu = nullptr;
    TDropSourceEx* FDropSource = nullptr;
    // One right-button release while it is handled.
    TMenuRelease<> FRelease;
    TStringList FMask;
    bool FDropFiles = false;
    DWORD FTotalFileSize = 0;
    ULONGLONG FTotalFileSize64 = 0;
    // The shown folder's path when it is a file-system folder whose items are
    // all its own entries (not the desktop); empty otherwise.
    std::wstring FItemsFolder;
    // The items were read from the folder's directory: their lists are made
    // when needed, and their name order is their facts'.
    bool FDirectItems = false;
    // Watches the folder read from its directory, from before the read.
    std::unique_ptr<TFolderWatch> FFolderWatch;
    // Counts SetFolderPidl calls: tells whether going back to the tree's
    // previous folder reached this list.
    unsigned FFolderChanges = 0;
    bool FGoingBack = false;
    // Counts what else than a fill's own additions changed the items, their
    // names or their order (deletions, renames, sorts).
    unsigned FItemChanges = 0;
    // Counts fills begun: a fill that finds a newer one begun ends.
    unsigned FFills = 0;
    // Fills running, the outermost first (one runs inside another's messages).
    int FRefreshDepth = 0;
    // False once the list is gone, for fills further up the stack.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Name order through the shown folder, times SortDirections[0].
int CompareByName(TListItem* a, TListItem* b, LPARAM folder);
// Column `column` (1 to 3) of two items, times SortDirections[column]: sizes
// by byte count, dates by time stamp, types by their texts (lstrcmpA).
int CompareBySubItem(TListItem* a, TListItem* b, LPARAM column);
