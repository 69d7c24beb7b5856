// The program's entry: the application, the main window, the message loop.
#include <windows.h>

#include <commctrl.h>

#include "app/Main.h"
#include "shellext/OleSession.h"
#include "vcl/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const TOleSession ole;  // for the shell's menus and drags, until the program ends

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
