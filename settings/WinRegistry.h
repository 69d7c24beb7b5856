// The Windows registry (advapi32, ANSI forms) behind the settings store.
#pragma once

#include <windows.h>

#include "settings/Registry.h"
#include "vcl/Handles.h"

struct TRegKeyTraits {
    static void Close(HKEY key) { RegCloseKey(key); }
};
using TRegKeyHandle = TUniqueHandle<HKEY, TRegKeyTraits>;

// Keys are opened and created with full access, non-volatile.
class TWinRegistry : public TRegistry {
public:
    std::unique_ptr<TRegKey> CreateUserKey(const std::string& path) override;
};
