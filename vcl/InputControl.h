// A control that publishes keyboard and mouse events: the base of the tree
// and list views. The handlers run after the control's own handling of the
// message, so a press has already selected what was clicked on.
#pragma once

#include <functional>

#include "vcl/Controls.h"

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Which modifier keys and buttons are down.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

using TKeyEvent = std::function<void(TWinControl* sender, WORD& key, TShiftState shift)>;
using TMouseEvent = std::function<void(TWinControl* sender, TMouseButton button, TShiftState shift, int x, int y)>;

class TInputControl : public TWinControl {
public:
    explicit TInputControl(TComponent* owner) : TWinControl(owner) {}

    TKeyEvent OnKeyDown;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnDblClick;

    // Sends a message straight to the control class's own window procedure.
    // Subclassed windows cost a lot per message under Wine (the subclass
    // looks itself up in the window's properties, a server round trip each
    // time), and the layer's handlers want none of the messages it sends.
    LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam);
    // Repainting stays off from the first LockRepaint to the matching UnlockRepaint.
    void LockRepaint();
    void UnlockRepaint();

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Replaces the `mask` bits of the window's style with `bits` (once it has a window).
    void ChangeStyle(DWORD mask, DWORD bits);

    // Each raises its event; a key set to 0 by the event is not handled further.
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick();
    // Raises MouseUp for the right button at the cursor's last position: the
    // tree and list controls take the release into their own loop and report
    // only their right-click notification.
    void RightButtonReleased();

private:
    int FRepaintLocks = 0;
    WNDPROC FClassProc = nullptr;
};
