// The batch run over the selected items of one folder, and its progress window.
#pragma once

#include <string>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TStringList;

// The progress window: shown, never made modal, while a run lasts.
class TConvDispDlg : public TForm {
public:
    explicit TConvDispDlg(TComponent* owner);

    TPanel* Panel1;
    TLabel* Label1;
    TStaticText* FolderNameSText;
    TLabel* Label3;
    TStaticText* FileNameSText;
    TPanel* Panel2;
    TLabel* Label2;
    TStaticText* FileNumSText;
    TProgressBar* ProgressBar;
    TLabel* ProgDisp;
    TButton* CancelButton;
    TCheckBox* CancelChkBox;

    // Shows the item in hand: k of n selected items.
    void ShowProgress(const std::string& caption, int k, int n);
    // Set by the cancel button: the run stops before its next item.
    bool CancelRequested() const { return CancelChkBox->Checked(); }
    void RequestCancel() { CancelChkBox->SetChecked(true); }
    // The run is over: the window may close now.
    void RunEnded() { FRunEnded = true; }

private:
    void CancelButtonClick(TWinControl* sender);
    bool FRunEnded = false;
    int FShownPercent = -1;
};

// One item of the file list: its caption, its name in the file system (may be
// empty: the caption is the name then) and whether it is selected.
struct TConversionItem {
    std::string Caption;
    std::string FileName;
    bool Selected = false;
    // The name in UTF-16, which reaches files whose names the ANSI code page
    // cannot hold (empty: FileName or Caption is the name).
    std::wstring WideName = {};
    // Listed as a folder: passed over.
    bool IsFolder = false;
    // The item's own full path in UTF-16, as its folder names it (empty: the
    // path is the folder joined with its name).
    std::wstring Path = {};
};

enum class TConversionOutcome {
    NothingSelected,  // nothing happened at all
    Completed,        // every selected item was handled and "変換しました。" shown
    Cancelled,        // stopped by the user before an item; "中止しました。" shown
    Busy,             // another run is in progress: nothing happened
};

// Converts the selected files among `items` of `folder` with the progress
// window and the closing message. The items are copied: the list may change
// while the run yields. Raises the first file error, after closing the window;
// a selected item whose path cannot be built (no folder, no path of its own)
// raises the error of a file that cannot be opened.
TConversionOutcome RunConversion(const std::string& folder, const std::vector<TConversionItem>& items,
                                 const TStringList& keywords);

// Whether a run is in progress, and a request that it stop before its next item.
bool ConversionInProgress();
void CancelConversion();
