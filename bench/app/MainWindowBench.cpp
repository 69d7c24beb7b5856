// What a person waits for in the main window, under Wine: Select all over a
// folder of pages, and the batch run against the console converter on the
// same pages. See ../README.md.
//
//   main_window_bench select PAGES [ROUNDS [FOLDER]]
//   main_window_bench batch PAGES KILOBYTES ROUNDS PATH\TO\hrefmend.exe
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Main.h"
#include "app/FolderSnapshot.h"
#include "app/VariDec.h"
#include "bench/BenchClock.h"
#include "conversion/ConvDisp.h"
#include "conversion/LinkData.h"
#include "shell/FileView.h"
#include "shell/FolderView.h"
#include "vcl/Application.h"
#include "vcl/StatusBar.h"
#include "vcl/StringList.h"
#include "vcl/ViewSupport.h"

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string TempPath(const std::string& name)
{
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + name;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void RemoveFolder(const std::string& folder)
{
    WIN32_FIND_DATAA find;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &find);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = find.cFileName;
            if (name != "." && name != "..") DeleteFileA((folder + "\\" + name).c_str());
        } while (FindNextFileA(search, &find));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// A page of about `bytes` bytes, one line in eight with a link to rewrite.
std::string Page(std::size_t bytes)
{
    std::string page;
    for (int line = 0; page.size() < bytes; ++line) {
        if (line % 8 == 0) page += "<p><a href=\"../pages/sub/page" + std::to_string(line) + ".html\">link</a></p>\n";
        else page += "<p>Some text of the page, long enough to look like a paragraph of a real one.</p>\n";
    }
    return page;
}

void MakePages(const std::string& folder, int count, std::size_t bytes)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string page = Page(bytes);
    for (int i = 0; i < count; ++i) WriteBytes(folder + "\\page" + std::to_string(i) + ".html", page);
}

// Select all over a folder of pages in the main window, with the status bar's
// refresh that follows it, ROUNDS times; in `given` when named (made beforehand, and left
// as it is: bench/app/select_all makes 100,000 pages from Linux in seconds),
// else in a folder of PAGES small pages made here.
int SelectAll(int pages, int rounds, const std::string& given)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Ovrel\\Hrefmend");
    const std::string folder = given.empty() ? TempPath("select-all-bench") : given;
    if (given.empty()) {
        RemoveFolder(folder);
        MakePages(folder, pages, 100);
    }
    SetCurrentDirectoryA(folder.c_str());
    {
        TMainDlg window(nullptr);
        const double fill = Seconds([&] {
            window.FormCreate();
            window.Show();
            Application->ProcessMessages();
        });
        // Every change notice the list sends its host during the burst.
        int notices = 0;
        const auto onChange = window.FileView->OnChange;
        window.FileView->OnChange = [&](TWinControl* sender, TListItem* item) {
            ++notices;
            if (onChange) onChange(sender, item);
        };
        if (window.FileView->Items().Count() < pages)
            std::printf("the list shows %d items of %s\n", window.FileView->Items().Count(),
                        window.FolderView->GetCurrentPath().c_str());
        std::printf("%d pages: list filled in %.2f s\n", pages, fill);
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            {
                TUpdateLock<TListItems> lock(window.FileView->Items());
                for (int i = 0; i < window.FileView->Items().Count(); ++i)
                    window.FileView->Items()[i]->SetSelected(false);
            }
            Application->ProcessMessages();
            notices = 0;
            double handler = 0;
            times.push_back(Seconds([&] {
                handler = Seconds([&] { window.AllSlctMenuItemClick(); });
                Application->ProcessMessages();
            }));
            // What a click right after meets: a message sent from another
            // thread, answered once the window's thread reads its queue again.
            std::atomic<double> answered{-1};
            std::thread clicker([&] {
                const double start = BenchNow();
                SendMessageA(window.Handle(), WM_NULL, 0, 0);
                answered = BenchNow() - start;
            });
            while (answered < 0) Application->ProcessMessages();
            clicker.join();
            // A Ctrl+click on one row then: its selection dropped, and the
            // status bar's refresh that follows.
            TListItems& rows = window.FileView->Items();
            TListItem* second = rows[rows.Count() - 1];  // a page (the folders come first)
            const double ctrlClick = Seconds([&] {
                second->SetSelected(false);
                Application->ProcessMessages();
            });
            const std::string droppedCount = window.StatusBar->PanelText(0);
            second->SetSelected(true);
            Application->ProcessMessages();
            std::printf("Select all %.3f s (its command %.3f s, the messages after it %.3f s; %d change notices); a "
                        "message sent after it answered in %.1f ms: %d selected, \"%s\" / \"%s\"; one row "
                        "dropped from it %.3f s (\"%s\")\n",
                        times.back(), handler, times.back() - handler, notices, answered * 1000,
                        window.FileView->SelCount(), window.StatusBar->PanelText(0).c_str(),
                        window.StatusBar->PanelText(1).c_str(), ctrlClick, droppedCount.c_str());
            std::fflush(stdout);
        }
        std::printf("Select all, median of %d: %.3f s\n", rounds, Median(times));
        {
            // After a change in the folder (a page written, as a conversion
            // does) the list's own facts no longer hold: Select all lists the
            // folder, and the rows dropped after it take the sizes from there.
            TListItems& rows = window.FileView->Items();
            const std::wstring page = window.FileView->ParsingPath(rows[rows.Count() - 1]);
            HANDLE file = CreateFileW(page.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            DWORD written = 0;
            if (file != INVALID_HANDLE_VALUE) {
                WriteFile(file, "\n", 1, &written, nullptr);
                CloseHandle(file);
            }
            Sleep(200);  // the change reaches the watch
            const double all = Seconds([&] {
                window.AllSlctMenuItemClick();
                Application->ProcessMessages();
            });
            std::vector<double> drops;
            for (int i = 1; i <= 3; ++i) {
                drops.push_back(Seconds([&] {
                    rows[rows.Count() - i]->SetSelected(false);
                    Application->ProcessMessages();
                }));
            }
            std::printf("after a page changed: Select all %.3f s (\"%s\"); rows dropped one by one %.3f, %.3f, %.3f s "
                        "(\"%s\")\n",
                        all, window.StatusBar->PanelText(1).c_str(), drops[0], drops[1], drops[2],
                        window.StatusBar->PanelText(0).c_str());
        }
        // What no change in the window can take away: one listing of the
        // folder (Select all lists it once, for the kinds and the sizes).
        const std::wstring listed = window.FileView->FolderParsingPath();
        std::printf("one listing of the folder: %.3f s\n", Seconds([&] { TFolderSnapshot listing(listed); }));
        // The status bar's refresh alone, over the same selection.
        const double refresh = Seconds([&] { window.UpdateStatusBar(); });
        std::printf("status bar refresh alone: %.3f s\n", refresh);
    }
    SetCurrentDirectoryA("C:\\");
    if (given.empty()) RemoveFolder(folder);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Ovrel\\Hrefmend");
    return 0;
}

