// Helpers for tests that drive real windows under Wine.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A folder of the test's own under the temporary folder, removed with its files at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    const std::string& Path() const { return FPath; }
    std::string Make(const std::string& name, const std::string& bytes) const;  // returns the file's path
    std::string MakeFolder(const std::string& name) const;
    std::vector<std::string> Names() const;  // the folder's entries, sorted

private:
    std::string FPath;
};

std::string ReadBytes(const std::string& path);
FILETIME LastWriteTime(const std::string& path);

// A message box as the user saw it.
struct SeenMessageBox {
    std::string Title;
    std::string Text;
    bool StopIcon = false;
    bool AnyIcon = false;
    int Buttons = 0;
};

// While it lives, answers every message box of this thread with OK and
// records it, and runs `OnTick` every few milliseconds of a modal loop.
class MessageBoxWatcher {
public:
    MessageBoxWatcher();
    ~MessageBoxWatcher();
    std::vector<SeenMessageBox> Boxes;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    UINT_PTR FTimer;
};

// Runs a function from the message queue: at the first time the code under
// test processes pending messages.
void PostToQueue(std::function<void()> action);

// Presses `key` with the modifiers held, as the keyboard does (SendInput):
// it reaches the focused window of the foreground one.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});

// A window's child controls, in creation order.
struct ChildInfo {
    HWND Window;
    std::string ClassName;
    std::string Text;
    RECT Rect;  // in the parent's client coordinates
    LONG Style;
};
std::vector<ChildInfo> ChildrenOf(HWND parent);
std::string FontFaceOf(HWND window, int* height = nullptr);
