// How much the file list's fill and the tree's first expansion cost beyond the
// shell calls they cannot avoid, over real folders under Wine. See README.md.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/ShView.h"
#include "vcl/Application.h"

namespace {

double Seconds(const std::function<void()>& work)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

TComPtr<IShellFolder> Bind(LPCITEMIDLIST pidl)
{
    TComPtr<IShellFolder> folder;
    DesktopFolder->BindToObject(pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
    return folder;
}

// The calls a fill cannot do without, one item at a time: enumeration, both
// names, attributes, find data, and type name with icon in one lookup.
void BareListCalls(LPCITEMIDLIST folderPidl)
{
    TComPtr<IShellFolder> folder = Bind(folderPidl);
    TComPtr<IEnumIDList> items;
    folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items);
    LPITEMIDLIST next = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &next, &fetched) == S_OK) {
        TPidl item(next);
        std::string parsing, caption;
        GetDisplayName(folder.Get(), item.get(), SHGDN_INFOLDER | SHGDN_FORPARSING, parsing);
        LPCITEMIDLIST one = item.get();
        SFGAOF attributes = SFGAO_FOLDER | SFGAO_LINK;
        folder->GetAttributesOf(1, &one, &attributes);
        GetDisplayName(folder.Get(), item.get(), SHGDN_INFOLDER, caption);
        TPidl full(ConcatPidls(folderPidl, item.get()));
        SHFILEINFOA info{};
        SHGetFileInfoA(reinterpret_cast<LPCSTR>(full.get()), 0, &info, sizeof info,
                       SHGFI_TYPENAME | SHGFI_PIDL | SHGFI_SYSICONINDEX);
        WIN32_FIND_DATAA find{};
        SHGetDataFromIDListA(folder.Get(), item.get(), SHGDFIL_FINDDATA, &find, sizeof find);
    }
}

// What a child node needs of the shell: enumeration, its name, both icons
// (no IShellIcon under Wine), and whether it has sub-folders.
void BareTreeCalls(LPCITEMIDLIST folderPidl)
{
    TComPtr<IShellFolder> folder = Bind(folderPidl);
    TComPtr<IEnumIDList> items;
    folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &items);
    LPITEMIDLIST next = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &next, &fetched) == S_OK) {
        TPidl item(next);
        std::string caption;
        GetDisplayName(folder.Get(), item.get(), SHGDN_INFOLDER, caption);
        TPidl full(ConcatPidls(folderPidl, item.get()));
        GetIconIndex(full.get(), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        GetIconIndex(full.get(), SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
        LPCITEMIDLIST one = item.get();
        SFGAOF attributes = SFGAO_HASSUBFOLDER;
        folder->GetAttributesOf(1, &one, &attributes);
    }
}

void PrintCalls(const TCallCounts& calls, double items)
{
    for (const auto& [name, count] : calls)
        std::printf("    %-28s %8zu  (%.2f per item)\n", name.c_str(), count, static_cast<double>(count) / items);
}

struct Timing {
    std::vector<double> Bare, Ours;
    void Print(const char* what) const
    {
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("%s: bare shell calls %.3f s (min %.3f), ours %.3f s (min %.3f), ratio of medians %.2f\n", what,
                    median(Bare), *std::min_element(Bare.begin(), Bare.end()), median(Ours),
                    *std::min_element(Ours.begin(), Ours.end()), median(Ours) / median(Bare));
    }
};

// Start-up as a form does it: a tree and a list made while their form loads,
// timed from the end of loading, with `desktopFiles` files on the desktop.
int StartUp(int rounds, int desktopFiles)
{
    char desktopPath[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, desktopPath, CSIDL_DESKTOPDIRECTORY, FALSE);
    std::vector<std::string> made;
    for (int i = 0; i < desktopFiles; ++i) {
        made.push_back(std::string(desktopPath) + "\\startup" + std::to_string(i) + ".html");
        CloseHandle(CreateFileA(made.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    std::vector<double> times;
    int items = 0, inserts = 0;
    for (int round = 0; round < rounds; ++round) {
        THostForm host;
        host.BeginLoading();
        auto* tree = new TFolderView(&host);
        auto* list = new TFileView(&host);
        tree->SetParent(&host);
        list->SetParent(&host);
        tree->SetFileView(list);
        inserts = 0;
        list->OnInsert = [&](TWinControl*, TListItem*) { ++inserts; };
        times.push_back(Seconds([&] { host.EndLoading(); }));
        items = list->Items().Count();
    }
    for (const std::string& path : made) DeleteFileA(path.c_str());
    std::sort(times.begin(), times.end());
    std::printf("start-up, %d files on the desktop, %d rounds: median %.3f s (minimum %.3f s); "
                "the list took %d items in %d insertions\n",
                desktopFiles, rounds, times[times.size() / 2], times.front(), items, inserts);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "startup") {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        TApplication application;
        return StartUp(argc > 2 ? std::atoi(argv[2]) : 5, argc > 3 ? std::atoi(argv[3]) : 500);
    }
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    TApplication application;

    TFixtureTree listFolder("BenchList");
    for (int i = 0; i < files; ++i) listFolder.File("page" + std::to_string(i) + (i % 4 ? ".html" : ".txt"), i % 3000);
    TFixtureTree treeFolder("BenchTree");
    for (int i = 0; i < folders; ++i) treeFolder.Folder("dir" + std::to_string(i));
    TPidl listPidl = ParsePath(listFolder.Path());
    TPidl treePidl = ParsePath(treeFolder.Path());

    TDesktopProxy desktop;  // every call of both sides goes through it, counted
    THostForm host;
    auto* list = new TFileView(&host);
    list->SetParent(&host);
    list->SetBounds(200, 0, 400, 400);
    list->SetViewStyle(TViewStyle::vsReport);
    list->SetFolderPidl(listPidl.get());
    auto* tree = new TFolderView(&host);
    tree->SetParent(&host);
    tree->RefreshTree();

    Timing listTiming, treeTiming;
    TCallCounts listCalls, treeCalls;
    for (int round = 0; round < rounds; ++round) {
        listTiming.Bare.push_back(Seconds([&] { BareListCalls(listPidl.get()); }));
        desktop.Calls.clear();
        listTiming.Ours.push_back(Seconds([&] { list->RefreshList(); }));
        listCalls = desktop.Calls;

        treeTiming.Bare.push_back(Seconds([&] { BareTreeCalls(treePidl.get()); }));
        tree->RefreshTree();
        tree->SelectPath(treeFolder.Path());
        TTreeNode* node = tree->Selected();
        desktop.Calls.clear();
        treeTiming.Ours.push_back(Seconds([&] { node->Expand(false); }));
        treeCalls = desktop.Calls;
        if (node->Count() != folders) std::printf("expansion gave %d nodes\n", node->Count());
    }
    if (list->Items().Count() != files) std::printf("list gave %d items\n", list->Items().Count());

    const double n = files, m = folders;
    std::printf("%d files, %d sub-folders, %d rounds\n", files, folders, rounds);
    listTiming.Print("RefreshList");
    std::printf("  shell calls of one RefreshList (n log2 n = %.0f):\n", n * std::log2(n));
    PrintCalls(listCalls, n);
    treeTiming.Print("FillChildNodes");
    std::printf("  shell calls of one first expansion (m log2 m = %.0f):\n", m * std::log2(m));
    PrintCalls(treeCalls, m);
    return 0;
}
