#include "conversion/ConvDisp.h"

#include "conversion/FileConversion.h"
#include "conversion/FileError.h"
#include "conversion/FileStore.h"
#include "conversion/Messages.h"
#include "conversion/SystemCodePage.h"
#include "conversion/Util.h"
#include "vcl/Application.h"
#include "vcl/StringList.h"

namespace {

constexpr char kDialogFont[] = "ＭＳ Ｐゴシック";
constexpr char kFixedFont[] = "Courier New";

// The progress window of the run in progress; nullptr when none runs.
TConvDispDlg* ActiveRun = nullptr;

template <typename T>
T* Make(TConvDispDlg* form, TWinControl* parent, int left, int top, int width, int height,
        const std::string& caption = std::string())
{
    T* control = new T(form);
    control->SetBounds(left, top, width, height);
    control->SetCaption(caption);
    control->SetParent(parent);
    return control;
}

}  // namespace

TConvDispDlg::TConvDispDlg(TComponent* owner) : TForm(owner)
{
    BeginLoading();
    SetCaption("変換");
    BorderStyle = TFormBorderStyle::bsDialog;
    SystemMenu = false;
    Position = TPosition::poScreenCenter;
    Font().Name = kDialogFont;
    Font().Size = 9;
    SetClientSize(391, 153);

    Panel1 = Make<TPanel>(this, this, 6, 8, 379, 54);
    Panel1->BevelInner = TBevelCut::bvLowered;
    Label1 = Make<TLabel>(this, Panel1, 6, 11, 72, 14, "フォルダ名：");
    FolderNameSText = Make<TStaticText>(this, Panel1, 78, 8, 297, 18);
    Label3 = Make<TLabel>(this, Panel1, 6, 31, 72, 14, "ファイル名：");
    FileNameSText = Make<TStaticText>(this, Panel1, 78, 28, 297, 18);

    Panel2 = Make<TPanel>(this, this, 6, 68, 379, 30);
    Panel2->BevelInner = TBevelCut::bvLowered;
    Label2 = Make<TLabel>(this, Panel2, 6, 9, 124, 14, "変換済みファイル数：");
    FileNumSText = Make<TStaticText>(this, Panel2, 132, 6, 110, 18);
    FileNumSText->Alignment = TAlignment::taCenter;
    FileNumSText->ParentFont = false;
    FileNumSText->Font().Name = kFixedFont;

    ProgressBar = Make<TProgressBar>(this, this, 6, 106, 326, 16);
    ProgressBar->Min = 0;
    ProgressBar->Max = 100;
    ProgDisp = Make<TLabel>(this, this, 336, 106, 43, 16, "100%");
    ProgDisp->Alignment = TAlignment::taRightJustify;
    ProgDisp->ParentFont = false;
    ProgDisp->Font().Name = kFixedFont;

    CancelButton = Make<TButton>(this, this, 158, 127, 75, 22, "中止(&C)");
    CancelButton->Cancel = true;
    CancelButton->OnClick = [this](TWinControl* sender) { CancelButtonClick(sender); };
    CancelChkBox = Make<TCheckBox>(this, this, 8, 128, 100, 17, "中止フラグ");
    CancelChkBox->SetVisible(false);
    // Alt+F4 (or any close request) while the run goes on is a 中止: hiding
    // the window would leave the run going unseen with nothing to stop it.
    OnCloseQuery = [this](bool& canClose) {
        if (FRunEnded) return;
        canClose = false;
        if (CancelButton->Enabled()) CancelButtonClick(CancelButton);
    };
    EndLoading();
}

void TConvDispDlg::CancelButtonClick(TWinControl*)
{
    RequestCancel();
    CancelButton->SetEnabled(false);  // once is enough: the run stops before its next item
}

