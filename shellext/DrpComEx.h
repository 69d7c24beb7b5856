// Unit DRPCOMEX: the shell's own context menu (TContextMenuEx) and an OLE
// drag of shell items (TDropSourceEx), for a folder tree or a file list that a
// host links them to. The items travel as one folder, one block of one-item
// identifier lists one after another, and their count (1 to 1024).
//
// This unit depends on OLE and shell32 only, never on the browsing
// components: it keeps its own copies of the few item-list operations it needs.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include "vcl/Component.h"
#include "vcl/StringList.h"

// Shows the shell's context menu for items of one folder, with a Send To
// submenu filled from the user's Send To folder, and carries out the command
// chosen. A command the shell refuses is reported in a message box.
class TContextMenuEx : public TComponent {
public:
    explicit TContextMenuEx(TComponent* owner);
    ~TContextMenuEx() override;

    // Kept with the host's settings; nothing here reads it.
    TStringList& CMFileName() { return FCMFileName; }
    void SetCMFileName(const TStringList* names);

    // Modal: returns when the menu is closed and its command has run.
    // `point` is in screen coordinates; `pidls` holds at least `count`
    // one-item lists relative to `folder`.
    virtual void ShowContextMenu(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidls, int count,
                                 POINT point);

private:
    TStringList FCMFileName;
};

// Starts an OLE drag of items of one folder; the shell supplies the data.
class TDropSourceEx : public TComponent {
public:
    explicit TDropSourceEx(TComponent* owner);
    ~TDropSourceEx() override;

    TStringList& DSFileName() { return FDSFileName; }
    void SetDSFileName(const TStringList* names);

    // Modal: returns when the drag has ended (dropped or cancelled).
    virtual void StartShellDrag(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidls, int count);

private:
    TStringList FDSFileName;
};
