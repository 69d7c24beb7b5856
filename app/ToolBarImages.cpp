/*
 * Draws each button picture with GDI into a bitmap of its own and collects them in one image list.
 * CreateToolBarImages clears the bitmap to the mask colour, lets one Draw function paint over it
 * through Painter, then adds it with that colour made transparent. The order of the functions in
 * its table fixes the image indexes.
 */
#include "app/ToolBarImages.h"

#include <functional>

#include "vcl/Handles.h"

namespace {

constexpr int kSize = 16;
// Pixels of exactly this colour become transparent, so no picture may paint with it.
constexpr COLORREF kMask = RGB(255, 0, 255);
constexpr COLORREF kInk = RGB(40, 40, 40);
constexpr COLORREF kBlue = RGB(30, 90, 180);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(20, 140, 60);

class Painter {
public:
    explicit Painter(HDC dc) : FDC(dc) {}
    // The right and bottom edges are left out, as FillRect does: Fill(7, 8, 8, 9, c) paints the
    // single pixel (7, 8).
    void Fill(int l, int t, int r, int b, COLORREF c)
    {
        RECT rect{l, t, r, b};
        TBrushHandle brush(CreateSolidBrush(c));
        FillRect(FDC, &rect, brush.Get());
    }
    // Four strips one pixel thick, all inside the rectangle, so a Frame with the same bounds as a
    // Fill covers its outermost pixels and must come after it.
    void Frame(int l, int t, int r, int b, COLORREF c)
    {
        Fill(l, t, r, t + 1, c);
        Fill(l, b - 1, r, b, c);
        Fill(l, t, l + 1, b, c);
        Fill(r - 1, t, r, b, c);
    }
    void Line(int x1, int y1, int x2, int y2, COLORREF c, int width = 1)
    {
        TUniqueHandle<HPEN, TGdiObjectTraits> pen(CreatePen(PS_SOLID, width, c));
        HGDIOBJ old = SelectObject(FDC, pen.Get());
        MoveToEx(FDC, x1, y1, nullptr);
        LineTo(FDC, x2, y2);
        // The pen must be out of the device context before its owner deletes it at the end of the
        // scope.
        SelectObject(FDC, old);
    }
    void Polygon(const POINT* points, int count, COLORREF c)
    {
        TBrushHandle brush(CreateSolidBrush(c));
        // A pen of the fill's colour makes the outline blend in with the shape.
        TUniqueHandle<HPEN, TGdiObjectTraits> pen(CreatePen(PS_SOLID, 1, c));
        HGDIOBJ oldBrush = SelectObject(FDC, brush.Get());
        HGDIOBJ oldPen = SelectObject(FDC, pen.Get());
        ::Polygon(FDC, points, count);
        SelectObject(FDC, oldBrush);
        SelectObject(FDC, oldPen);
    }
    void Ellipse(int l, int t, int r, int b, COLORREF fill, COLORREF edge)
    {
        TBrushHandle brush(CreateSolidBrush(fill));
        TUniqueHandle<HPEN, TGdiObjectTraits> pen(CreatePen(PS_SOLID, 1, edge));
        HGDIOBJ oldBrush = SelectObject(FDC, brush.Get());
        HGDIOBJ oldPen = SelectObject(FDC, pen.Get());
        ::Ellipse(FDC, l, t, r, b);
        SelectObject(FDC, oldBrush);
        SelectObject(FDC, oldPen);
    }

private:
    HDC FDC;
};

void DrawExit(Painter& p)
{
    p.Frame(2, 1, 10, 15, kInk);  // a door
    p.Fill(3, 2, 9, 14, RGB(200, 160, 110));
    p.Fill(7, 8, 8, 9, kInk);
    // Seven corners, with the tip at (15, 8); GDI joins the last corner to the first.
    const POINT arrow[] = {{9, 6}, {12, 6}, {12, 3}, {15, 8}, {12, 13}, {12, 10}, {9, 10}};
    p.Polygon(arrow, 7, RGB(200, 40, 40));
}

void DrawHistory(Painter& p)
{
    p.Ellipse(1, 1, 15, 15, kPaper, kInk);  // a clock
    p.Line(8, 8, 8, 3, kBlue, 2);
    p.Line(8, 8, 11, 10, kBlue, 2);
}

void DrawLargeIcons(Painter& p)
{
    p.Fill(3, 2, 13, 11, kBlue);
    p.Frame(3, 2, 13, 11, kInk);
    p.Fill(4, 13, 12, 14, kInk);
}

void DrawSmallIcons(Painter& p)
{
    for (int y : {2, 9})
        for (int x : {1, 9}) {
            p.Fill(x, y, x + 4, y + 4, kBlue);
            // For x = 9 the stroke covers columns 14 and 15, the last ones of the picture.
            p.Fill(x + 5, y + 1, x + 7, y + 2, kInk);
        }
}

void DrawList(Painter& p)
{
    for (int y : {2, 7, 12}) {
        p.Fill(1, y, 4, y + 3, kBlue);
        p.Fill(6, y + 1, 15, y + 2, kInk);
    }
}

void DrawDetails(Painter& p)
{
    p.Fill(1, 1, 15, 4, RGB(180, 180, 180));
    for (int y : {6, 9, 12}) {
        p.Fill(1, y, 3, y + 2, kBlue);
        p.Fill(4, y, 8, y + 1, kInk);
        p.Fill(10, y, 15, y + 1, kInk);
    }
}

void DrawSelectAll(Painter& p)
{
    for (int y : {1, 9}) {
        p.Frame(1, y, 7, y + 6, kInk);
        p.Frame(9, y, 15, y + 6, kInk);
        p.Line(2, y + 3, 4, y + 5, kGreen, 2);
        p.Line(4, y + 5, 7, y, kGreen, 2);
        p.Line(10, y + 3, 12, y + 5, kGreen, 2);
        p.Line(12, y + 5, 15, y, kGreen, 2);
    }
}

void DrawConvert(Painter& p)
{
    p.Fill(1, 1, 9, 15, kPaper);  // a page
    p.Frame(1, 1, 9, 15, kInk);
    for (int y : {4, 7, 10}) p.Fill(3, y, 7, y + 1, kBlue);
    const POINT arrow[] = {{8, 6}, {11, 6}, {11, 3}, {15, 8}, {11, 13}, {11, 10}, {8, 10}};
    // Drawn last, so that the arrow lies over the page's right edge.
    p.Polygon(arrow, 7, kGreen);
}

}  // namespace

