// Main and popup menus over the system's menus. Every item has a command id
// of its own; the form that shows the menu passes WM_COMMAND back to the item.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/Component.h"

class TMenuItem;
using TMenuEvent = std::function<void(TMenuItem* sender)>;

// A key with modifiers, as a menu item's short cut shows and answers it.
struct TShortCut {
    WORD Key = 0;  // virtual-key code; 0: none
    bool Ctrl = false;
    bool Shift = false;
    bool Alt = false;
    std::string Text() const;  // "Ctrl+A"
};

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    void SetCaption(const std::string& caption);  // "-" is a separator
    const std::string& Caption() const { return FCaption; }
    void SetChecked(bool checked);                 // a radio item unchecks the others of its group
    bool Checked() const { return FChecked; }
    void SetEnabled(bool enabled);
    bool Enabled() const { return FEnabled; }
    bool RadioItem = false;
    int GroupIndex = 0;
    TShortCut ShortCut;
    TMenuEvent OnClick;

    void Add(TMenuItem* item);       // appends a child (a submenu entry)
    void Remove(TMenuItem* item);    // takes a child out (it is not destroyed)
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    TMenuItem* Parent() const { return FParent; }

    UINT Command() const { return FCommand; }
    // The item (this or below) with the command id or short cut, or nullptr.
    TMenuItem* FindCommand(UINT command);
    TMenuItem* FindShortCut(const TShortCut& key);

    // Does what choosing the item does.
    void Click();

    // The system menu built from the children (created on first use). A menu
    // whose captions are literal texts (no accelerator letters) doubles every "&".
    HMENU Handle(bool popup);
    bool LiteralCaptions = false;

private:
    void Rebuild();
    std::string MenuText() const;
    void UpdateItem();

    std::string FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    UINT FCommand;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
    HMENU FHandle = nullptr;
};

// The menu bar of a form.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    TMenuItem* Items;  // the top-level entries are its children
    HMENU Handle() { return Items->Handle(false); }
};

// A menu shown at a point, e.g. on a right click or a tool button's arrow.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    TMenuItem* Items;
    std::function<void(TPopupMenu* sender)> OnPopup;
    // Raises OnPopup, shows the menu at screen point (x, y) owned by `owner`
    // and clicks the item chosen, if any.
    void Popup(HWND owner, int x, int y);
};
