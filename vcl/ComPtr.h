// A counted COM reference. Taking its address (`&`) releases what it held, so
// it can be handed to a call that fills an interface out-parameter.
#pragma once

#include <unknwn.h>

#include <utility>

template <typename T>
class TComPtr {
public:
    TComPtr() = default;
    // Takes over a reference the caller already owns (no AddRef).
    static TComPtr Adopt(T* pointer)
    {
        TComPtr result;
        result.FPointer = pointer;
        return result;
    }
    ~TComPtr() { Reset(); }
    TComPtr(const TComPtr& other) : FPointer(other.FPointer)
    {
        if (FPointer) FPointer->AddRef();
    }
    TComPtr(TComPtr&& other) noexcept : FPointer(std::exchange(other.FPointer, nullptr)) {}
    TComPtr& operator=(TComPtr other) noexcept
    {
        std::swap(FPointer, other.FPointer);
        return *this;
    }

    T* Get() const { return FPointer; }
    T* operator->() const { return FPointer; }
    explicit operator bool() const { return FPointer != nullptr; }
    T** operator&()
    {
        Reset();
        return &FPointer;
    }
    void Reset()
    {
        if (FPointer) std::exchange(FPointer, nullptr)->Release();
    }

    // The same object's interface U, or empty when it has none.
    template <typename U>
    TComPtr<U> As(REFIID iid) const
    {
        TComPtr<U> result;
        if (FPointer) FPointer->QueryInterface(iid, reinterpret_cast<void**>(&result));
        return result;
    }

private:
    T* FPointer = nullptr;
};
