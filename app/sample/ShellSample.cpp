// ShellSample.exe: the browsing components in a window of their own, hosted
// as a program of any host would host them.
#include <windows.h>

#include <commctrl.h>

#include "app/sample/ShellSample.h"
#include "shell/ShellServices.h"
#include "vcl/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // OLE for the shell's menus and drags, and the shell's objects, until the program ends.
    const TShellSession shell;

    int exitCode = 0;
    {
        TApplication application;
        application.Title = "ShellSample";
        try {
            TShellSampleForm form(nullptr);
            form.LinkShellCompanions();
            try {
                form.ShowCurrentDirectory();
            } catch (...) {
                application.HandleException();
            }
            application.Run(form);
        } catch (...) {
            application.HandleException();
            exitCode = 1;
        }
    }
    return exitCode;
}
