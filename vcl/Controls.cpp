/*
 * Ties each control object to a window handle that is made on demand and may go away and be made
 * again. Handle() drives creation: the parent's window, then CreateParams and CreateWnd, then the
 * children and their layout. Messages enter through OwnWindowProc or SubclassWindowProc, pass
 * DispatchLast and Dispatch to the virtual WndProc, and end in DefaultHandler unless a child takes
 * the reflected call. Bounds, caption, visibility and enabling live in fields, so they can be set
 * before a window exists. Attach, Detach and DestroyWnd change FHandle and the handle table
 * together.
 */
#include "vcl/Controls.h"

#include <commctrl.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "vcl/Application.h"

namespace {

constexpr char kControlProperty[] = "Hrefmend.Control";
constexpr char kOwnClassName[] = "HrefmendWindow";

// Every message finds its control by window handle, and every notice a child
// sends finds the child too. Under Wine a window property is a round trip to
// the server (tens of microseconds, paid twice for each notice a list view
// sends while it is filled); this table is a lookup in the process.
std::unordered_map<HWND, TWinControl*>& AttachedControls()
{
    static std::unordered_map<HWND, TWinControl*> controls;
    return controls;
}

void RegisterOwnClass(WNDPROC proc)
{
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS, windows of this class would get no double-click messages.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The API takes a system colour index plus one here, so that index 0 differs from no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
    wc.lpszClassName = kOwnClassName;
    RegisterClassExA(&wc);
    registered = true;
}

}  // namespace

TWinControl* TWinControl::FCreating = nullptr;

TWinControl::TWinControl(TComponent* owner) : TComponent(owner) {}

// Children lose their FParent first: those this control owns are destroyed later, in the base
// destructor, when FChildren no longer exists. FChildren itself stays filled, so DestroyWnd still
// reaches their windows. The explicit DestroyWnd serves a control without a parent, for which
// SetParent(nullptr) returns early.
TWinControl::~TWinControl()
{
    for (TWinControl* child : FChildren) child->FParent = nullptr;
    SetParent(nullptr);
    DestroyWnd();
}

TWinControl* TWinControl::FromHandle(HWND window)
{
    if (!window) return nullptr;
    const auto& controls = AttachedControls();
    const auto found = controls.find(window);
    // A window destroyed behind the control's back may have left its handle
    // here: only the control that still holds that handle counts.
    return found != controls.end() && found->second->FHandle == window ? found->second : nullptr;
}

HWND TWinControl::Handle()
{
    if (!FHandle) {
        // The parent's window first: making it makes this one too, among its children.
        if (FParent) FParent->Handle();
        if (!FHandle) {
            // The window must exist before the next two calls: the children name it as their
            // parent, and AlignControls returns at once without a handle.
            CreateWnd();
            CreateChildHandles();
            AlignControls();
        }
    }
    return FHandle;
}

void TWinControl::CreateChildHandles()
{
    for (TWinControl* child : FChildren)
        if (!child->FHandle) child->Handle();
}

