// Owning wrappers for the handles the component layer creates.
#pragma once

#include <windows.h>

#include <utility>

template <typename THandle, typename TTraits>
class TUniqueHandle {
public:
    TUniqueHandle() = default;
    explicit TUniqueHandle(THandle handle) : FHandle(handle) {}
    ~TUniqueHandle() { Reset(); }
    TUniqueHandle(TUniqueHandle&& other) noexcept : FHandle(std::exchange(other.FHandle, THandle{})) {}
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept
    {
        if (this != &other) Reset(std::exchange(other.FHandle, THandle{}));
        return *this;
    }
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;

    THandle Get() const { return FHandle; }
    explicit operator bool() const { return FHandle != THandle{}; }
    THandle Release() { return std::exchange(FHandle, THandle{}); }
    void Reset(THandle handle = THandle{})
    {
        if (FHandle) TTraits::Close(FHandle);
        FHandle = handle;
    }

private:
    THandle FHandle{};
};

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

