/*
 * Sets the mouse cursor at once and remembers the choice for ScreenCursor to report.
 */
#include "vcl/Cursor.h"

#include <windows.h>

namespace {

TCursor Current = TCursor::crDefault;

}  // namespace

void SetScreenCursor(TCursor cursor)
{
    Current = cursor;
    SetCursor(LoadCursor(nullptr, cursor == TCursor::crHourGlass ? IDC_WAIT : IDC_ARROW));
}

TCursor ScreenCursor()
{
    return Current;
}
