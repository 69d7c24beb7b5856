// What the tree and list views share: the texts of their notifications (ANSI
// or UTF-16, depending on what the parent window asked for), the bridge
// from the control's sort callback to a comparison of item objects, and the
// repaint lock.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

// A text that a notification carries, in the ANSI code page.
std::string ViewText(const void* text, bool wide);

// A custom sort's comparison and what it threw: nothing may unwind through
// the control's frames, so the error waits until the control has returned.
template <typename TItem>
struct TSortContext {
    using TCompare = int (*)(TItem* a, TItem* b, LPARAM data);
    TCompare Compare;
    LPARAM Data;
    std::exception_ptr Error;

    static int CALLBACK Callback(LPARAM a, LPARAM b, LPARAM self)
    {
        auto* context = reinterpret_cast<TSortContext*>(self);
        if (context->Error) return 0;
        try {
            return context->Compare(reinterpret_cast<TItem*>(a), reinterpret_cast<TItem*>(b), context->Data);
        } catch (...) {
            context->Error = std::current_exception();
            return 0;
        }
    }
    // Runs the control's sort (`send`), then rethrows what the comparison threw.
    template <typename TSend>
    bool Run(TSend send)
    {
        const bool sorted = send();
        if (Error) std::rethrow_exception(Error);
        return sorted;
    }
};

// Keeps a view's items from repainting while it lives (BeginUpdate/EndUpdate).
template <typename TItems>
class TUpdateLock {
public:
    explicit TUpdateLock(TItems& items) : FItems(items) { FItems.BeginUpdate(); }
    ~TUpdateLock() { FItems.EndUpdate(); }
    TUpdateLock(const TUpdateLock&) = delete;
    TUpdateLock& operator=(const TUpdateLock&) = delete;

private:
    TItems& FItems;
};
