/*
 * Draws through GDI on whichever device context is bound. The brush is made on demand and remade
 * when its colour changes, while the font is selected anew for each text output. A bitmap in
 * memory binds its own canvas for its lifetime, and StretchDraw copies from that context.
 */
#include "vcl/Canvas.h"

HBRUSH TBrush::Handle()
{
    const COLORREF rgb = ColorToRGB(Color);
    // FMade starts at 0, which is also the value of black, so the empty-handle test is what gets a
    // first black brush made.
    if (!FHandle || FMade != rgb) {
        FHandle.Reset(CreateSolidBrush(rgb));
        FMade = rgb;
    }
    return FHandle.Get();
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == FDC) return;
    if (FDC && FOriginalFont) SelectObject(FDC, FOriginalFont);
    FOriginalFont = nullptr;
    FDC = dc;
}

void TCanvas::SelectFont()
{
    HGDIOBJ previous = SelectObject(FDC, Font.Handle());
    // Only the first font replaced is kept: later calls get back a font this canvas selected
    // itself.
    if (!FOriginalFont) FOriginalFont = previous;
}

void TCanvas::FillRect(const RECT& rect)
{
    if (FDC) ::FillRect(FDC, &rect, Brush.Handle());
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (!FDC) return;
    SelectFont();
    SetTextColor(FDC, ColorToRGB(Font.Color));
    SetBkColor(FDC, ColorToRGB(Brush.Color));
    SetBkMode(FDC, OPAQUE);
    ExtTextOutA(FDC, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

void TCanvas::StretchDraw(const RECT& rect, TBitmap& bitmap)
{
    if (!FDC) return;
    SetStretchBltMode(FDC, COLORONCOLOR);
    StretchBlt(FDC, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bitmap.Canvas().Handle(), 0, 0,
               bitmap.Width(), bitmap.Height(), SRCCOPY);
}

void TCanvas::DrawIcon(int x, int y, HICON icon)
{
    if (FDC && icon) DrawIconEx(FDC, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

TBitmap::TBitmap(int width, int height) : FWidth(width), FHeight(height)
{
    HDC screen = GetDC(nullptr);
    FDC.Reset(CreateCompatibleDC(screen));
    FBitmap.Reset(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(nullptr, screen);
    if (FDC && FBitmap) {
        FOldBitmap = SelectObject(FDC.Get(), FBitmap.Get());
        FCanvas.SetHandle(FDC.Get());
    }
}

TBitmap::~TBitmap()
{
    // Members go in reverse order, the bitmap before its context, and GDI does not delete a bitmap
    // that is still selected.
    FCanvas.SetHandle(nullptr);
    if (FOldBitmap) SelectObject(FDC.Get(), FOldBitmap);
}
