// The tool bar's eight pictures, drawn in code: no bitmap files to keep in step.
#pragma once

#include <windows.h>

#include <commctrl.h>

// 0 exit, 1 history, 2 large icons, 3 small icons, 4 list, 5 details,
// 6 select all, 7 convert; 16 x 16, for buttons of 24 x 24.
HIMAGELIST CreateToolBarImages();
