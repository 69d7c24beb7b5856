// Forms: top-level windows that hold controls.
#pragma once

#include "vcl/Controls.h"

enum class TFormBorderStyle { bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter };

class TButton;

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

    void Show();
    void Close();

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TButton* FindButton(bool cancel);
    int FClientWidth = 0;
    int FClientHeight = 0;
};
