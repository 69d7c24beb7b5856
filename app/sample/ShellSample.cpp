// ShellSample.exe: the browsing components in a window of their own, hosted
// as a program of any host would host them.
#include <windows.h>

#include <commctrl.h>

#include "app/sample/ShellSample.h"
#include "shellext/OleSession.h"
#include "vcl/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const TOleSession ole;  // the shell's menus and drags need it until the program ends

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