void TConvDispDlg::ShowProgress(const std::string& caption, int k, int n)
{
    const int percent = n > 0 ? static_cast<int>(static_cast<long long>(k) * 100 / n) : 100;
    FileNameSText->SetCaption(caption);
    FileNumSText->SetCaption(std::to_string(k) + "/" + std::to_string(n));
    // Every control shown costs a repaint, dear under Wine: the percentage
    // changes at most a hundred times a run, the name and counter every file.
    if (percent != FShownPercent) {
        FShownPercent = percent;
        ProgDisp->SetCaption(std::to_string(percent) + "%");
        ProgressBar->SetPosition(percent);
    }
    if (HandleAllocated()) UpdateWindow(Handle());
}

namespace {

// Marks the run in progress for as long as it lasts, however it ends.
class RunScope {
public:
    explicit RunScope(TConvDispDlg* dialog) { ActiveRun = dialog; }
    ~RunScope() { ActiveRun = nullptr; }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
};

// What every file of a run shares: the keys, the code page's lead bytes and
// one read buffer (a page's bytes are not allocated anew for each file).
struct TRunConversion : ConversionObserver {
    explicit TRunConversion(const TStringList& keywords)
        : Keys(MakeLinkKeys(keywords.Items())), Lead(SystemLeadBytes())
    {
        Context.Observer = this;
        Context.Buffer = &Buffer;
    }
    // The windows keep answering while a long page is read.
    void KeepAlive() override { Application->ProcessMessagesIfDue(); }

    std::vector<std::string> Keys;
    LeadBytes Lead;
    TFileStoreBytes Buffer;
    TConversionContext Context;
};

void ConvertRunFile(const TFilePath& path, const TRunConversion& run)
{
    ConvertFileInPlace(path, run.Keys, run.Lead, run.Context);
}

}  // namespace

bool ConversionInProgress()
{
    return ActiveRun != nullptr;
}

void CancelConversion()
{
    if (ActiveRun) ActiveRun->RequestCancel();
}

TConversionOutcome RunConversion(const std::string& folder, const std::vector<TConversionItem>& itemsGiven,
                                 const TStringList& keywords)
{
    const std::vector<TConversionItem> items = itemsGiven;
    int n = 0;
    for (const TConversionItem& item : items) n += item.Selected ? 1 : 0;
    if (n == 0) return TConversionOutcome::NothingSelected;
    if (ConversionInProgress()) return TConversionOutcome::Busy;

    TConvDispDlg dialog(nullptr);
    RunScope scope(&dialog);
    dialog.FolderNameSText->SetCaption(folder);
    dialog.Show();

    TRunConversion run(keywords);
    const std::wstring wideFolder = AnsiToWide(folder);
    bool cancelled = false;
    int k = 0;
    for (const TConversionItem& item : items) {
        if (!item.Selected) continue;
        if (dialog.CancelRequested()) {
            cancelled = true;
            break;
        }
        ++k;
        // Reached by its UTF-16 name, shown by its ANSI one. A selected file
        // that is not there (deleted since the list was read) is not passed
        // over as a folder: converting it reports that it can't be opened.
        const std::string name = item.FileName.empty() ? item.Caption : item.FileName;
        const TFilePath path =
            !item.Path.empty()
                ? TFilePath::FromWide(item.Path)
                : TFilePath(JoinFolderFile(wideFolder, item.WideName.empty() ? AnsiToWide(name) : item.WideName),
                            JoinFolderFile(folder, name));
        if (!item.IsFolder && path.Wide().empty())
            throw EFileError(EFileError::TKind::OpenRead, name, ERROR_PATH_NOT_FOUND);
        if (!item.IsFolder && !IsExistingFolder(path.Wide())) {
            dialog.ShowProgress(item.Caption, k, n);
            ConvertRunFile(path, run);
        }
        Application->ProcessMessages();
    }
    Application->MessageBox(cancelled ? kCancelledText : kConvertedText, MB_OK);
    dialog.RunEnded();
    dialog.Close();
    return cancelled ? TConversionOutcome::Cancelled : TConversionOutcome::Completed;
}
