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

#include "BigFolderBench.h"
#include "ShellTestSupport.h"
#include "bench/BenchClock.h"
#include "shell/FolderListing.h"
#include "shell/ShView.h"
#include "vcl/ViewSupport.h"
#include "vcl/Application.h"

namespace {

// A list control with nothing of the file list's own folder filling, so PerCallTable can time the
// cost of inserting rows by itself.
class TCustomListViewForBench : public TCustomListView {
public:
    using TCustomListView::TCustomListView;
};

// Binding starts at DesktopFolder, so `pidl` must be absolute. The result code is not looked at
// and the callers use the pointer at once, so it must also name a folder that exists. Once main
// has made its desktop proxy, binding passes through that.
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
    // One item is asked for per call. Next answers S_OK for as long as it hands one over and
    // something else at the end, which stops the loop.
    while (items->Next(1, &next, &fetched) == S_OK) {
        TPidl item(next);
        std::string parsing, caption;
        // The parsing name keeps the extension, which the display name asked for below can lack
        // when the shell hides known extensions, so one cannot stand in for the other.
        GetDisplayName(folder.Get(), item.get(), SHGDN_INFOLDER | SHGDN_FORPARSING, parsing);
        LPCITEMIDLIST one = item.get();
        // GetAttributesOf reads this mask as the question and writes the answer over it, so it has
        // to be set again for each item.
        SFGAOF attributes = SFGAO_FOLDER | SFGAO_LINK;
        folder->GetAttributesOf(1, &one, &attributes);
        GetDisplayName(folder.Get(), item.get(), SHGDN_INFOLDER, caption);
        // SHGetFileInfoA with SHGFI_PIDL needs an absolute id list, while the enumeration gives
        // ones relative to the folder, so the two are joined first. The join is part of the
        // measured cost.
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
    // Without SHCONTF_NONFOLDERS only sub-folders come back, hidden ones among them.
    folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &items);
    LPITEMIDLIST next = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &next, &fetched) == S_OK) {
        TPidl item(next);
        std::string caption;
        GetDisplayName(folder.Get(), item.get(), SHGDN_INFOLDER, caption);
        TPidl full(ConcatPidls(folderPidl, item.get()));
        // A tree node shows one icon when closed and another when open, hence two lookups that
        // differ only in SHGFI_OPENICON.
        GetIconIndex(full.get(), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        GetIconIndex(full.get(), SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
        LPCITEMIDLIST one = item.get();
        // To answer this the shell may have to look inside the sub-folder, which can make it much
        // dearer than attributes held in the item itself.
        SFGAOF attributes = SFGAO_HASSUBFOLDER;
        folder->GetAttributesOf(1, &one, &attributes);
    }
}

// Each kind of call a fill can make, timed alone over every item of a folder:
// what each costs per item, so the floor of a fill can be named.
void PerCallTable(LPCITEMIDLIST folderPidl, const std::string& path, const char* what)
{
    TComPtr<IShellFolder> folder = Bind(folderPidl);
    std::vector<TPidl> items;
    // The items are kept as they are enumerated, so this figure includes the growth of the vector;
    // every later row then works on the same items without enumerating again.
    const double enumeration = Seconds([&] {
        TComPtr<IEnumIDList> list;
        folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &list);
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        while (list->Next(1, &next, &fetched) == S_OK) items.emplace_back(next);
    });
    // The divisor of most rows. The folder must not be empty, or the time per call has no meaning.
    const double n = static_cast<double>(items.size());
    std::vector<TPidl> fulls;
    // The absolute id lists are built ahead, outside any timing, so the SHGetFileInfoA rows show
    // that call alone. BareListCalls joins them inside its timing instead.
    for (const TPidl& item : items) fulls.emplace_back(ConcatPidls(folderPidl, item.get()));
    // Prints the total in milliseconds and the share of one call in microseconds: 0.5 s over
    // 10,000 calls gives 500.0 and 50.0.
    auto row = [&](const char* call, double seconds, double count) {
        std::printf("  | %-52s | %9.1f | %9.1f |\n", call, seconds * 1000, seconds * 1e6 / count);
    };
    // Times one pass over all items. The call goes through a std::function, so a little loop and
    // call overhead is in each row, which matters only for the cheapest ones.
    auto each = [&](const std::function<void(std::size_t)>& call) {
        return Seconds([&] {
            for (std::size_t i = 0; i < items.size(); ++i) call(i);
        });
    };
    std::printf("%s: %zu items\n  | call | ms in all | us per call |\n  |---|---|---|\n", what, items.size());
    row("EnumObjects + Next (one item a call)", enumeration, n);
    for (const auto& [name, flags] : std::vector<std::pair<const char*, DWORD>>{
             {"GetDisplayNameOf SHGDN_INFOLDER", SHGDN_INFOLDER},
             {"GetDisplayNameOf SHGDN_INFOLDER|SHGDN_FORPARSING", SHGDN_INFOLDER | SHGDN_FORPARSING},
             {"GetDisplayNameOf SHGDN_NORMAL", SHGDN_NORMAL}}) {
        // A plain copy, because before C++20 a lambda may not capture a structured binding such as
        // `flags`.
        const DWORD f = flags;
        row(name, each([&](std::size_t i) {
                std::string text;
                GetDisplayName(folder.Get(), items[i].get(), f, text);
            }), n);
    }
    row("GetAttributesOf SFGAO_FOLDER|SFGAO_LINK", each([&](std::size_t i) {
            LPCITEMIDLIST one = items[i].get();
            SFGAOF attributes = SFGAO_FOLDER | SFGAO_LINK;
            folder->GetAttributesOf(1, &one, &attributes);
        }), n);
    row("GetAttributesOf SFGAO_HASSUBFOLDER", each([&](std::size_t i) {
            LPCITEMIDLIST one = items[i].get();
            SFGAOF attributes = SFGAO_HASSUBFOLDER;
            folder->GetAttributesOf(1, &one, &attributes);
        }), n);
    // One buffer serves all the SHGetFileInfoA rows below; each call overwrites it and nothing
    // reads the answers.
    SHFILEINFOA info{};
    row("SHGetFileInfoA PIDL TYPENAME|SYSICONINDEX", each([&](std::size_t i) {
            SHGetFileInfoA(reinterpret_cast<LPCSTR>(fulls[i].get()), 0, &info, sizeof info,
                           SHGFI_PIDL | SHGFI_TYPENAME | SHGFI_SYSICONINDEX);
        }), n);
    row("SHGetFileInfoA PIDL TYPENAME", each([&](std::size_t i) {
            SHGetFileInfoA(reinterpret_cast<LPCSTR>(fulls[i].get()), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_TYPENAME);
        }), n);
    row("SHGetFileInfoA PIDL SYSICONINDEX|SMALLICON", each([&](std::size_t i) {
            SHGetFileInfoA(reinterpret_cast<LPCSTR>(fulls[i].get()), 0, &info, sizeof info,
                           SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        }), n);
    row("SHGetFileInfoA PIDL SYSICONINDEX|SMALLICON|OPENICON", each([&](std::size_t i) {
            SHGetFileInfoA(reinterpret_cast<LPCSTR>(fulls[i].get()), 0, &info, sizeof info,
                           SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
        }), n);
    // With SHGFI_USEFILEATTRIBUTES the shell goes by the extension and the given attributes and
    // needs no such file to exist. The same question is put once per item, so the row compares
    // directly with the lookups by id list above.
    row("SHGetFileInfoA \".html\" USEFILEATTRIBUTES TYPENAME|SYSICONINDEX", each([&](std::size_t) {
            SHGetFileInfoA(".html", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                           SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_SYSICONINDEX);
        }), n);
    row("SHGetDataFromIDListA SHGDFIL_FINDDATA", each([&](std::size_t i) {
            WIN32_FIND_DATAA find{};
            SHGetDataFromIDListA(folder.Get(), items[i].get(), SHGDFIL_FINDDATA, &find, sizeof find);
        }), n);
    std::size_t compared = 0;
    // Pointers are sorted rather than the id lists themselves, so moving elements costs next to
    // nothing and the comparisons dominate. They point into `items`, which must stay unchanged
    // meanwhile.
    std::vector<LPCITEMIDLIST> order;
    for (const TPidl& item : items) order.push_back(item.get());
    const double sorting = Seconds([&] {
        std::sort(order.begin(), order.end(), [&](LPCITEMIDLIST a, LPCITEMIDLIST b) {
            ++compared;
            // Strictly less than zero: std::sort needs equal items to compare false both ways
            // round.
            return CompareItemIDs(folder.Get(), a, b) < 0;
        });
    });
    // Divided by the comparisons made, not by the items, so this row too gives the cost of one
    // call.
    row("CompareIDs (std::sort of all items)", sorting, static_cast<double>(compared));
    std::printf("  (%zu comparisons)\n", compared);
    // Widens each char as it stands, which is right for ASCII paths only.
    std::wstring wide(path.begin(), path.end());
    // Making and destroying the listing is all that is timed; the count it is divided by comes
    // from the shell's enumeration above.
    row("FindFirstFileW/FindNextFileW, the whole folder (per item)", Seconds([&] { TFolderListing listing(wide); }), n);

    THostForm host;
    auto* list = new TCustomListViewForBench(&host);
    list->SetParent(&host);
    list->SetViewStyle(TViewStyle::vsReport);
    // One column for the caption and three for the sub-item texts added further down.
    for (int c = 0; c < 4; ++c) list->AddColumn();
    // Asks for the window before the timed rows, so that its creation does not land in the first
    // of them.
    list->Handle();
    row("GetPropA (what finds a window's object)", each([&](std::size_t) { GetPropA(list->Handle(), "x"); }), n);
    row("list-view insert, caption only (locked)", Seconds([&] {
            // The lock lives inside the timed lambda, so whatever its release sets off is counted
            // with the insertions.
            TUpdateLock<TListItems> lock(list->Items());
            for (std::size_t i = 0; i < items.size(); ++i) list->Items().Add("page" + std::to_string(i) + ".html");
        }), n);
    // Emptied between the two timings, so the second run also begins with no rows.
    list->Items().Clear();
    row("list-view insert (item, 3 sub-item texts; locked)", Seconds([&] {
            TUpdateLock<TListItems> lock(list->Items());
            for (std::size_t i = 0; i < items.size(); ++i) {
                TListItems::TNewItem added;
                added.Caption = "page" + std::to_string(i) + ".html";
                added.SubItems = {"       1KB", "HTML Document", "26/12/15 10:00"};
                list->Items().Add(std::move(added));
            }
        }), n);
}

// Prints each counted call with its share per item: 20,000 calls over 10,000 items show as 2.00.
// `items` must not be zero.
void PrintCalls(const TCallCounts& calls, double items)
{
    for (const auto& [name, count] : calls)
        std::printf("    %-28s %8zu  (%.2f per item)\n", name.c_str(), count, static_cast<double>(count) / items);
}

// The seconds of each round, one entry a round. PerItem stays empty unless the item-by-item fill
// was asked for. Print needs Bare and Ours to hold at least one entry each, so the tree-only run,
// which records no bare times, prints its own summary instead.
struct Timing {
    std::vector<double> Bare, Ours, PerItem;
    void Print(const char* what) const
    {
        // Takes its vector by value, so sorting leaves the rounds in their order. For an even
        // count it picks the upper of the two middle values: the second of three, the third of
        // four.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        // The ratio is ours over bare: medians of 3.0 s and 2.0 s give 1.50, and 1.00 would mean
        // nothing spent beyond the bare calls.
        std::printf("%s: bare per-item shell calls %.3f s (min %.3f), ours %.3f s (min %.3f), ratio of medians %.2f\n",
                    what, median(Bare), *std::min_element(Bare.begin(), Bare.end()), median(Ours),
                    *std::min_element(Ours.begin(), Ours.end()), median(Ours) / median(Bare));
        if (!PerItem.empty())
            std::printf("%s filled item by item (the fill before): %.3f s (min %.3f)\n", what, median(PerItem),
                        *std::min_element(PerItem.begin(), PerItem.end()));
    }
};

// Start-up as a form does it: a tree and a list made while their form loads,
// timed from the end of loading, with `desktopFiles` files on the desktop.
int StartUp(int rounds, int desktopFiles)
{
    char desktopPath[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, desktopPath, CSIDL_DESKTOPDIRECTORY, FALSE);
    std::vector<std::string> made;
    // The files go onto the real desktop folder once, before the first round; their paths are kept
    // so that the same ones can be deleted after the last.
    for (int i = 0; i < desktopFiles; ++i) {
        made.push_back(std::string(desktopPath) + "\\startup" + std::to_string(i) + ".html");
        // Closing the new handle at once leaves an empty file, which is enough to give the list a
        // row.
        CloseHandle(CreateFileA(made.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    std::vector<double> times;
    int items = 0, inserts = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round has a new form with its own tree and list, so none starts from controls
        // already filled.
        THostForm host;
        // Must come before the controls are made and linked, so that they meet a form still
        // loading, and what they put off until then falls into the timed EndLoading.
        host.BeginLoading();
        auto* tree = new TFolderView(&host);
        auto* list = new TFileView(&host);
        tree->SetParent(&host);
        list->SetParent(&host);
        tree->SetFileView(list);
        // Set back each round, so the printed figures are those of the last one. Insertions beyond
        // the item count would show rows added more than once: 500 items in 1,000 insertions means
        // two fills.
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

// The first argument is either a mode word, "big" or "startup", or the number of files. In the
// latter case the number of sub-folders, the rounds and an optional mode word follow, so that word
// counts only as the fourth argument, after all three numbers.
int main(int argc, char** argv)
{
    // Returns before anything below is set up, since BigFolderBench initialises the common
    // controls and makes a TApplication of its own.
    if (argc > 1 && std::string(argv[1]) == "big")
        return BigFolderBench(argc > 2 ? std::atoi(argv[2]) : 100000, argc > 3 ? std::atoi(argv[3]) : 10,
                              argc > 4 ? argv[4] : "");
    if (argc > 1 && std::string(argv[1]) == "startup") {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        TApplication application;
        return StartUp(argc > 2 ? std::atoi(argv[2]) : 5, argc > 3 ? std::atoi(argv[3]) : 500);
    }
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 5000;
    // At least one round is needed, as the medians and minimums at the end are taken from the
    // recorded times.
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    // "calls": only the table of each call's cost, for both folders.
    const bool callsOnly = argc > 4 && std::string(argv[4]) == "calls";
    // "before": the list also filled item by item, as it was filled before.
    const bool perItem = argc > 4 && std::string(argv[4]) == "before";
    // "tree": only the tree's first expansion, with no bare calls beside it
    // (those take minutes for 5,000 sub-folders) and no list.
    const bool treeOnly = argc > 4 && std::string(argv[4]) == "tree";
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    TApplication application;

    TFixtureTree listFolder("BenchList");
    // Every fourth file, from page0 on, is a .txt and the rest .html: 10,000 files give 2,500 and
    // 7,500. The tree-only run leaves this folder empty.
    for (int i = 0; i < (treeOnly ? 0 : files); ++i)
        listFolder.File("page" + std::to_string(i) + (i % 4 ? ".html" : ".txt"), i % 3000);
    TFixtureTree treeFolder("BenchTree");
    for (int i = 0; i < folders; ++i) treeFolder.Folder("dir" + std::to_string(i));
    TPidl listPidl = ParsePath(listFolder.Path());
    TPidl treePidl = ParsePath(treeFolder.Path());
    // Done before the counting proxy below exists, so the table's times carry none of its
    // overhead.
    if (callsOnly) {
        PerCallTable(listPidl.get(), listFolder.Path(), "files");
        PerCallTable(treePidl.get(), treeFolder.Path(), "folders");
        return 0;
    }

    TDesktopProxy desktop;  // every call of both sides goes through it, counted
    THostForm host;
    auto* list = new TFileView(&host);
    list->SetParent(&host);
    list->SetBounds(200, 0, 400, 400);
    list->SetViewStyle(TViewStyle::vsReport);
    // Fills the list once untimed, so each timed RefreshList refills a list that already shows
    // this folder.
    list->SetFolderPidl(listPidl.get());
    auto* tree = new TFolderView(&host);
    tree->SetParent(&host);
    tree->RefreshTree();

    Timing listTiming, treeTiming;
    TCallCounts listCalls, treeCalls;
    for (int round = 0; round < rounds; ++round) {
        if (!treeOnly) {
            // Bare calls and ours take turns within a round, so a machine growing slower or faster
            // during the run affects both sides alike.
            listTiming.Bare.push_back(Seconds([&] { BareListCalls(listPidl.get()); }));
            // The bare calls went through the same proxy, so their counts are dropped first. The
            // copy is taken straight after our fill, before the item-by-item one can add to it;
            // each round overwrites it, and the last is printed.
            desktop.Calls.clear();
            listTiming.Ours.push_back(Seconds([&] { list->RefreshList(); }));
            listCalls = desktop.Calls;
            if (perItem) {
                list->PerItemFill = true;
                listTiming.PerItem.push_back(Seconds([&] { list->RefreshList(); }));
                // Switched back, or the next round's own fill would also go item by item.
                list->PerItemFill = false;
            }
            treeTiming.Bare.push_back(Seconds([&] { BareTreeCalls(treePidl.get()); }));
        }
        // Rebuilds the tree so that the folder's node has not been expanded yet; otherwise only
        // the first round would time a first expansion. The node is looked up again afterwards, as
        // one from before the refresh may be gone.
        tree->RefreshTree();
        tree->SelectPath(treeFolder.Path());
        TTreeNode* node = tree->Selected();
        // Cleared only now, so the calls made by the refresh and by finding the path are not
        // counted as part of the expansion.
        desktop.Calls.clear();
        treeTiming.Ours.push_back(Seconds([&] { node->Expand(false); }));
        treeCalls = desktop.Calls;
        if (node->Count() != folders) std::printf("expansion gave %d nodes\n", node->Count());
        if (treeOnly) std::printf("round %d: FillChildNodes %.3f s\n", round + 1, treeTiming.Ours.back());
    }
    // No mask was set on this list, so the .txt files are expected in it as well.
    if (!treeOnly && list->Items().Count() != files) std::printf("list gave %d items\n", list->Items().Count());

    const double n = files, m = folders;
    if (treeOnly) {
        // Sorted in place, which puts the minimum in front and the median in the middle.
        std::sort(treeTiming.Ours.begin(), treeTiming.Ours.end());
        std::printf("%d sub-folders, %d rounds: FillChildNodes median %.3f s, min %.3f s\n", folders, rounds,
                    treeTiming.Ours[treeTiming.Ours.size() / 2], treeTiming.Ours.front());
        // The m log2 m figure is a yardstick for the number of comparisons a sort makes: 5,000
        // sub-folders give 61439.
        std::printf("  shell calls of one first expansion (m log2 m = %.0f):\n", m * std::log2(m));
        PrintCalls(treeCalls, m);
        return 0;
    }
    std::printf("%d files, %d sub-folders, %d rounds\n", files, folders, rounds);
    listTiming.Print("RefreshList");
    // The same yardstick for the list: 10,000 files give 132877, to set beside the comparison
    // calls counted below.
    std::printf("  shell calls of one RefreshList (n log2 n = %.0f):\n", n * std::log2(n));
    PrintCalls(listCalls, n);
    treeTiming.Print("FillChildNodes");
    std::printf("  shell calls of one first expansion (m log2 m = %.0f):\n", m * std::log2(m));
    PrintCalls(treeCalls, m);
    return 0;
}
