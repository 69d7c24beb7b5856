// The program's entry: the application, the main window, the message loop.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include "app/Main.h"
#include "vcl/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    OleInitialize(nullptr);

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
    OleUninitialize();
    return exitCode;
}
