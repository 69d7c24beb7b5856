/*
 * Maps labels, buttons and check boxes onto the system's STATIC and BUTTON classes by choosing
 * class name and style bits at window creation. Clicks arrive through CNCommand, which handles
 * BN_CLICKED alone and returns false for other codes.
 */
#include "vcl/StdCtrls.h"

#include "vcl/Forms.h"

namespace {

DWORD StaticAlignment(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify: return SS_RIGHT;
    case TAlignment::taCenter: return SS_CENTER;
    case TAlignment::taLeftJustify: break;
    }
    return SS_LEFT;
}

}  // namespace

void TLabel::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = "STATIC";
    // SS_NOPREFIX shows "&" as it is instead of underlining the next letter.
    params.Style |= StaticAlignment(Alignment) | SS_NOPREFIX;
}

HBRUSH TLabel::CtlColor(HDC dc)
{
    if (Parent()) Color = Parent()->Color;  // a label shows its parent's background
    return TWinControl::CtlColor(dc);
}

void TStaticText::CreateParams(TCreateParams& params)
{
    TLabel::CreateParams(params);
    params.Style |= SS_SUNKEN;
}

void TButton::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = "BUTTON";
    params.Style |= WS_TABSTOP | (Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

bool TButton::CNCommand(WORD code)
{
    if (code != BN_CLICKED) return false;
    Press();
    return true;
}

void TButton::Press()
{
    // The form's result is set before Click(), so code run by the click finds it already there.
    // Nothing is set when the outermost parent is not a TForm.
    if (ModalResult != 0) {
        TWinControl* top = this;
        while (top->Parent()) top = top->Parent();
        if (auto* form = dynamic_cast<TForm*>(top)) form->ModalResult = ModalResult;
    }
    Click();
}

void TCheckBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = "BUTTON";
    params.Style |= WS_TABSTOP | BS_AUTOCHECKBOX;
}

void TCheckBox::SetChecked(bool checked)
{
    FChecked = checked;
    // BM_SETCHECK sends no BN_CLICKED, so setting the state from code does not run Click().
    if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::Checked() const
{
    return FChecked;
}

bool TCheckBox::CNCommand(WORD code)
{
    if (code != BN_CLICKED) return false;
    // BS_AUTOCHECKBOX has already flipped the mark, so the new state is read back.
    FChecked = SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    Click();
    return true;
}
