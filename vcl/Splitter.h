// A splitter: a thin bar that resizes the control docked before it.
#pragma once

#include "vcl/Controls.h"

class TSplitter : public TWinControl {
public:
    explicit TSplitter(TComponent* owner) : TWinControl(owner) {}
    int MinSize = 30;  // the resized control keeps at least this width

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TWinControl* ResizedControl() const;
    int FDragStart = -1;  // cursor x in the parent when the drag began
    int FStartWidth = 0;
};
