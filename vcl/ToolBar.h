// A flat tool bar over the common controls' ToolbarWindow32: push, check
// (grouped) and drop-down buttons with pictures from an image list.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "vcl/Controls.h"

class TPopupMenu;
class TToolBar;

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator };

class TToolButton : public TComponent {
public:
    explicit TToolButton(TComponent* owner) : TComponent(owner) {}
    TToolButtonStyle Style = TToolButtonStyle::tbsButton;
    int ImageIndex = -1;
    bool Grouped = false;          // check buttons of one group: pressing one releases the others
    TPopupMenu* DropdownMenu = nullptr;
    std::string Hint;
    TNotifyEvent OnClick;

    void SetDown(bool down);
    bool Down() const;
    int Command() const { return FCommand; }

private:
    friend class TToolBar;
    TToolBar* FToolBar = nullptr;
    int FCommand = 0;
    bool FDown = false;
};

class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* owner) : TWinControl(owner) {}
    ~TToolBar() override;

    // Takes the pictures (the tool bar destroys the list).
    void SetImages(HIMAGELIST images);
    void SetButtonSize(int width, int height);
    int Indent = 0;
    void AddButton(TToolButton* button);
    const std::vector<TToolButton*>& Buttons() const { return FButtons; }
    // Shows the drop-down menu of a button below it.
    void ShowDropdown(TToolButton* button);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    bool CNCommandId(WORD code, WORD id) override;
    bool CNNotify(NMHDR* header, LRESULT& result) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TToolButton;
    void InsertButtonWindow(TToolButton* button);
    TToolButton* FindButton(int command) const;

    std::vector<TToolButton*> FButtons;
    HIMAGELIST FImages = nullptr;
    int FButtonWidth = 23, FButtonHeight = 22;
    int FNextCommand = 100;
};
