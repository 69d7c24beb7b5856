// Unit EnvReg: the main window's settings in the current user's registry.
// The main window implements TEnvTarget; its create handler calls LoadEnvReg
// as its last step and applies the window state it returns, its close-request
// handler calls SaveEnvReg and lets the window close when it returns.
#pragma once

#include <string>

#include "settings/EnvTarget.h"

// The settings key under HKEY_CURRENT_USER.
inline constexpr char kEnvRegKeyPath[] = "\\Software\\Ovrel\\Hrefmend";

// Reads every setting, applies it to `target` and returns the stored window
// state (0 normal, 1 minimized, 2 maximized), or the window's current state
// when none (or none of the three) is stored. Throws Exception at a value that
// holds no string or can't be read; what was applied before it stays, and the
// window state is not to be applied then.
int LoadEnvReg(TEnvTarget& target, const std::string& keyPath = kEnvRegKeyPath);

// Writes the settings of `target`. Throws Exception when a section or value
// can't be written, so the window stays open. When the settings key itself
// can't be opened or created, nothing can be kept: that is shown through the
// application's error report and the call returns, so the window can close.
void SaveEnvReg(TEnvTarget& target, const std::string& keyPath = kEnvRegKeyPath);
