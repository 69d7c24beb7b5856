#include "BigFolderBench.h"

#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShellTestSupport.h"
#include "bench/BenchClock.h"
#include "shell/FolderListing.h"
#include "shell/ShView.h"
#include "vcl/Application.h"
#include "vcl/ViewSupport.h"

namespace {

class TCustomListViewForBench : public TCustomListView {
public:
    using TCustomListView::TCustomListView;
};

// A header click, as the list's own column-click notice makes it.
class TBenchFileView : public TFileView {
public:
    using TFileView::TFileView;
    void ClickColumn(int column) { ColClick(column); }
};

// This process's resident bytes (Wine reports no private bytes).
double Resident()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.WorkingSetSize);
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// How long a message sent to `window` from another thread, `delay` seconds
// into `work`, waits for an answer: what a key or click meets during it.
double Latency(HWND window, double delay, const std::function<void()>& work)
{
    std::atomic<double> waited{-1};
    std::thread asker([&] {
        Sleep(static_cast<DWORD>(delay * 1000));
        const double sent = BenchNow();
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
        waited = BenchNow() - sent;
    });
    work();
    while (waited < 0) {
        Pump();
        Sleep(1);
    }
    asker.join();
    return waited;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int BigFolderBench(int pages, int visits, const std::string& folder)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    TApplication application;

    // Wine makes a file in a big folder slowly (each name is looked for among
    // all before it): a folder of a hundred thousand is best made outside.
    std::unique_ptr<TFixtureTree> made;
    if (folder.empty()) {
        made = std::make_unique<TFixtureTree>("BenchBig");
        for (int i = 0; i < pages; ++i)
            made->File("page" + std::to_string(i) + ".html", static_cast<std::size_t>(i % 3000));
    }
    TFixtureTree empty("BenchEmpty");
    const TPidl bigPidl = ParsePath(made ? made->Path() : folder);
    const TPidl emptyPidl = ParsePath(empty.Path());

    THostForm host;
    auto* list = new TBenchFileView(&host);
    list->SetParent(&host);
    list->SetBounds(0, 0, 600, 400);
    list->SetViewStyle(TViewStyle::vsReport);
    for (const char* extension : {".html", ".htm", ".shtml"}) list->Mask().Add(extension);
    host.Show();
    list->SetFolderPidl(emptyPidl.get());
    Pump();

    // The same move between two empty folders: what every figure below is beyond.
    std::vector<double> emptyMoves;
    for (int i = 0; i < 5; ++i) emptyMoves.push_back(Seconds([&] {
        list->SetFolderPidl(emptyPidl.get());
        Pump();
    }));
    const double emptyMove = Median(emptyMoves);

    // Where the resident growth goes: the shell's item lists alone (and what
    // the fill asks of each), and a plain list control holding as many items
    // with texts like the file list's, caption only for every second one;
    // measured first, before a freed heap can hide what they take.
    double enumerated = 0, perItemCalls = 0, plain = 0;
    {
        const double start = Resident();
        TComPtr<IShellFolder> shellFolder;
        DesktopFolder->BindToObject(bigPidl.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&shellFolder));
        TComPtr<IEnumIDList> items;
        shellFolder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items);
        std::vector<TPidl> held;
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        while (items->Next(1, &next, &fetched) == S_OK) held.emplace_back(next);
        enumerated = Resident() - start;
        const double asked = Resident();
        for (const TPidl& item : held) {
            std::wstring name;
            GetWideDisplayName(shellFolder.Get(), item.get(), SHGDN_INFOLDER | SHGDN_FORPARSING, name);
            LPCITEMIDLIST one = item.get();
            SFGAOF attributes = SFGAO_FOLDER | SFGAO_LINK;
            shellFolder->GetAttributesOf(1, &one, &attributes);
            WIN32_FIND_DATAA find{};
            SHGetDataFromIDListA(shellFolder.Get(), item.get(), SHGDFIL_FINDDATA, &find, sizeof find);
        }
        perItemCalls = Resident() - asked;
    }
    {
        auto* bare = new TCustomListViewForBench(&host);
        bare->SetParent(&host);
        bare->SetViewStyle(TViewStyle::vsReport);
        for (int c = 0; c < 4; ++c) bare->AddColumn();
        bare->Handle();
        const double start = Resident();
        {
            TUpdateLock<TListItems> lock(bare->Items());
            for (int i = 0; i < pages; ++i) {
                TListItems::TNewItem added;
                added.Caption = "page" + std::to_string(i) + ".html";
                if (i % 2) added.SubItems = {"       1KB", "HTML Document", "26/12/15 10:00"};
                bare->Items().Add(std::move(added));
            }
        }
        plain = Resident() - start;
        delete bare;
    }

    // The floor of a fill: the directory read alone, on its own thread, the
    // entries taken as they come (three times, the median).
    std::vector<double> reads;
    const std::string bigPath = made ? made->Path() : folder;  // ASCII
    for (int i = 0; i < 3; ++i) reads.push_back(Seconds([&] {
        TFolderReader reader(std::wstring(bigPath.begin(), bigPath.end()));
        std::vector<TDirectoryEntry> entries;
        while (reader.Take(entries))
            if (entries.empty()) WaitForSingleObject(reader.Ready(), 10);
    }));

    const double before = Resident();
    std::vector<double> fills, leaves, residents;
    double listed = 0;
    for (int visit = 0; visit < visits; ++visit) {
        fills.push_back(Seconds([&] {
            list->SetFolderPidl(bigPidl.get());
            Pump();
        }) - emptyMove);
        if (visit == 0) listed = Resident();
        leaves.push_back(Seconds([&] {
            list->SetFolderPidl(emptyPidl.get());
            Pump();
        }) - emptyMove);
        residents.push_back(Resident());
    }
    if (list->Items().Count() != 0) std::printf("the empty folder shows %d items\n", list->Items().Count());

    list->SetFolderPidl(bigPidl.get());
    Pump();
    const int count = list->Items().Count();
    if (count != pages) std::printf("the list shows %d items of %d\n", count, pages);
    // Every item selected one by one under one repaint lock, as the main window does.
    const double selectAll = Seconds([&] {
        {
            TUpdateLock<TListItems> lock(list->Items());
            for (int i = 0; i < list->Items().Count(); ++i) list->Items()[i]->SetSelected(true);
        }
        Pump();
    });
    if (list->SelCount() != count) std::printf("select all selected %d items\n", list->SelCount());
    // Then a plain click on the second row, through the queue: every other
    // row is dropped.
    RECT row{};
    row.left = LVIR_LABEL;
    SendMessageA(list->Handle(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    const double clickAfterAll = Seconds([&] {
        PostMessageA(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(list->Handle(), WM_LBUTTONUP, 0, at);
        Pump();
    });
    if (list->SelCount() != 1) std::printf("the click left %d items selected\n", list->SelCount());
    // A click on a row that was selected also begins the control's rename of
    // it once the double-click time has passed. All are selected again
    // before then, as the main window's Select all does it; then that time
    // passes (the queue left alone) and the queue's messages are let through.
    int notices = 0;
    list->OnChange = [&notices](TWinControl*, TListItem*) { ++notices; };
    const double selectAgain = Seconds([&] {
        {
            TUpdateLock<TListItems> lock(list->Items());
            list->SetAllSelected(true);
        }
        Pump();
    });
    Sleep(GetDoubleClickTime() + 200);
    const double renameTime = Seconds(Pump);
    list->OnChange = nullptr;
    if (list->SelCount() != count) std::printf("select all again left %d items selected\n", list->SelCount());
    if (SendMessageA(list->Handle(), LVM_GETEDITCONTROL, 0, 0)) {
        std::printf("a rename began\n");
        SendMessageA(list->Handle(), LVM_CANCELEDITLABEL, 0, 0);
        list->SetAllSelected(true);
        Pump();
    }
    // F2 with every row selected: the rename of the focused row alone.
    const double renameKey = Seconds([&] {
        PostMessageA(list->Handle(), WM_KEYDOWN, VK_F2, 1);
        PostMessageA(list->Handle(), WM_KEYUP, VK_F2, 0xC0000001);
        Pump();
    });
    if (!SendMessageA(list->Handle(), LVM_GETEDITCONTROL, 0, 0) || list->SelCount() != 1)
        std::printf("F2 left %d items selected, and no rename\n", list->SelCount());
    SendMessageA(list->Handle(), LVM_CANCELEDITLABEL, 0, 0);
    {
        TUpdateLock<TListItems> lock(list->Items());
        list->SetAllSelected(true);
    }
    Pump();
    double sorts[4];
    for (int column = 0; column < 4; ++column) sorts[column] = Seconds([&] {
        list->ClickColumn(column);
        Pump();
    });
    const double refresh = Seconds([&] {
        list->RefreshList();
        Pump();
    });
    list->SetFolderPidl(emptyPidl.get());
    Pump();
    const double waited = Latency(host.Handle(), 0.05, [&] { list->SetFolderPidl(bigPidl.get()); });
    Pump();

    const double mb = 1024.0 * 1024.0;
    std::printf("%d pages, %d visits (times beyond the same move between empty folders, %.3f s)\n", pages, visits,
                emptyMove);
    std::printf("  listed:      median %.3f s (first %.3f, min %.3f)\n", Median(fills), fills.front(),
                *std::min_element(fills.begin(), fills.end()));
    std::printf("  read alone:  median %.3f s (min %.3f): the directory's entries on the reading thread\n",
                Median(reads), *std::min_element(reads.begin(), reads.end()));
    std::printf("  left:        median %.3f s (first %.3f, min %.3f)\n", Median(leaves), leaves.front(),
                *std::min_element(leaves.begin(), leaves.end()));
    std::printf("  select all:  %.3f s; then a click on one row %.3f s\n", selectAll, clickAfterAll);
    std::printf("               then all again %.3f s, and past the double-click time %.3f s (%d change notices)\n",
                selectAgain, renameTime, notices);
    std::printf("               then F2 %.3f s\n", renameKey);
    std::printf("  sort:        name %.3f s, size %.3f s, type %.3f s, date %.3f s\n", sorts[0], sorts[1], sorts[2],
                sorts[3]);
    std::printf("  F5:          %.3f s\n", refresh);
    std::printf("  memory:      resident +%.1f MB (%.0f bytes per item)\n", (listed - before) / mb,
                (listed - before) / pages);
    std::printf("  of which:    the shell's item lists alone +%.1f MB (asking each its name, attributes and find data "
                "+%.1f MB more); a plain list control of as many items, every second with three sub-item texts, "
                "+%.1f MB\n",
                enumerated / mb, perItemCalls / mb, plain / mb);
    std::printf("  visits:      resident after leaving, first %.1f MB, last %.1f MB (growth %+.1f MB over %d visits)\n",
                residents.front() / mb, residents.back() / mb, (residents.back() - residents.front()) / mb, visits);
    std::printf("               after each:");
    for (double resident : residents) std::printf(" %.1f", resident / mb);
    std::printf(" MB\n");
    std::printf("  during a fill: a message sent 0.05 s in waited %.3f s\n", waited);
    return 0;
}