// Fields outlive the window: a control taken off its parent loses its handle, and gets a new one
// with the same bounds and caption when it joins a parent that has a window. If the new parent has
// none yet, creation waits for the parent's Handle().
void TWinControl::SetParent(TWinControl* parent)
{
    if (parent == FParent) return;
    if (FParent) {
        auto& siblings = FParent->FChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    FParent = parent;
    if (!parent) {
        if (FHandle) DestroyWnd();
        return;
    }
    parent->FChildren.push_back(this);
    if (FHandle) {
        ::SetParent(FHandle, parent->Handle());
    } else if (parent->HandleAllocated()) {
        Handle();
    }
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    // Compared before the fields are overwritten. For an aligned control the parent's layout then
    // has the last word: an alTop child resized from height 30 to 50 keeps the 50, but its width
    // goes back to that of the free area.
    const bool resized = width != FWidth || height != FHeight;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (FHandle) MoveWindow(FHandle, left, top, width, height, TRUE);
    if (resized && FAlign != TAlign::alNone) RequestParentAlign();
}

void TWinControl::SyncBoundsFromWindow()
{
    RECT rect{};
    GetWindowRect(FHandle, &rect);
    // GetWindowRect gives screen coordinates, while a child's bounds are relative to its parent's
    // client area. With that area starting at screen x 200, a child spanning 300 to 400 gets FLeft
    // 100 and FWidth 100. A window without a parent keeps screen coordinates.
    if (FParent && FParent->FHandle) MapWindowPoints(nullptr, FParent->FHandle, reinterpret_cast<POINT*>(&rect), 2);
    FLeft = rect.left;
    FTop = rect.top;
    FWidth = rect.right - rect.left;
    FHeight = rect.bottom - rect.top;
}

void TWinControl::SetAlign(TAlign align)
{
    FAlign = align;
    RequestParentAlign();
}

void TWinControl::RequestParentAlign()
{
    if (FParent && FParent->FHandle) FParent->AlignControls();
}

// Each docked child cuts its strip off `rest`, and later ones share what is left. In a 400 by 300
// client area, an alTop child of height 30 gets 0,0,400,30; an alLeft child of width 100 gets
// 0,30,100,270; an alClient child gets 100,30,300,270. Client children cut nothing off, so two of
// them get the same rectangle.
void TWinControl::AlignControls()
{
    if (!FHandle) return;
    RECT rest{};
    GetClientRect(FHandle, &rest);
    for (TAlign kind : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        for (TWinControl* child : FChildren) {
            if (child->FAlign != kind || !child->FVisible) continue;
            int left = rest.left, top = rest.top;
            int width = rest.right - rest.left, height = rest.bottom - rest.top;
            switch (kind) {
            case TAlign::alTop: height = child->FHeight; rest.top += height; break;
            case TAlign::alBottom: height = child->FHeight; top = rest.bottom - height; rest.bottom -= height; break;
            case TAlign::alLeft: width = child->FWidth; rest.left += width; break;
            case TAlign::alRight: width = child->FWidth; left = rest.right - width; rest.right -= width; break;
            default: break;
            }
            // The fields are written directly because SetBounds would ask the parent to align and
            // so enter this method again. Sizes stop at 0, as docked strips can use up more than
            // the area holds.
            child->FLeft = left;
            child->FTop = top;
            child->FWidth = std::max(width, 0);
            child->FHeight = std::max(height, 0);
            if (child->FHandle) MoveWindow(child->FHandle, left, top, child->FWidth, child->FHeight, TRUE);
            // MoveWindow brings WM_SIZE only when the size changes, so the child's own children
            // are laid out here in either case.
            child->AlignControls();
        }
    }
}

void TWinControl::SetCaption(const std::string& caption)
{
    FCaption = caption;
    if (FHandle) SetWindowTextA(FHandle, caption.c_str());
}

std::string TWinControl::Caption() const
{
    return FCaption;
}

void TWinControl::SetVisible(bool visible)
{
    const bool changed = visible != FVisible;
    FVisible = visible;
    if (FHandle) ShowWindow(FHandle, visible ? SW_SHOW : SW_HIDE);
    // AlignControls skips hidden children, so showing or hiding a docked one moves its siblings.
    if (changed && FAlign != TAlign::alNone) RequestParentAlign();
}

void TWinControl::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    if (FHandle) EnableWindow(FHandle, enabled);
}

// With ParentFont set, the font comes from the nearest ancestor that uses its own, and the
// controls share that one HFONT. The copy into FFont carries the text colour, which CtlColor reads
// from there.
HFONT TWinControl::EffectiveFont()
{
    if (ParentFont && FParent) {
        FFont = FParent->Font();
        return FParent->EffectiveFont();
    }
    return FFont.Handle();
}

// Walks down until it meets a child with a font of its own, whose subtree is left alone. Controls
// without a window are passed over here and get their font in CreateWnd.
void TWinControl::FontChanged()
{
    if (FHandle) SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont()), TRUE);
    for (TWinControl* child : FChildren)
        if (child->ParentFont) child->FontChanged();
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | (FVisible ? WS_VISIBLE : 0) | (FEnabled ? 0 : WS_DISABLED);
    params.X = FLeft;
    params.Y = FTop;
    params.Width = FWidth;
    params.Height = FHeight;
    params.Parent = FParent ? FParent->Handle() : nullptr;
}

// An own-class window receives `this` as its creation parameter and is attached during
// WM_NCCREATE, so its later creation messages already reach WndProc. A system-class window is
// attached only after CreateWindowEx returns, so its creation messages do not.
void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    const bool own = params.ClassName.empty();
    if (own) RegisterOwnClass(&TWinControl::OwnWindowProc);
    // Creating one window can lead to the creation of another, so the previous value is kept and
    // put back, before the failure check can throw.
    TWinControl* const outer = std::exchange(FCreating, this);
    HWND window = CreateWindowExA(params.ExStyle, own ? kOwnClassName : params.ClassName.c_str(), FCaption.c_str(),
                                  params.Style, params.X, params.Y, params.Width, params.Height, params.Parent,
                                  nullptr, GetModuleHandleA(nullptr), own ? this : nullptr);
    FCreating = outer;
    if (!window)
        throw Exception("CreateWindowEx failed for " + (own ? std::string(kOwnClassName) : params.ClassName) +
                        " (error " + std::to_string(GetLastError()) + ")");
    if (!own) {
        // Attached before subclassing, because SubclassWindowProc passes over any window that is
        // not the control's FHandle.
        Attach(window);
        SetWindowSubclass(window, &TWinControl::SubclassWindowProc, 1, reinterpret_cast<DWORD_PTR>(this));
        FSubclassed = true;
    }
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont()), FALSE);
}

void TWinControl::Attach(HWND window)
{
    FHandle = window;
    SetPropA(window, kControlProperty, this);
    AttachedControls()[window] = this;
}

// The control lets go of the window before DestroyWindow runs, so the messages sent during
// destruction no longer reach WndProc or Detach. The local copy keeps the handle for that last
// call.
void TWinControl::DestroyWnd()
{
    if (!FHandle) return;
    HWND window = FHandle;
    // Children's windows go with this one: forget them first.
    for (TWinControl* child : FChildren) child->DestroyWnd();
    if (FSubclassed) RemoveWindowSubclass(window, &TWinControl::SubclassWindowProc, 1);
    FSubclassed = false;
    RemovePropA(window, kControlProperty);
    AttachedControls().erase(window);
    FHandle = nullptr;
    DestroyWindow(window);
}

