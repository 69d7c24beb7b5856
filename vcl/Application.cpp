#include "vcl/Application.h"

#include "vcl/Forms.h"

TApplication* Application = nullptr;

namespace {
// Pending messages are handled at least this often during long work.
constexpr DWORD kProcessIntervalMs = 20;
}

TApplication::TApplication()
{
    Application = this;
    FLastProcessed = GetTickCount();
}

TApplication::~TApplication()
{
    if (Application == this) Application = nullptr;
}

bool TApplication::IsDialogKey(MSG& message)
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(root));
    if (!form) return false;
    // A window procedure's exception must not unwind through the loop.
    try {
        if (form->IsShortCut(message)) return true;
    } catch (...) {
        HandleException();
        return true;
    }
    if (form->DialogKeys) return IsDialogMessageA(root, &message) != FALSE;
    return form->IsTabKey(message);
}

void TApplication::Dispatch(MSG& message)
{
    if (message.message == WM_QUIT) {
        FTerminated = true;
        return;
    }
    if (IsDialogKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

void TApplication::HandleMessage()
{
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
        FTerminated = true;
        return;
    }
    if (got > 0) Dispatch(message);
}

void TApplication::ProcessMessages()
{
    MSG message;
    while (!FTerminated && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) Dispatch(message);
    FLastProcessed = GetTickCount();
}

void TApplication::ProcessMessagesIfDue()
{
    if (GetTickCount() - FLastProcessed >= kProcessIntervalMs) ProcessMessages();
}

void TApplication::Run(TForm& mainForm)
{
    FMainForm = &mainForm;
    mainForm.Show();
    while (!FTerminated) HandleMessage();
    FMainForm = nullptr;
}

void TApplication::Terminate()
{
    FTerminated = true;
    PostQuitMessage(0);
}

int TApplication::MessageBox(const std::string& text, UINT flags)
{
    // No owner and task-modal: the box is centred on the screen, and every
    // window of this thread waits for it.
    return ::MessageBoxA(nullptr, text.c_str(), Title.c_str(), flags | MB_TASKMODAL | MB_SETFOREGROUND);
}

std::string TApplication::ErrorReportText(const std::string& message)
{
    if (message.empty()) return message;
    // The last character: in the ANSI code page a double-byte one starts with its lead byte.
    std::size_t last = 0;
    for (std::size_t i = 0; i < message.size();)
        last = i, i += IsDBCSLeadByte(static_cast<BYTE>(message[i])) ? 2 : 1;
    if (static_cast<unsigned char>(message[last]) > '.') return message + ".";
    return message;
}

void TApplication::ShowException(const std::string& message)
{
    MessageBox(ErrorReportText(message), MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException()
{
    try {
        throw;
    } catch (const Exception& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("Unknown error");
    }
}
