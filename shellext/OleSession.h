// OLE for the user-interface thread, from program start to program end: the
// shell's drag loop, its data objects and its context menus need it.
#pragma once

#include <windows.h>

class TOleSession {
public:
    TOleSession();
    ~TOleSession();
    TOleSession(const TOleSession&) = delete;
    TOleSession& operator=(const TOleSession&) = delete;

private:
    // Uninitialised only when initialised: an unbalanced OleUninitialize would
    // take OLE away from whoever did set it up.
    bool FInitialized;
};
