// The screen cursor: what the application shows while it works without
// handing control to the message loop.
#pragma once

enum class TCursor { crDefault, crHourGlass };

void SetScreenCursor(TCursor cursor);
TCursor ScreenCursor();

// Shows the hourglass while it lives, then the default cursor.
class THourGlass {
public:
    THourGlass() { SetScreenCursor(TCursor::crHourGlass); }
    ~THourGlass() { SetScreenCursor(TCursor::crDefault); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};
