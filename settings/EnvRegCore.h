// Loading and saving the main window's settings, over any registry: the
// store's algorithms without the system behind them (EnvReg.h binds them to
// the Windows registry).
#pragma once

#include <functional>
#include <string>

#include "conversion/LinkRule.h"
#include "settings/EnvTarget.h"
#include "settings/ScreenPlacement.h"
#include "vcl/Exception.h"

class TRegistry;

// What loading and saving need of the system besides the window.
struct TEnvRegContext {
    TRegistry& Registry;
    // The settings key under the current user's root; a leading "\" is dropped.
    std::string KeyPath;
    // The ANSI code page's lead bytes, so a face name is never cut inside a character.
    LeadBytes Lead = LeadBytes::None();
    // The process's current directory: the folder shown when none is stored.
    std::function<std::string()> CurrentDirectory;
    // Moves a loaded placement onto the screen; none keeps it as stored.
    std::function<TEnvBounds(const TEnvBounds&)> FitOnScreen;
};

// The settings key can't be opened or created while saving: nothing was saved.
class EEnvKeyUnavailable : public Exception {
public:
    using Exception::Exception;
};

// Reads every setting and applies it to `target` on the spot; returns the
// stored window state (0, 1 or 2) for the caller to apply, or the window's
// current one. Throws Exception at a value that holds no string or can't be
// read: what was applied before it stays.
int LoadEnvReg(TEnvTarget& target, const TEnvRegContext& context);

// Writes the settings of `target`. Throws Exception at a section or value that
// can't be written (what was written before stays), EEnvKeyUnavailable when
// the settings key can't be opened or created.
void SaveEnvReg(TEnvTarget& target, const TEnvRegContext& context);

// `name` cut to the 31 bytes a font face name can hold, without splitting a
// double-byte character.
std::string CutFaceName(const std::string& name, const LeadBytes& lead);