// For a subclassed window this leads on to the system class's own procedure, which gives a button
// or an edit its behaviour.
LRESULT TWinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (FSubclassed) return DefSubclassProc(FHandle, message, wParam, lParam);
    return DefWindowProcA(FHandle, message, wParam, lParam);
}

HBRUSH TWinControl::CtlColor(HDC dc)
{
    const COLORREF rgb = ColorToRGB(Color);
    // FBrushColor starts at 0, which is also black, so the brush itself is tested too. FBrush
    // keeps ownership: whoever receives the handle must not delete it.
    if (!FBrush || FBrushColor != rgb) {
        FBrush.Reset(CreateSolidBrush(rgb));
        FBrushColor = rgb;
    }
    SetBkColor(dc, rgb);
    SetTextColor(dc, ColorToRGB(FFont.Color));
    return FBrush.Get();
}

void TWinControl::Click()
{
    if (OnClick) OnClick(this);
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // A menu command has a null lParam, for which FromHandle finds no child.
        if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam)))
            if (child != this && child->CNCommandId(HIWORD(wParam), LOWORD(wParam))) return 0;
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        LRESULT result = 0;
        if (TWinControl* child = FromHandle(header->hwndFrom))
            if (child != this && child->CNNotify(header, result)) return result;
        break;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // For a menu, hwndItem holds a menu handle rather than a window.
        if (item->CtlType != ODT_MENU)
            if (TWinControl* child = FromHandle(item->hwndItem))
                if (child != this && child->CNDrawItem(*item)) return TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU)
            if (TWinControl* child = MeasuredChild(item->CtlID))
                if (child->CNMeasureItem(*item)) return TRUE;
        break;
    }
    case WM_SIZE: {
        // Keep the bounds as the user (or the system) left them.
        // Kept only for the normal state: a minimized or maximized window keeps
        // its normal placement for when it is restored (and for the settings).
        if (wParam == SIZE_RESTORED) SyncBoundsFromWindow();
        if (!FChildren.empty()) AlignControls();
        break;
    }
    case WM_MOVE:
        // WM_MOVE carries no state as WM_SIZE does, so the window is asked.
        if (!IsIconic(FHandle) && !IsZoomed(FHandle)) SyncBoundsFromWindow();
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam)))
            if (child != this)
                if (HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(wParam)))
                    return reinterpret_cast<LRESULT>(brush);
        break;
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

TWinControl* TWinControl::MeasuredChild(UINT id)
{
    // The request names no window: a child still in its CreateWindowEx is the
    // one asking, otherwise the child with that id.
    if (FCreating && FCreating != this && FCreating->FParent == this) return FCreating;
    // CreateWnd gives its windows no id, so 0 cannot single out a child.
    TWinControl* child = id != 0 ? FromHandle(GetDlgItem(FHandle, static_cast<int>(id))) : nullptr;
    return child != this ? child : nullptr;
}

LRESULT TWinControl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Exceptions cannot unwind through the system's frames: they end here, at
    // the application's error report.
    try {
        return WndProc(message, wParam, lParam);
    } catch (...) {
        Application->HandleException();
        return 0;
    }
}

// Works on a window already being destroyed, so unlike DestroyWnd it makes no DestroyWindow call.
// A control that has since taken another window is left as it is.
void TWinControl::Detach(HWND window)
{
    if (FHandle != window) return;
    if (FSubclassed) RemoveWindowSubclass(window, &TWinControl::SubclassWindowProc, 1);
    FSubclassed = false;
    RemovePropA(window, kControlProperty);
    const auto found = AttachedControls().find(window);
    if (found != AttachedControls().end() && found->second == this) AttachedControls().erase(found);
    FHandle = nullptr;
}

LRESULT TWinControl::DispatchLast(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message is handled before Detach, since DefaultHandler still needs FHandle and
    // FSubclassed.
    const LRESULT result = Dispatch(message, wParam, lParam);
    // A window destroyed by anyone but DestroyWnd (an ancestor's
    // DestroyWindow, the system at the thread's end): its last message
    // takes its handle out of the table and from the control, which makes
    // a new window when it is asked for one.
    if (message == WM_NCDESTROY) Detach(window);
    return result;
}

LRESULT CALLBACK TWinControl::OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message to carry the control. Any that arrive earlier, such as
    // WM_GETMINMAXINFO, find no control and go to DefWindowProcA.
    if (message == WM_NCCREATE) {
        auto* control = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        control->Attach(window);
    }
    if (TWinControl* control = FromHandle(window)) return control->DispatchLast(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TWinControl::SubclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR data)
{
    auto* control = reinterpret_cast<TWinControl*>(data);
    if (control->FHandle != window) return DefSubclassProc(window, message, wParam, lParam);
    return control->DispatchLast(window, message, wParam, lParam);
}
