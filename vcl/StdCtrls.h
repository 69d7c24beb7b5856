// Labels, static texts, buttons and check boxes over the system's STATIC and BUTTON classes.
#pragma once

#include "vcl/Controls.h"

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// A label: text on its parent's background.
class TLabel : public TWinControl {
public:
    explicit TLabel(TComponent* owner) : TWinControl(owner) {}
    TAlignment Alignment = TAlignment::taLeftJustify;

protected:
    void CreateParams(TCreateParams& params) override;
    HBRUSH CtlColor(HDC dc) override;
};

// A static text with a sunken border.
class TStaticText : public TLabel {
public:
    explicit TStaticText(TComponent* owner) : TLabel(owner) {}

protected:
    void CreateParams(TCreateParams& params) override;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner) : TWinControl(owner) {}
    bool Default = false;  // pressed by Enter
    bool Cancel = false;   // pressed by Esc
    int ModalResult = 0;   // a click sets it on the form (a modal form then ends)
    // Does what a click does.
    void Press();

protected:
    void CreateParams(TCreateParams& params) override;
    bool CNCommand(WORD code) override;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner) : TWinControl(owner) {}
    void SetChecked(bool checked);
    bool Checked() const;

protected:
    void CreateParams(TCreateParams& params) override;
    bool CNCommand(WORD code) override;

private:
    bool FChecked = false;
};
