// TComboView: an owner-drawn drop-down list of shell folders, of the kind that
// sits above a folder tree. It always lists the desktop, the desktop's folders
// and the folders of My Computer (the fixed entries), and under them the chain
// of folders that leads to the linked tree's current folder (the chain
// entries, replaced at every change of folder). Each entry shows the folder's
// small icon and name, indented 10 pixels a level in the dropped-down list.
// Picking an entry moves the linked tree; the tree tells the combo box of
// every new folder through ShowFolderChain. Shell failures stay silent.
#pragma once

#include <memory>
#include <vector>

#include "shell/Pidl.h"
#include "vcl/Canvas.h"
#include "vcl/ComboBox.h"

class TFolderView;

// One entry: a folder's full list (owned; the desktop's is the empty list),
// its depth below the desktop, and the position it was inserted at.
class TComboData {
public:
    TComboData(TPidl pidl, int level, int index) : Pidl(std::move(pidl)), Level(level), Index(index) {}

    TPidl Pidl;
    int Level;
    int Index;
};

class TComboView : public TCustomComboBox {
public:
    explicit TComboView(TComponent* owner);
    ~TComboView() override;

    // The tree that the combo box follows and moves; nullptr unlinks it.
    TFolderView* FolderView() const { return FFolderView; }
    void SetFolderView(TFolderView* view);

    // Shows the chain of a folder's full list below the fixed entries and
    // selects the folder's entry; the combo box keeps copies. nullptr changes
    // nothing.
    void ShowFolderChain(LPCITEMIDLIST pidl);
    // The fixed entries anew: the desktop (level 0), its folders (level 1),
    // then My Computer's folders (level 2) directly after My Computer.
    void BuildBaseEntries();
    // Frees every entry and empties the box.
    void ClearEntries();
    // An entry for a copy of `pidl` at `position`; it joins the fixed entries
    // while BuildBaseEntries runs, the chain otherwise. False when the copy
    // or the insertion failed (nothing was added).
    bool InsertEntry(int position, int level, LPCITEMIDLIST pidl);
    // Makes sure that every leading part of a full list has an entry, each
    // new one placed in the shell's order among the entries of its level
    // under its parent's; returns the position of the whole list's entry.
    int InsertChain(LPCITEMIDLIST pidl);

    // After a folder was renamed: every entry of the folder's old full list
    // takes a copy of its new one (a fixed entry keeps its place and shows
    // the new name; the chain is shown anew by ShowFolderChain). nullptr
    // changes nothing.
    void RenameEntry(LPCITEMIDLIST oldPidl, LPCITEMIDLIST newPidl);

    // The entry at a position, or nullptr.
    TComboData* Entry(int position);
    std::size_t ChainEntryCount() const { return FChainEntries.size(); }

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Change() override;
    bool CNDrawItem(DRAWITEMSTRUCT& request) override;
    void DrawItem(int index, const RECT& rect, UINT state) override;

private:
    // Runs InsertChain for every folder item of `folder`, whose full list is `location`.
    void InsertFolderItems(IShellFolder* folder, LPCITEMIDLIST location, HWND owner);
    // The entry's name as its parent folder shows it.
    static std::string EntryName(const TComboData& entry);
    void DrawIcon(HICON icon, int x, int top);

    TCanvas FItemCanvas;
    bool FBaseBuilt = false;
    std::vector<std::unique_ptr<TComboData>> FBaseEntries;
    std::vector<std::unique_ptr<TComboData>> FChainEntries;
    TFolderView* FFolderView = nullptr;
};
