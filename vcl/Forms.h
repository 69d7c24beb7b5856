// Forms: top-level windows that hold controls.
#pragma once

#include "vcl/Controls.h"

#include <functional>

enum class TFormBorderStyle { bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter };
enum class TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };
constexpr int mrNone = 0;
constexpr int mrOk = IDOK;
constexpr int mrCancel = IDCANCEL;

class TButton;
class TMainMenu;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);

    void SetClientSize(int width, int height);
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }

    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    bool SystemMenu = true;  // the title bar's buttons
    TPosition Position = TPosition::poDesigned;
    // Tab, Enter and Esc move between controls and press the default and
    // cancel buttons, as in a dialog box.
    bool DialogKeys = true;

    TMainMenu* Menu = nullptr;  // the menu bar, shown when the window is created
    // Asked before the form closes; set the flag false to keep it open. An
    // exception keeps it open too (and reaches the error report).
    std::function<void(bool& canClose)> OnCloseQuery;

    void Show();
    // Closes after OnCloseQuery agrees: a modal form ends with mrCancel, the
    // application's main form ends the application, any other form hides.
    void Close();
    // Shows the form modally (the other windows wait) until ModalResult is set.
    int ShowModal();
    int ModalResult = mrNone;

    void SetWindowState(TWindowState state);
    TWindowState WindowState() const;

    // A key that is a menu item's short cut: clicks the item.
    bool IsShortCut(const MSG& message);
    // Tab and Shift+Tab: moves the focus to the next or previous control
    // that is a tab stop (what a form without DialogKeys still does).
    bool IsTabKey(const MSG& message);

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TButton* FindButton(bool cancel);
    bool FModal = false;
    TWindowState FWindowState = TWindowState::wsNormal;
    int FClientWidth = 0;
    int FClientHeight = 0;
};
