/*
 * Drags the width of the left-docked control that ends where the splitter begins. A press captures
 * the mouse and records the cursor and the width, moves resize the control, and a release or a
 * lost capture ends the drag by setting FDragStart to -1.
 */
#include "vcl/Splitter.h"

#include <windowsx.h>

#include <algorithm>

void TSplitter::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.Style |= WS_CLIPSIBLINGS;
}

TWinControl* TSplitter::ResizedControl() const
{
    // The left-docked sibling whose right edge touches the splitter.
    if (!Parent()) return nullptr;
    // Siblings are found through the parent's owner, so a control with another owner is not seen.
    for (TComponent* component : Parent()->Owner() ? Parent()->Owner()->Components() : std::vector<TComponent*>{}) {
        auto* control = dynamic_cast<TWinControl*>(component);
        if (control && control != this && control->Parent() == Parent() && control->Align() == TAlign::alLeft &&
            control->Visible() && control->Left() + control->Width() == Left())
            return control;
    }
    return nullptr;
}

LRESULT TSplitter::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
    case WM_LBUTTONDOWN:
        if (TWinControl* control = ResizedControl()) {
            SetCapture(Handle());
            FDragStart = Left() + GET_X_LPARAM(lParam);
            FStartWidth = control->Width();
        }
        return 0;
    case WM_MOUSEMOVE:
        if (FDragStart >= 0 && GetCapture() == Handle()) {
            if (TWinControl* control = ResizedControl()) {
                RECT parent{};
                GetClientRect(Parent()->Handle(), &parent);
                const int x = Left() + GET_X_LPARAM(lParam);
                // The inner max keeps the upper bound from falling below MinSize, as std::clamp
                // requires. With a parent 400 wide, a splitter of 4 and MinSize 30, the width
                // stays within 30 to 366.
                const int width = std::clamp(FStartWidth + x - FDragStart, MinSize,
                                             std::max<int>(MinSize, parent.right - Width() - MinSize));
                control->SetBounds(control->Left(), control->Top(), width, control->Height());
                // Both move by the same amount, so the cursor's offset from the edge holds even
                // after a clamped move.
                FDragStart += width - FStartWidth;
                FStartWidth = width;
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (GetCapture() == Handle() && message == WM_LBUTTONUP) ReleaseCapture();
        FDragStart = -1;
        return 0;
    default:
        break;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}
