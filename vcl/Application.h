// The application object: title, message loop, processing of pending messages,
// the application's message window and its error report.
#pragma once

#include <windows.h>

#include <string>

#include "vcl/Exception.h"

class TForm;

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    std::string Title;
    std::string HelpFile;

    // Runs the message loop until the main form closes (or Terminate).
    void Run(TForm& mainForm);
    void Terminate();
    bool Terminated() const { return FTerminated; }

    TForm* MainForm() const { return FMainForm; }

    // Waits for one message and handles it.
    void HandleMessage();
    // Handles every message waiting in the queue, then returns.
    void ProcessMessages();
    // ProcessMessages, but only when some milliseconds have passed since the
    // last time: cheap enough to call after every line of a long job, while
    // the windows still answer promptly.
    void ProcessMessagesIfDue();

    // A system message box with the application's title, centred on the screen
    // and modal to the application's windows. Returns the button chosen.
    int MessageBox(const std::string& text, UINT flags = MB_OK);

    // The error report for the exception being handled: a stop icon, one OK
    // button, the message with "." appended when its last character sorts
    // after ".". Call from a catch block.
    void HandleException();
    void ShowException(const std::string& message);
    // The text ShowException shows for `message`.
    static std::string ErrorReportText(const std::string& message);

private:
    bool IsDialogKey(MSG& message);
    void Dispatch(MSG& message);
    TForm* FMainForm = nullptr;

    bool FTerminated = false;
    DWORD FLastProcessed = 0;
};

// The one application object of the process, set while it lives.
extern TApplication* Application;
