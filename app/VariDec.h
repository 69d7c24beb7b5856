// The string lists the main window's units share.
#pragma once

#include "vcl/StringList.h"

// "HREF", "IMG SRC", "BACKGROUND": the attribute keywords whose links are rewritten.
extern TStringList* LinkKeywords;
// The last folders in which a conversion ran, newest first.
extern TStringList* FolderHistory;
