/*
 * Builds the sample window and links its three views in a chain: the combo box to the tree, the
 * tree to the file list. The constructor makes and lays out the controls. The two other methods
 * use those controls, so they can run once it has finished.
 */
#include "app/sample/ShellSample.h"

#include <string>

#include "shellext/DrpComEx.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Splitter.h"

TShellSampleForm::TShellSampleForm(TComponent* owner) : TForm(owner)
{
    // Layout and properties are set between BeginLoading and EndLoading, which must stay paired.
    BeginLoading();
    SetCaption("ShellSample");
    SetBounds(120, 100, 720, 460);

    FolderPane = new TPanel(this);
    FolderPane->BevelOuter = TBevelCut::bvNone;
    FolderPane->SetParent(this);
    FolderPane->SetBounds(0, 0, 220, 400);
    FolderPane->SetAlign(TAlign::alLeft);

    FolderView = new TFolderView(this);
    FileView = new TFileView(this);
    ComboView = new TComboView(this);
    ComboView->SetParent(FolderPane);
    ComboView->SetBounds(0, 0, 220, ComboView->ItemHeight() + 6);
    ComboView->SetAlign(TAlign::alTop);
    FolderView->SetParent(FolderPane);
    FolderView->SetAlign(TAlign::alClient);
    FolderView->SetHideSelection(false);
    FolderView->SetDropFiles(true);

    Splitter = new TSplitter(this);
    // Starts at 220, where the folder pane ends, and is 4 wide.
    Splitter->SetBounds(220, 0, 4, 400);
    Splitter->SetAlign(TAlign::alLeft);
    Splitter->SetParent(this);

    FileView->SetParent(this);
    FileView->SetAlign(TAlign::alClient);
    FileView->FileExecute = true;
    FileView->SetReadOnly(false);
    FileView->SetHideSelection(false);
    FileView->SetViewStyle(TViewStyle::vsReport);
    FileView->SetDropFiles(true);
    // The links come last, when the views at both ends exist.
    FolderView->SetFileView(FileView);
    ComboView->SetFolderView(FolderView);
    EndLoading();
}

void TShellSampleForm::ShowCurrentDirectory()
{
    // With no buffer the call returns the size needed, including the final null; the second call
    // returns the length without it. For "C:\Temp" that is 8, then 7.
    const DWORD size = GetCurrentDirectoryA(0, nullptr);
    std::string path(size, '\0');
    const DWORD length = GetCurrentDirectoryA(size, path.data());
    // A length not below the size means failure or a directory that has grown longer since; the
    // path is then emptied and the tree stays where it is.
    path.resize(length < size ? length : 0);
    if (!path.empty()) FolderView->SelectPath(path);
}

void TShellSampleForm::LinkShellCompanions()
{
    // Created on the first call only, so a repeated call links the same two objects again. Tree
    // and list share them.
    if (!ContextMenu) ContextMenu = new TContextMenuEx(this);
    if (!DropSource) DropSource = new TDropSourceEx(this);
    FolderView->SetContextMenu(ContextMenu);
    FolderView->SetDropSource(DropSource);
    FileView->SetContextMenu(ContextMenu);
    FileView->SetDropSource(DropSource);
}
