/*
 * Builds a fixed-size box whose controls are all created in the constructor. The icon and the
 * labels sit on a sunken panel, and the button lies below it on the form itself. FormCreate then
 * fills in the version text, which the constructor leaves empty.
 */
#include "app/About.h"

namespace {

// A static control that shows the program's icon.
class TProgramIcon : public TLabel {
public:
    explicit TProgramIcon(TComponent* owner) : TLabel(owner) {}

protected:
    void CreateParams(TCreateParams& params) override
    {
        TLabel::CreateParams(params);
        // The base class's type bits are cleared first: SS_ICON is a value within SS_TYPEMASK, not
        // a flag, so leftover bits would select another type.
        params.Style = (params.Style & ~(SS_TYPEMASK | SS_NOPREFIX)) | SS_ICON | SS_REALSIZEIMAGE;
    }
    void CreateWnd() override
    {
        TLabel::CreateWnd();
        // STM_SETICON needs an existing window, so this follows the base call. LoadIconA returns a
        // shared icon, which must not be destroyed.
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
        SendMessageA(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
};

TLabel* CentredLabel(TComponent* owner, TWinControl* parent, int top, int height, const std::string& caption)
{
    auto* label = new TLabel(owner);
    label->Alignment = TAlignment::taCenter;
    label->SetBounds(48, top, 278, height);
    label->SetCaption(caption);
    label->SetParent(parent);
    return label;
}

}  // namespace

TAboutDlg::TAboutDlg(TComponent* owner) : TForm(owner)
{
    BeginLoading();
    SetCaption("ﾊﾞｰｼﾞｮﾝ情報");
    BorderStyle = TFormBorderStyle::bsDialog;
    SystemMenu = true;  // a dialog border: the close button only
    Position = TPosition::poScreenCenter;
    Font().Name = "ＭＳ Ｐゴシック";
    Font().Size = 9;
    SetClientSize(361, 157);

    Panel = new TPanel(this);
    Panel->BevelOuter = TBevelCut::bvLowered;
    Panel->SetBounds(8, 8, 345, 106);
    Panel->SetParent(this);

    ProgramIcon = new TProgramIcon(this);
    ProgramIcon->SetBounds(14, 14, 32, 32);
    ProgramIcon->SetParent(Panel);

    ProductName = CentredLabel(this, Panel, 10, 16, "HTMLファイルのリンク変換ツール");
    ProductName->ParentFont = false;
    // Starts from the form's font, set above, so only the differences need to follow.
    ProductName->Font() = Font();
    ProductName->Font().Bold = true;

    ApplicationName = CentredLabel(this, Panel, 30, 26, "Hrefmend");
    ApplicationName->ParentFont = false;
    ApplicationName->Font() = Font();
    ApplicationName->Font().Bold = true;
    ApplicationName->Font().Size = 16;
    ApplicationName->Font().Color = clTeal;

    Version = CentredLabel(this, Panel, 60, 16, "");
    Copylight = CentredLabel(this, Panel, 80, 16, "Copyright (C) 2026 Hrefmend developers");

    OkButton = new TButton(this);
    // Centred across the form: (361 - 75) / 2 = 143.
    OkButton->SetBounds(143, 124, 75, 25);
    OkButton->SetCaption("OK");
    OkButton->Default = true;
    // With Default as well, Enter and Esc both press this button.
    OkButton->Cancel = true;
    OkButton->ModalResult = mrOk;
    OkButton->SetParent(this);
    EndLoading();
    FormCreate();
}

void TAboutDlg::FormCreate()
{
    Version->SetCaption("Version 1.00");
}
