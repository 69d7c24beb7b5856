// The About box.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TAboutDlg : public TForm {
public:
    explicit TAboutDlg(TComponent* owner);

    TPanel* Panel;
    TLabel* ProgramIcon;  // the program's icon, 32 x 32
    TLabel* ProductName;
    TLabel* ApplicationName;
    TLabel* Version;
    TLabel* Copylight;
    TButton* OkButton;

    // Run at the end of the constructor: it writes to Version, which must have been created by
    // then.
    void FormCreate();
};
