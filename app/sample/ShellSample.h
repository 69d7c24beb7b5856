// A host of the browsing components with every feature on: a folder tree and
// a file list linked, files dropped on either accepted, double-clicked files
// opened, items renamed in place, the list in report view with no mask; a
// folder combo box above the tree, linked to it.
#pragma once

#include "shell/ShView.h"
#include "vcl/Forms.h"

class TPanel;
class TSplitter;
class TContextMenuEx;
class TDropSourceEx;

class TShellSampleForm : public TForm {
public:
    explicit TShellSampleForm(TComponent* owner);

    TPanel* FolderPane = nullptr;  // the combo box above the tree
    TComboView* ComboView = nullptr;
    TFolderView* FolderView = nullptr;
    TFileView* FileView = nullptr;
    TSplitter* Splitter = nullptr;
    TContextMenuEx* ContextMenu = nullptr;
    TDropSourceEx* DropSource = nullptr;

    // Moves the tree to the process's current directory.
    void ShowCurrentDirectory();
    // Gives the tree and the list the shell's context menu and drag source
    // (the program does; the form alone leaves both unlinked).
    void LinkShellCompanions();
};
