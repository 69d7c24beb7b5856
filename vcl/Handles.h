// Owning wrappers for the handles the component layer creates; the owner
// itself is the portable core's, shared with its Windows file store.
#pragma once

#include <windows.h>

#include "conversion/UniqueHandle.h"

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

