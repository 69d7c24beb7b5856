/*
 * Supports window tests in three ways: it makes and removes a folder of files, answers message
 * boxes while a test waits on them, and queues actions or key presses for a message loop to
 * handle. A thread timer drives the answering: its tick enumerates the thread's windows and
 * records the boxes through a pointer that the living watcher sets. Queued actions travel as heap
 * pointers in messages to a hidden window. Both need the thread to handle messages, so nothing
 * happens while a test merely sleeps.
 */
#include "TestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

MessageBoxWatcher* Watcher = nullptr;

BOOL CALLBACK CollectBox(HWND window, LPARAM)
{
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the system's window class for dialogs, message boxes included. Returning TRUE
    // passes over other windows and lets the enumeration go on.
    if (std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
    SeenMessageBox box;
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    box.Title = text;
    GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
    box.Text = text;
    for (const ChildInfo& child : ChildrenOf(window)) {
        if (child.ClassName == "Button") ++box.Buttons;
        if (child.ClassName == "Static" && (child.Style & SS_TYPEMASK) == SS_ICON) {
            HICON icon = reinterpret_cast<HICON>(SendMessageA(child.Window, STM_GETICON, 0, 0));
            box.AnyIcon = box.AnyIcon || (icon != nullptr && IsWindowVisible(child.Window));
            // LoadIcon with a null instance returns a shared system icon, so comparing handles is
            // enough to recognise the stop sign.
            box.StopIcon = box.StopIcon || icon == LoadIcon(nullptr, IDI_HAND);
        }
    }
    Watcher->Boxes.push_back(box);
    // Posted rather than sent, so the box closes from its own loop after its texts and icons have
    // been read.
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

LRESULT CALLBACK QueueWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        // Takes over the function that PostToQueue allocated, so it is freed even when the action
        // throws.
        std::unique_ptr<std::function<void()>> action(reinterpret_cast<std::function<void()>*>(lParam));
        (*action)();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND QueueWindow()
{
    // Made on first use and then kept. Its messages go to the thread that made it, so the first
    // PostToQueue must come from the thread under test.
    static HWND window = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = QueueWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "HrefmendTestQueue";
        RegisterClassA(&wc);
        return CreateWindowA("HrefmendTestQueue", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }();
    return window;
}

}  // namespace

TempFolder::TempFolder(const std::string& name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    FPath = std::string(temp) + name + "-" + std::to_string(GetTickCount());
    CreateDirectoryA(FPath.c_str(), nullptr);
}

TempFolder::~TempFolder()
{
    for (const std::string& name : Names()) {
        const std::string path = FPath + "\\" + name;
        // A read-only file cannot be deleted, so the attributes are reset first. DeleteFileA fails
        // on a folder, which RemoveDirectoryA then takes.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
    }
    RemoveDirectoryA(FPath.c_str());
}

std::string TempFolder::Make(const std::string& name, const std::string& bytes) const
{
    const std::string path = FPath + "\\" + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

std::string TempFolder::MakeFolder(const std::string& name) const
{
    const std::string path = FPath + "\\" + name;
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((FPath + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<unreadable>";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

FILETIME LastWriteTime(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

MessageBoxWatcher::MessageBoxWatcher()
{
    Watcher = this;
    // Without a window, the tick is a WM_TIMER that DispatchMessage hands straight to Tick, so it
    // also runs inside a message box's own loop.
    FTimer = SetTimer(nullptr, 0, 20, &MessageBoxWatcher::Tick);
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    KillTimer(nullptr, FTimer);
    Watcher = nullptr;
}

void CALLBACK MessageBoxWatcher::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (Watcher) EnumThreadWindows(GetCurrentThreadId(), CollectBox, 0);
}

void PostToQueue(std::function<void()> action)
{
    PostMessageA(QueueWindow(), WM_APP, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(action))));
}

namespace {

BOOL CALLBACK CollectChild(HWND window, LPARAM data)
{
    auto* list = reinterpret_cast<std::vector<ChildInfo>*>(data);
    ChildInfo info{window, "", "", {}, GetWindowLongA(window, GWL_STYLE)};
    char text[512] = "";
    GetClassNameA(window, text, sizeof text);
    info.ClassName = text;
    GetWindowTextA(window, text, sizeof text);
    info.Text = text;
    GetWindowRect(window, &info.Rect);
    // The rectangle is converted as two points, from screen coordinates to the parent's client
    // area.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&info.Rect), 2);
    list->push_back(info);
    return TRUE;
}

}  // namespace

std::vector<ChildInfo> ChildrenOf(HWND parent)
{
    std::vector<ChildInfo> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

std::string FontFaceOf(HWND window, int* height)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    // A window drawing with the system font answers WM_GETFONT with null: the result is then empty
    // and `height` keeps its value.
    if (!font || !GetObjectA(font, sizeof lf, &lf)) return "";
    if (height) *height = lf.lfHeight;
    return lf.lfFaceName;
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers)
{
    std::vector<INPUT> inputs;
    const auto add = [&](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD modifier : modifiers) add(modifier, false);
    add(key, false);
    add(key, true);
    // Modifiers come up in reverse order: for Alt and Shift the sequence is Alt down, Shift down,
    // key down, key up, Shift up, Alt up.
    for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier) add(*modifier, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}
