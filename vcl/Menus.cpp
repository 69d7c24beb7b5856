/*
 * Keeps a tree of menu items and mirrors it into system menus, which are made only when a handle
 * is first asked for. A change to an item's text, state or children empties the system menu
 * concerned and fills it again from the tree. A command id or a key is looked up depth first to
 * find its item. Items link to each other by plain pointers, so a destroyed item detaches itself
 * from its parent and children.
 */
#include "vcl/Menus.h"

#include <algorithm>

namespace {

// Command ids of menu items: one counter for the process, above the dialog ids.
UINT NextCommand()
{
    static UINT next = 1000;
    return next++;
}

std::string KeyName(WORD key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
    return std::string();
}

}  // namespace

std::string TShortCut::Text() const
{
    if (!Key) return std::string();
    std::string text;
    if (Ctrl) text += "Ctrl+";
    if (Shift) text += "Shift+";
    if (Alt) text += "Alt+";
    return text + KeyName(Key);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FCommand(NextCommand()) {}

TMenuItem::~TMenuItem()
{
    // Remove() rebuilds the parent's menu without this item, so the submenu handle is no longer
    // attached there when DestroyMenu frees it below. The children forget this parent, or their
    // destructors would call into a dead object.
    if (FParent) FParent->Remove(this);
    for (TMenuItem* child : FItems) child->FParent = nullptr;
    if (FHandle) DestroyMenu(FHandle);
}

void TMenuItem::SetCaption(const std::string& caption)
{
    FCaption = caption;
    UpdateItem();
}

void TMenuItem::SetChecked(bool checked)
{
    FChecked = checked;
    if (checked && RadioItem && FParent) {
        for (TMenuItem* sibling : FParent->FItems) {
            if (sibling != this && sibling->RadioItem && sibling->GroupIndex == GroupIndex && sibling->FChecked) {
                sibling->FChecked = false;
                sibling->UpdateItem();
            }
        }
    }
    UpdateItem();
}

void TMenuItem::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    UpdateItem();
}

void TMenuItem::Add(TMenuItem* item)
{
    item->FParent = this;
    FItems.push_back(item);
    Rebuild();
}

void TMenuItem::Remove(TMenuItem* item)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
    item->FParent = nullptr;
    Rebuild();
}

TMenuItem* TMenuItem::FindCommand(UINT command)
{
    if (FCommand == command) return this;
    for (TMenuItem* child : FItems)
        if (TMenuItem* found = child->FindCommand(command)) return found;
    return nullptr;
}

TMenuItem* TMenuItem::FindShortCut(const TShortCut& key)
{
    // Key 0 means no short cut and never matches. A disabled item is passed over, but its children
    // are still searched.
    if (ShortCut.Key && ShortCut.Key == key.Key && ShortCut.Ctrl == key.Ctrl && ShortCut.Shift == key.Shift &&
        ShortCut.Alt == key.Alt && FEnabled)
        return this;
    for (TMenuItem* child : FItems)
        if (TMenuItem* found = child->FindShortCut(key)) return found;
    return nullptr;
}

void TMenuItem::Click()
{
    if (FEnabled && OnClick) OnClick(this);
}

std::string TMenuItem::MenuText() const
{
    std::string text;
    // Only the direct parent's flag counts, so a submenu needs its own. With it, "A&B" becomes
    // "A&&B", which the system draws as "A&B".
    const bool literal = FParent && FParent->LiteralCaptions;
    for (char c : FCaption) {
        text += c;
        if (literal && c == '&') text += '&';
    }
    if (ShortCut.Key) text += "\t" + ShortCut.Text();
    return text;
}

HMENU TMenuItem::Handle(bool popup)
{
    if (!FHandle) {
        FHandle = popup ? CreatePopupMenu() : CreateMenu();
        Rebuild();
    }
    return FHandle;
}

void TMenuItem::Rebuild()
{
    // RemoveMenu, unlike DeleteMenu, leaves submenus alive: each child keeps its handle in FHandle
    // and it is attached again below.
    if (!FHandle) return;
    while (GetMenuItemCount(FHandle) > 0) RemoveMenu(FHandle, 0, MF_BYPOSITION);
    for (TMenuItem* child : FItems) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        // Must outlive the InsertMenuItemA call, since dwTypeData points into it.
        std::string text = child->MenuText();
        if (child->FCaption == "-") {
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_SEPARATOR;
        } else {
            info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE | (child->FItems.empty() ? 0 : MIIM_SUBMENU);
            info.fType = child->RadioItem ? MFT_RADIOCHECK : MFT_STRING;
            info.fState = (child->FChecked ? MFS_CHECKED : 0) | (child->FEnabled ? 0 : MFS_DISABLED);
            info.wID = child->FCommand;
            info.dwTypeData = text.data();
            if (!child->FItems.empty()) info.hSubMenu = child->Handle(true);
        }
        InsertMenuItemA(FHandle, GetMenuItemCount(FHandle), TRUE, &info);
    }
}

void TMenuItem::UpdateItem()
{
    if (FParent) FParent->Rebuild();
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), Items(new TMenuItem(this)) {}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), Items(new TMenuItem(this)) {}

void TPopupMenu::Popup(HWND owner, int x, int y)
{
    if (OnPopup) OnPopup(this);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, so the
    // item is clicked from here.
    const UINT command = TrackPopupMenu(Items->Handle(true), TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
    if (command)
        if (TMenuItem* item = Items->FindCommand(command)) item->Click();
}
