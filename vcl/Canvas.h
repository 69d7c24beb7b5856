// Drawing on a device context with a font and a brush colour: the surface of
// an owner-draw request, or of a bitmap in memory.
#pragma once

#include <windows.h>

#include <string>

#include "vcl/Graphics.h"
#include "vcl/Handles.h"

// A solid brush of one colour, made when first used.
class TBrush {
public:
    TColor Color = clWindow;
    HBRUSH Handle();

private:
    TBrushHandle FHandle;
    COLORREF FMade = 0;
};

class TBitmap;

// Draws on a device context it does not own: bind one with SetHandle, draw,
// and unbind (SetHandle(nullptr), or let the canvas go), which puts back the
// font the context had.
class TCanvas {
public:
    TCanvas() = default;
    ~TCanvas() { SetHandle(nullptr); }
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle() const { return FDC; }
    void SetHandle(HDC dc);

    TFont Font;
    TBrush Brush;

    void FillRect(const RECT& rect);
    // The text in Font, on Brush's colour behind its own cell only, with its
    // top left corner at (x, y).
    void TextOut(int x, int y, const std::string& text);
    // Copies the whole bitmap into `rect`, stretched, covering what was there.
    void StretchDraw(const RECT& rect, TBitmap& bitmap);
    void DrawIcon(int x, int y, HICON icon);

private:
    void SelectFont();

    HDC FDC = nullptr;
    HGDIOBJ FOriginalFont = nullptr;
};

// A bitmap compatible with the screen, with a canvas bound to it while it lives.
class TBitmap {
public:
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TCanvas& Canvas() { return FCanvas; }

private:
    int FWidth, FHeight;
    TMemoryDCHandle FDC;
    TBitmapHandle FBitmap;
    HGDIOBJ FOldBitmap = nullptr;
    TCanvas FCanvas;
};
