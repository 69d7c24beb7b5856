// Fonts and colours as the controls use them.
#pragma once

#include <windows.h>

#include <string>

#include "vcl/Handles.h"

// A colour: an RGB value, or a system colour (clBtnFace, clWindow, ...).
using TColor = long;
constexpr TColor kSystemColorFlag = 0x80000000L;
constexpr TColor clBtnFace = kSystemColorFlag | COLOR_BTNFACE;
constexpr TColor clWindow = kSystemColorFlag | COLOR_WINDOW;
constexpr TColor clWindowText = kSystemColorFlag | COLOR_WINDOWTEXT;
constexpr TColor clHighlight = kSystemColorFlag | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = kSystemColorFlag | COLOR_HIGHLIGHTTEXT;
constexpr TColor clTeal = 0x808000;

COLORREF ColorToRGB(TColor color);

// A font description and the GDI font made from it on demand.
class TFont {
public:
    TFont();
    TFont(const TFont& other);
    TFont& operator=(const TFont& other);

    std::string Name;
    int Size = 9;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = clWindowText;

    // The GDI font for the current description; valid until the font changes.
    HFONT Handle();
    // Height in pixels for Size at the screen's resolution (negative: a character height).
    int Height() const;

private:
    std::string Description() const;
    TFontHandle FHandle;
    std::string FMade;  // the description FHandle was made from
};
