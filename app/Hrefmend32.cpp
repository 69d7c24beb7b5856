// The program's entry: the application, the main window, the message loop.
#include <windows.h>

#include <commctrl.h>

#include "app/Main.h"
#include "shell/ShellServices.h"
#include "vcl/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // OLE for the shell's menus and drags, and the shell's objects, until the program ends.
    const TShellSession shell;

    int exitCode = 0;
    {
        TApplication application;
        application.Title = "Hrefmend";
        application.HelpFile = "Hrefmend.hlp";
        try {
            TMainDlg mainDlg(nullptr);
            try {
                mainDlg.FormCreate();
            } catch (...) {
                application.HandleException();
            }
            application.Run(mainDlg);
        } catch (...) {
            application.HandleException();
            exitCode = 1;
        }
    }
    return exitCode;
}