// Answers the closing message box as soon as it is shown.
HHOOK BoxHook = nullptr;
LRESULT CALLBACK AnswerBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        char className[16] = "";
        GetClassNameA(reinterpret_cast<HWND>(wParam), className, sizeof className);
        if (std::string(className) == "#32770") PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(BoxHook, code, wParam, lParam);
}

double WindowRun(const std::string& folder, int pages)
{
    std::vector<TConversionItem> items;
    for (int i = 0; i < pages; ++i) items.push_back({"page" + std::to_string(i) + ".html", "", true});
    return Seconds([&] { RunConversion(folder, items, *LinkKeywords); });
}

double ConsoleRun(const std::string& converter, const std::string& folder)
{
    std::string command = "\"" + converter + "\" -q \"" + folder + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    return Seconds([&] {
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process)) {
            std::fprintf(stderr, "cannot start %s\n", converter.c_str());
            std::exit(1);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    });
}

// How long a click on 中止 waits before the run takes it: a second thread
// clicks the button while the run is busy and watches for the button to go grey.
double CancelLatency(const std::string& folder, int pages)
{
    std::atomic<double> latency{-1};
    std::thread clicker([&] {
        HWND dialog = nullptr;
        while (!(dialog = FindWindowA(nullptr, "変換"))) Sleep(1);
        Sleep(300);
        HWND button = FindWindowExA(dialog, nullptr, "Button", "中止(&C)");
        if (!button) return;
        const double start = BenchNow();
        PostMessageA(button, BM_CLICK, 0, 0);
        while (IsWindowEnabled(button) && IsWindow(button) && BenchNow() - start < 5) Sleep(0);
        latency = BenchNow() - start;
    });
    WindowRun(folder, pages);
    clicker.join();
    return latency;
}

int Batch(int pages, int kilobytes, int rounds, const std::string& converter)
{
    LinkKeywords = new TStringList;
    for (const char* keyword : kLinkKeywords) LinkKeywords->Add(keyword);
    BoxHook = SetWindowsHookExA(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
    const std::string folder = TempPath("batch-bench");
    std::vector<double> window, console;
    for (int round = 0; round < rounds; ++round) {
        RemoveFolder(folder);
        MakePages(folder, pages, static_cast<std::size_t>(kilobytes) * 1024);
        console.push_back(ConsoleRun(converter, folder));
        RemoveFolder(folder);
        MakePages(folder, pages, static_cast<std::size_t>(kilobytes) * 1024);
        window.push_back(WindowRun(folder, pages));
        std::printf("round %d: window %.2f s, console %.2f s\n", round + 1, window.back(), console.back());
        std::fflush(stdout);
    }
    RemoveFolder(folder);
    MakePages(folder, pages, static_cast<std::size_t>(kilobytes) * 1024);
    const double cancel = CancelLatency(folder, pages);
    RemoveFolder(folder);
    UnhookWindowsHookEx(BoxHook);
    std::printf("%d pages of %d KB, median of %d: window %.2f s, console %.2f s, ratio %.2f; Cancel answered in %.0f ms\n",
                pages, kilobytes, rounds, Median(window), Median(console), Median(window) / Median(console),
                cancel * 1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    OleInitialize(nullptr);
    TApplication application;
    application.Title = "Hrefmend";
    const std::string mode = argc > 1 ? argv[1] : "";
    int result = 2;
    if (mode == "select" && argc >= 3 && argc <= 5)
        result = SelectAll(std::atoi(argv[2]), argc >= 4 ? std::atoi(argv[3]) : 3, argc == 5 ? argv[4] : "");
    else if (mode == "batch" && argc == 6) result = Batch(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    else std::fprintf(stderr, "usage: main_window_bench select PAGES [ROUNDS [FOLDER]] | batch PAGES KILOBYTES ROUNDS HREFMEND_EXE\n");
    OleUninitialize();
    return result;
}
