// The Windows tests' entry: the application object the units expect, then GoogleTest.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "vcl/Application.h"

int main(int argc, char** argv)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    TApplication application;
    application.Title = "Hrefmend";
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
