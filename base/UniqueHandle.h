// One owner for any handle the system hands out: a file descriptor, a Win32
// file or search handle, a GDI object, a registry key. `TTraits::Close` gives
// the handle back; `TTraits::None()`, when the traits have it, is the value
// that owns nothing (-1 for a descriptor, INVALID_HANDLE_VALUE for a file),
// else a value-initialised handle (null) is.
#pragma once

#include <utility>

template <typename THandle, typename TTraits>
class TUniqueHandle {
public:
    static THandle None()
    {
        if constexpr (requires { TTraits::None(); })
            return TTraits::None();
        else
            return THandle{};
    }

    TUniqueHandle() = default;
    explicit TUniqueHandle(THandle handle) : FHandle(handle) {}
    ~TUniqueHandle() { Reset(); }
    TUniqueHandle(TUniqueHandle&& other) noexcept : FHandle(other.Release()) {}
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;

    THandle Get() const { return FHandle; }
    explicit operator bool() const { return FHandle != None(); }
    // Hands the handle to the caller, who closes it (and may see the close fail).
    THandle Release() { return std::exchange(FHandle, None()); }
    void Reset(THandle handle = None())
    {
        if (FHandle != None()) TTraits::Close(FHandle);
        FHandle = handle;
    }

private:
    THandle FHandle = None();
};
