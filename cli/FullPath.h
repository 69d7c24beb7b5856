// How a path argument reaches its file on Windows. A person may type a path
// relative to the current folder, to the current drive's root, or to another
// drive's current folder ("C:" or "C:x.html"); the file layer wants the full
// path. The full path is given in the "\\?\" form, which the system takes as
// it is: longer than MAX_PATH, and with names that end in a dot or a space
// (a plain path loses those, and then names another file, or none).
//
// Portable, so that its rules are tested natively: the system's part (the
// current folders, and what is a device) comes in through `systemFullPath`,
// which on Windows is GetFullPathNameW.
#pragma once

#include <functional>
#include <string>

using TSystemFullPath = std::function<std::wstring(const std::wstring&)>;

// The path `typed` names, as a "\\?\" full path ("\\?\UNC\server\share\..."
// for a network path). A path the system reads as a device ("\\.\NUL" for
// "NUL") comes back as the system gives it, and one typed in the "\\?\" or
// "\\.\" form as it was typed.
std::wstring ExtendedFullPath(const std::wstring& typed, const TSystemFullPath& systemFullPath);

#ifdef _WIN32
// The same, with GetFullPathNameW.
std::wstring ExtendedFullPath(const std::wstring& typed);
#endif
