#include "app/Main.h"

#include "app/VariDec.h"
#include "vcl/Application.h"

TMainDlg::TMainDlg(TComponent* owner) : TForm(owner)
{
    BeginLoading();
    SetCaption("Hrefmend32");
    Font().Name = "ＭＳ Ｐゴシック";
    Font().Size = 9;
    DialogKeys = false;
    Position = TPosition::poScreenCenter;
    SetBounds(0, 0, 638, 412);
    EndLoading();
}

TMainDlg::~TMainDlg() = default;

void TMainDlg::FormCreate()
{
    LinkKeywords = new TStringList;
    FolderHistory = new TStringList;
    for (const char* keyword : {"HREF", "IMG SRC", "BACKGROUND"}) LinkKeywords->Add(keyword);
}

LRESULT TMainDlg::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        Application->Terminate();
        DestroyWnd();
        return 0;
    }
    return TForm::WndProc(message, wParam, lParam);
}
