// Controls over real window handles. One static window procedure dispatches to
// the control's virtual WndProc; a parent reflects WM_COMMAND, WM_NOTIFY, the
// owner-draw messages and the colour messages back to the child control that
// sent them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/Component.h"
#include "vcl/Graphics.h"

class TWinControl;
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using TNotifyEvent = std::function<void(TWinControl* sender)>;

struct TCreateParams {
    std::string ClassName;   // a system class to subclass, or empty for the layer's own
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND Parent = nullptr;
};

class TWinControl : public TComponent {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The window, created on first use (with the parent's first).
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    static TWinControl* FromHandle(HWND window);

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* parent);

    void SetBounds(int left, int top, int width, int height);
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    void SetCaption(const std::string& caption);
    std::string Caption() const;

    // Docks the control to an edge of its parent's client area (or fills what
    // the others leave), kept so as the parent is resized.
    void SetAlign(TAlign align);
    TAlign Align() const { return FAlign; }
    // Lays out the aligned children: top, bottom, left, right, then client,
    // each kind in creation order.
    void AlignControls();

    void SetVisible(bool visible);
    bool Visible() const { return FVisible; }
    void SetEnabled(bool enabled);
    bool Enabled() const { return FEnabled; }

    TFont& Font() { return FFont; }
    bool ParentFont = true;
    void FontChanged();  // applies Font (or the parent's) to the window
    TColor Color = clBtnFace;

    TNotifyEvent OnClick;

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // Handles one message; the default passes reflected notifications on.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

    // Reflected from the parent: return true when handled. CNCommandId sees
    // the sender's id as well (a tool bar's button); it defaults to CNCommand.
    virtual bool CNCommand(WORD /*code*/) { return false; }
    virtual bool CNCommandId(WORD code, WORD /*id*/) { return CNCommand(code); }
    virtual bool CNNotify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
    // Owner drawing: one item to draw, one item's height to give.
    virtual bool CNDrawItem(DRAWITEMSTRUCT& /*item*/) { return false; }
    virtual bool CNMeasureItem(MEASUREITEMSTRUCT& /*item*/) { return false; }
    // Background for a child static or button; nullptr leaves it to the system.
    virtual HBRUSH CtlColor(HDC dc);

    void Click();

private:
    static LRESULT CALLBACK OwnWindowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK SubclassWindowProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // Dispatch, then, after the window's last message, Detach.
    LRESULT DispatchLast(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Attach(HWND window);
    // Forgets a window that is going: its entry in the table, its handle.
    void Detach(HWND window);
    void RequestParentAlign();
    void SyncBoundsFromWindow();
    void CreateChildHandles();
    HFONT EffectiveFont();
    TWinControl* MeasuredChild(UINT id);

    HWND FHandle = nullptr;
    bool FSubclassed = false;
    TWinControl* FParent = nullptr;
    std::vector<TWinControl*> FChildren;
    // The control whose CreateWindowEx is running: a combo box asks its
    // parent for item heights before the window is attached to the control.
    static TWinControl* FCreating;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    std::string FCaption;
    bool FVisible = true;
    bool FEnabled = true;
    TAlign FAlign = TAlign::alNone;
    TFont FFont;
    TBrushHandle FBrush;
    COLORREF FBrushColor = 0;
};
