// Unit DRPCOMEX: the shell's own context menu (TContextMenuEx) and an OLE
// drag of shell items (TDropSourceEx), for a folder tree or a file list that a
// host links them to. The items travel as one folder, one block of one-item
// identifier lists one after another, and their count (1 to 1024).
//
// This unit depends on OLE and shell32 only, never on the browsing
// components: it keeps its own copies of the few item-list operations it needs
// (ShellItems.h). OLE is set up for the program by a TOleSession (OleSession.h).
#pragma once

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <string>

#include "vcl/Component.h"
#include "vcl/StringList.h"

// The standard verbs InvokeVerb carries out without showing a menu.
enum TShellVerb { svCreateLink, svDelete, svProperties, svCopy, svPaste };

// Shows the shell's context menu for items of one folder, with a Send To
// submenu filled from the user's Send To folder, and carries out the command
// chosen. A command the shell refuses is reported in a message box.
class TContextMenuEx : public TComponent {
public:
    // Identifiers of the Send To entries this component adds: one per item of
    // the Send To folder, at most SendToMaxItems.
    static constexpr UINT SendToFirstId = 1525;
    static constexpr int SendToMaxItems = 100;
    // A Send To choice runs the shell's copy command on the items first.
    static constexpr UINT SendToCopyId = 26;
    // The shell fills identifiers 1 to LastShellId: all below the Send To
    // entries, so that no command of the shell is taken for one of them.
    static constexpr UINT LastShellId = SendToFirstId - 1;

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

    // Carries out `verb` on one item of `folder` through the item's own
    // context menu, without showing it. False when the item lacks what the
    // verb needs or the shell refuses (a refusal is reported in the box).
    bool InvokeVerb(HWND handle, IShellFolder* folder, LPCITEMIDLIST pidl, TShellVerb verb);

    // Replaces the contents of the Send To submenu of `menu` (the enabled item
    // with "(&N)" at byte 5) with one entry per item of the user's Send To
    // folder. False, changing nothing, when the menu has no such submenu.
    bool FillSendToMenu(HWND handle, IShellFolder* desktop, IMalloc* malloc, HMENU menu);

    // Position (from 1) of the first enabled item whose text holds `pattern`
    // first at byte `position` (from 1, in the ANSI code page), or -1.
    static int FindMenuItem(HMENU menu, const std::string& pattern, int position);

protected:
    // Sends the clipboard's items to the Send To item at `index` of a fresh
    // enumeration of the Send To folder, through its paste command.
    virtual void SendToTarget(HWND handle, IShellFolder* desktop, IMalloc* malloc, int index);

private:
    TStringList FCMFileName;
};

// The drag source of one drag: it goes on while a mouse button is held,
// drops when both are released, and is cancelled by Escape.
class TDropSourceObject final : public IDropSource {
public:
    TDropSourceObject();
    TDropSourceObject(const TDropSourceObject&) = delete;
    TDropSourceObject& operator=(const TDropSourceObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

    // Objects of this class alive in the process.
    static LONG Instances();

private:
    ~TDropSourceObject();
    LONG FRefCount = 0;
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
