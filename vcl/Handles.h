// Owning wrappers for the handles the component layer creates, on the one
// handle owner that the file store and the converter use too.
#pragma once

#include <windows.h>

#include "base/UniqueHandle.h"

struct TGdiObjectTraits {
    static void Close(HGDIOBJ object) { DeleteObject(object); }
};

struct TIconTraits {
    static void Close(HICON icon) { DestroyIcon(icon); }
};

struct TMemoryDCTraits {
    static void Close(HDC dc) { DeleteDC(dc); }
};

using TFontHandle = TUniqueHandle<HFONT, TGdiObjectTraits>;
using TBrushHandle = TUniqueHandle<HBRUSH, TGdiObjectTraits>;
using TBitmapHandle = TUniqueHandle<HBITMAP, TGdiObjectTraits>;
using TIconHandle = TUniqueHandle<HICON, TIconTraits>;
using TMemoryDCHandle = TUniqueHandle<HDC, TMemoryDCTraits>;

