/*
 * Puts the system's progress bar behind a control, sending the stored range and position to each
 * newly made window.
 */
#include "vcl/ComCtrls.h"

#include <commctrl.h>

void TProgressBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.ClassName = PROGRESS_CLASSA;
}

void TProgressBar::CreateWnd()
{
    TWinControl::CreateWnd();
    SendMessageA(Handle(), PBM_SETRANGE32, Min, Max);
    SendMessageA(Handle(), PBM_SETPOS, FPosition, 0);
}

void TProgressBar::SetPosition(int position)
{
    FPosition = position;
    // Without a window the value waits for CreateWnd.
    if (HandleAllocated()) SendMessageA(Handle(), PBM_SETPOS, position, 0);
}