HIMAGELIST CreateToolBarImages()
{
    // A picture's place here is its image index: DrawExit is 0, DrawConvert is 7. Reordering the
    // table changes the buttons' pictures.
    const std::function<void(Painter&)> pictures[] = {DrawExit,  DrawHistory, DrawLargeIcons, DrawSmallIcons,
                                                      DrawList,  DrawDetails, DrawSelectAll,  DrawConvert};
    HIMAGELIST images = ImageList_Create(kSize, kSize, ILC_COLOR24 | ILC_MASK, 8, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    for (const auto& draw : pictures) {
        // Made from the screen's context, because a new memory context holds a monochrome bitmap
        // and would give another one.
        TUniqueHandle<HBITMAP, TGdiObjectTraits> bitmap(CreateCompatibleBitmap(screen, kSize, kSize));
        HGDIOBJ old = SelectObject(dc, bitmap.Get());
        Painter painter(dc);
        painter.Fill(0, 0, kSize, kSize, kMask);
        draw(painter);
        // A bitmap still selected into a context cannot be used by the image list, so it is taken
        // out first.
        SelectObject(dc, old);
        // The list copies the pixels, so the bitmap can be deleted at the end of each round.
        ImageList_AddMasked(images, bitmap.Get(), kMask);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The caller receives the list and is the one to destroy it.
    return images;
}
