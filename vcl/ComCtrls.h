// Common controls: the progress bar.
#pragma once

#include "vcl/Controls.h"

// A progress bar whose range and position may be set before its window exists; Min and Max are
// read at its making.
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner) : TWinControl(owner) {}
    int Min = 0;
    int Max = 100;
    void SetPosition(int position);
    int Position() const { return FPosition; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    int FPosition = 0;
};
