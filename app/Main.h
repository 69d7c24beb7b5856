// The main window.
#pragma once

#include "vcl/Forms.h"

class TMainDlg : public TForm {
public:
    explicit TMainDlg(TComponent* owner);
    ~TMainDlg() override;

    void FormCreate();

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
