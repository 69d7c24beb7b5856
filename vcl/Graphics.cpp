/*
 * Resolves colours and makes GDI fonts on demand: Handle() builds a new HFONT when the font's
 * description differs from the one last built.
 */
#include "vcl/Graphics.h"

COLORREF ColorToRGB(TColor color)
{
    if (color & kSystemColorFlag) return GetSysColor(static_cast<int>(color & 0xFF));
    return static_cast<COLORREF>(color);
}

TFont::TFont() : Name("MS Sans Serif") {}

TFont::TFont(const TFont& other)
    : Name(other.Name), Size(other.Size), Bold(other.Bold), Italic(other.Italic), Underline(other.Underline),
      StrikeOut(other.StrikeOut), Color(other.Color)
{
}

// FHandle and FMade are not copied, so each font makes and owns its own handle.
TFont& TFont::operator=(const TFont& other)
{
    Name = other.Name;
    Size = other.Size;
    Bold = other.Bold;
    Italic = other.Italic;
    Underline = other.Underline;
    StrikeOut = other.StrikeOut;
    Color = other.Color;
    return *this;
}

// Color is left out because an HFONT holds none; changing it needs no new handle.
std::string TFont::Description() const
{
    return Name + "/" + std::to_string(Size) + "/" + std::to_string(Bold) + std::to_string(Italic) +
           std::to_string(Underline) + std::to_string(StrikeOut);
}

int TFont::Height() const
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // A negative height asks for character height without internal leading. Size 8 at 96 dpi gives
    // 8 * 96 / 72, rounded to 11, so -11.
    return -MulDiv(Size, dpi, 72);
}

HFONT TFont::Handle()
{
    if (!FHandle || FMade != Description()) {
        LOGFONTA lf{};
        lf.lfHeight = Height();
        lf.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = Italic;
        lf.lfUnderline = Underline;
        lf.lfStrikeOut = StrikeOut;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        lstrcpynA(lf.lfFaceName, Name.c_str(), LF_FACESIZE);
        FHandle.Reset(CreateFontIndirectA(&lf));
        FMade = Description();
    }
    return FHandle.Get();
}
