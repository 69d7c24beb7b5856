// The file list's fill: a plain file-system folder from its directory, read
// on a thread of its own, any other folder through the shell's enumeration;
// the queue's messages have their turn meanwhile.
#include "shell/FileView.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "shell/FileItem.h"
#include "shell/FileTexts.h"
#include "shell/FolderListing.h"
#include "shell/FolderView.h"
#include "shell/ItemKinds.h"
#include "shell/ShellServices.h"
#include "vcl/Application.h"
#include "vcl/ViewSupport.h"

namespace {

constexpr SHCONTF kListedItems = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
constexpr int kShortcutOverlay = 2;
// While a fill reads, the queue's messages have a turn this often, of at
// most this many messages.
constexpr DWORD kMessageTurnMs = 20;
constexpr int kMessagesPerTurn = 64;

// Only the bits asked for count: some shells answer with more.
SFGAOF AttributesOf(IShellFolder* folder, LPCITEMIDLIST item, SFGAOF wanted)
{
    SFGAOF attributes = wanted;
    if (FAILED(folder->GetAttributesOf(1, &item, &attributes))) return 0;
    return attributes & wanted;
}

// The entries whose facts an item's own find data may lack or cut short:
// folders (their kind depends on attributes the item may not carry), links
// and other reparse points, attributes past the low 16 bits (Wine's items keep
// no more), and sizes past 4 GiB (Wine's items keep the low 32 bits). For the
// rest the item's find data is the same; a folder of a hundred thousand
// pages keeps none of them, rather than every name once more for the fill.
bool ItemMayLackFacts(const WIN32_FIND_DATAW& entry)
{
    return entry.nFileSizeHigh != 0 || (entry.dwFileAttributes & ~DWORD{0xFFFF}) != 0 ||
           (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
}

// Hands the enumerator's items to `take` one a call (each list the taker's to
// keep or free) until it has no more, or `take` answers false.
template <typename TTake>
void TakeEachItem(IEnumIDList* items, TTake take)
{
    for (;;) {
        LPITEMIDLIST next = nullptr;
        ULONG fetched = 0;
        if (items->Next(1, &next, &fetched) != S_OK || !next) return;
        if (!take(TPidl(next))) return;
    }
}

}  // namespace

void TFileView::FolderUnreadable()
{
    // Back to the tree's previous folder, once: when that fails too (or
    // reaches no list), the list settles empty rather than showing items
    // of another folder or bouncing between the two.
    if (FFolderView && !FGoingBack) {
        const unsigned changes = FFolderChanges;
        FGoingBack = true;
        struct Reset { bool& Flag; ~Reset() { Flag = false; } } reset{FGoingBack};
        FFolderView->SetSelected(FFolderView->PreviousNode());
        if (FFolderChanges != changes) return;
    }
    ShowNoItems();
}

void TFileView::RefreshList()
{
    Fill(nullptr);
}

void TFileView::Fill(std::unique_ptr<TWatchedRead> early)
{
    const unsigned fill = ++FFills;
    FTotalFileSize = 0;
    FTotalFileSize64 = 0;
    FItemsFolder.clear();
    FDirectItems = false;
    FFolderWatch.reset();
    if (!FShellFolder) return;
    std::wstring folderPath;
    if (DesktopFolder) GetWideDisplayName(DesktopFolder.Get(), FFolderPidl.get(), SHGDN_FORPARSING, folderPath);
    // The desktop also shows items of other folders (the public desktop's).
    if (!IsEmptyPidl(FFolderPidl.get()) && IsFileSystemPath(folderPath)) FItemsFolder = folderPath;
    // A plain file-system folder is read from its directory on a thread of
    // its own (watched from before the read: while nothing changes, what the
    // read gives stays true); any other through the shell's enumeration.
    if (IsPlainFileSystemFolder()) {
        if (!early || early->Folder != FItemsFolder) early = std::make_unique<TWatchedRead>(FItemsFolder);
    } else {
        // A read begun for a folder listed otherwise ends here.
        early.reset();
    }
    TComPtr<IEnumIDList> items;
    if (!early && FAILED(FShellFolder->EnumObjects(Handle(), kListedItems, &items))) {
        FolderUnreadable();
        return;
    }
    // The queue's messages have their turn every few milliseconds while the
    // folder is read (a hundred thousand items take seconds): the window
    // answers keys and clicks. One that shows another folder, reads this one
    // again, or takes the list's window or the list itself away, ends this
    // reading at once; whatever it began has the list from then on.
    const std::shared_ptr<bool> alive = FAlive;
    const auto overtaken = [&] { return !*alive || FFills != fill || !HandleAllocated() || Application->Terminated(); };
    const DWORD began = GetTickCount();
    DWORD lastTurn = began - kMessageTurnMs;  // the first turn comes at once
    const std::function<bool()> letMessagesThrough = [&] {
        const DWORD now = GetTickCount();
        if (now - lastTurn < kMessageTurnMs) return !overtaken();
        lastTurn = now;
        // Only what was queued since the fill began: what was queued before
        // (a key typed ahead for a menu about to open, say) waits for the
        // end of the fill, as it always did. Sent messages are answered by
        // the look alone.
        MSG waiting;
        for (int handled = 0; handled < kMessagesPerTurn && !overtaken(); ++handled) {
            if (!PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE) || static_cast<LONG>(waiting.time - began) < 0) break;
            Application->HandleMessage();
        }
        return !overtaken();
    };
    TFillEnd end = TFillEnd::Whole;
    {
        struct Refresh {
            TFileView& View;
            const std::shared_ptr<bool>& Alive;
            Refresh(TFileView& view, const std::shared_ptr<bool>& alive) : View(view), Alive(alive) { View.BeginRefresh(); }
            ~Refresh()
            {
                if (*Alive) View.EndRefresh();
            }
        } refresh(*this, alive);
        auto icons = FShellFolder.As<IShellIcon>(IID_IShellIcon);
        const TLocaleSeparators separators = TLocaleSeparators::User();
        if (early) {
            FDirectItems = true;
            end = FillFromDirectory(*early, letMessagesThrough, icons.Get(), separators);
        }
        // A folder whose desktop.ini can rename its files: their captions are the shell's.
        if (end == TFillEnd::ForTheShell) {
            FDirectItems = false;
            early.reset();
            if (FAILED(FShellFolder->EnumObjects(Handle(), kListedItems, &items))) end = TFillEnd::Unreadable;
        }
        if (!early && end != TFillEnd::Unreadable) {
            // A shell that reports success without an enumerator has nothing to list.
            if (!items) return;
            const TComPtr<IShellFolder> shown = FShellFolder;
            const TFolderListing listing(folderPath, &ItemMayLackFacts, letMessagesThrough);
            if (overtaken()) return;
            TItemKinds kinds(shown.Get(), FFolderPidl.get(), listing.Read() ? folderPath : std::wstring(),
                             listing.HasDesktopIni());
            bool whole = true;
            TakeEachItem(items.Get(), [&](TPidl next) {
                AddItem(std::move(next), icons.Get(), separators, listing, kinds);
                return whole = letMessagesThrough();
            });
            if (!whole) return;
            SortByName();
        }
    }
    if (end == TFillEnd::Unreadable && *alive && FFills == fill) FolderUnreadable();
}

namespace {

// What the shell's name order is for a file-system folder's own items, told
// from the facts alone: folders first, then names ignoring case.
int CompareFacts(const TFileFacts& x, const TNameKey& xKey, const TFileFacts& y, const TNameKey& yKey)
{
    if (x.IsFolder != y.IsFolder) return x.IsFolder ? -1 : 1;
    return CompareKeyedNames(x.WideName, xKey, y.WideName, yKey);
}

// The same for two items of the list, times the name column's direction.
// `keys` holds the items' name keys by their places before the sort (which
// moves them only once it is over).
int CompareByFacts(TListItem* a, TListItem* b, LPARAM keys)
{
    const auto& key = *reinterpret_cast<const std::vector<TNameKey>*>(keys);
    return CompareFacts(static_cast<TFileItem*>(a)->Facts, key[static_cast<std::size_t>(a->Index())],
                        static_cast<TFileItem*>(b)->Facts, key[static_cast<std::size_t>(b->Index())]) *
           SortDirections[0];
}

}  // namespace

// A fill's items in the name order of their facts, kept so as they arrive:
// each batch sorted into a run of its own, and neighbouring runs merged
// whenever the newer one has grown to half the older one's length, as a
// merge sort would merge them, but spread over the read. An earlier item
// comes first among equals, as in a stable sort of the list in the order
// the items were added. Once the read is over only the few runs left are
// merged (about twice the items' number of steps).
class TFileView::TNameRuns {
public:
    // The longest run a batch makes.
    static constexpr int kRun = 256;
    // The items the list holds from `begin` to `end` (each with its place),
    // the next ones added, as a run.
    void Add(TCustomListView& view, int begin, int end)
    {
        std::vector<TKeyed> run;
        run.reserve(static_cast<std::size_t>(end - begin));
        for (int i = begin; i < end; ++i) {
            auto* item = static_cast<TFileItem*>(view.Items()[i]);
            run.push_back(TKeyed{item, i, NameKeyOf(item->Facts.WideName)});
        }
        std::stable_sort(run.begin(), run.end(), Before);
        FRuns.push_back(std::move(run));
        while (FRuns.size() >= 2 && FRuns[FRuns.size() - 2].size() <= 2 * FRuns.back().size()) MergeLastTwo();
    }

    // The items in that order: empty unless the list holds exactly the
    // items added, in the order added.
    std::vector<TListItem*> Order(TCustomListView& view)
    {
        while (FRuns.size() >= 2) MergeLastTwo();
        std::vector<TListItem*> order;
        if (FRuns.empty() || FRuns.front().size() != static_cast<std::size_t>(view.Items().Count())) return order;
        order.reserve(FRuns.front().size());
        for (const TKeyed& keyed : FRuns.front()) {
            if (view.Items()[keyed.Added] != keyed.Item) return {};
            order.push_back(keyed.Item);
        }
        return order;
    }

private:
    struct TKeyed {
        TFileItem* Item;
        int Added;  // its place in the list when it was added
        TNameKey Key;
    };
    static bool Before(const TKeyed& a, const TKeyed& b)
    {
        return CompareFacts(a.Item->Facts, a.Key, b.Item->Facts, b.Key) < 0;
    }
    void MergeLastTwo()
    {
        std::vector<TKeyed> newer = std::move(FRuns.back());
        FRuns.pop_back();
        std::vector<TKeyed>& older = FRuns.back();
        std::vector<TKeyed> merged;
        merged.reserve(older.size() + newer.size());
        // std::merge takes the first range's item among equals.
        std::merge(older.begin(), older.end(), newer.begin(), newer.end(), std::back_inserter(merged), Before);
        older = std::move(merged);
    }
    std::vector<std::vector<TKeyed>> FRuns;
};

void TFileView::SortByName()
{
    // A sort through the shell asks it about n log n pairs (1.7 million for
    // a hundred thousand items, a microsecond or two each under Wine). The
    // facts give its order as a rule; the shell then checks each pair of
    // neighbours, and sorts itself wherever its order is another.
    {
        // Each name is compared some seventeen times: its first characters
        // are folded once, into a key.
        std::vector<TNameKey> keys;
        keys.reserve(static_cast<std::size_t>(Items().Count()));
        for (int i = 0; i < Items().Count(); ++i) keys.push_back(NameKeyOf(static_cast<TFileItem*>(Items()[i])->Facts.WideName));
        CustomSort(&CompareByFacts, reinterpret_cast<LPARAM>(&keys));
    }
    CheckNameOrder();
}

void TFileView::SortByName(TNameRuns& runs, unsigned itemChanges)
{
    // The runs hold the order SortByName gives while nothing but the fill
    // changed the items or their names and the direction is still ascending.
    std::vector<TListItem*> order;
    if (itemChanges == FItemChanges && SortDirections[0] == 1) order = runs.Order(*this);
    if (order.empty() && Items().Count() != 0) {
        SortByName();
        return;
    }
    Reorder(std::move(order));
    CheckNameOrder();
}

void TFileView::CheckNameOrder()
{
    const auto folder = reinterpret_cast<LPARAM>(FShellFolder.Get());
    // Items read from a directory have no lists to check every pair with:
    // the shell checks the first pairs and pairs spread over the list (a
    // shell that orders numbers by value differs from the rule within the
    // first few dozen of numbered names). Where it differs, every item gets
    // its list and the shell orders them all.
    if (FDirectItems && ShellAgreesOnSample()) return;
    if (FDirectItems)
        for (int i = 0; i < Items().Count(); ++i) ItemPidl(Items()[i]);
    if (!InOrder(&CompareByName, folder)) CustomSort(&CompareByName, folder);
}

bool TFileView::ShellAgreesOnSample()
{
    constexpr int kPairs = 64;
    const auto folder = reinterpret_cast<LPARAM>(FShellFolder.Get());
    const int count = Items().Count();
    const auto agrees = [&](int second) {
        TListItem* a = Items()[second - 1];
        TListItem* b = Items()[second];
        return !ItemPidl(a) || !ItemPidl(b) || CompareByName(a, b, folder) <= 0;
    };
    for (int i = 1; i < count && i <= kPairs; ++i)
        if (!agrees(i)) return false;
    for (int k = 1; k < kPairs && count > 2 * kPairs; ++k)
        if (!agrees(static_cast<int>(static_cast<long long>(count) * k / kPairs))) return false;
    return true;
}

void TFileView::AddItem(TPidl next, IShellIcon* icons, const TLocaleSeparators& separators,
                        const TFolderListing& listing, TItemKinds& kinds)
{
    TPendingItem pending{std::move(next), {}};
    LPCITEMIDLIST item = pending.Pidl.get();
    IShellFolder* folder = FShellFolder.Get();
    // The name in its folder, extension included: all the mask needs. Asked
    // for in UTF-16 once; the mask tests its ANSI form.
    std::wstring wideParsingName;
    GetWideDisplayName(folder, item, SHGDN_INFOLDER | SHGDN_FORPARSING, wideParsingName);
    const std::string parsingName = ViewText(wideParsingName.c_str(), true);
    const SFGAOF attributes = AttributesOf(folder, item, SFGAO_FOLDER | SFGAO_LINK);
    const bool isFolder = (attributes & SFGAO_FOLDER) != 0;
    if (!PassesMask(FMask, isFolder, parsingName)) return;
    pending.Facts.WideName = LastWidePart(wideParsingName);
    pending.Facts.IsFolder = isFolder;

    WIN32_FIND_DATAA find{};
    const bool found = SUCCEEDED(SHGetDataFromIDListA(folder, item, SHGDFIL_FINDDATA, &find, sizeof find));
    int icon = -1;
    if (icons && icons->GetIconOf(item, GIL_FORSHELL, &icon) != S_OK) icon = -1;
    TItemLook look;
    if (PerItemFill) TItemKinds::DescribeAlone(folder, FFolderPidl.get(), item, icon, look);
    else {
        // The directory's own entry is the truer one where the shell's item
        // data is incomplete. A folder that is not in it (the desktop also
        // shows folders of other directories) is looked at alone.
        const TFolderListing::TEntry* entry = listing.Find(pending.Facts.WideName);
        const DWORD* fileAttributes =
            entry ? &entry->Attributes : (found && !isFolder ? &find.dwFileAttributes : nullptr);
        kinds.Describe([item] { return item; }, parsingName.substr(LastPartStart(parsingName)), pending.Facts.WideName, isFolder,
                       fileAttributes, icon, look);
    }

    TListItems::TNewItem added;
    added.Caption = std::move(look.Caption);
    added.ImageIndex = look.Icon == -1 ? I_IMAGENONE : look.Icon;
    added.OverlayIndex = (attributes & SFGAO_LINK) ? kShortcutOverlay : 0;
    std::string sizeText, dateText;
    if (found) {
        dateText = DateText(find.ftLastWriteTime, separators);
        sizeText = SizeText(find.nFileSizeLow, separators);
        FTotalFileSize += find.nFileSizeLow;
        pending.Facts.HasFindData = true;
        pending.Facts.Size = (static_cast<ULONGLONG>(find.nFileSizeHigh) << 32) | find.nFileSizeLow;
        pending.Facts.LastWrite = find.ftLastWriteTime;
        // Some shells keep only the low 32 bits of a size in the item: the
        // directory's own entry has all of it.
        if (const TFolderListing::TEntry* entry = listing.Find(pending.Facts.WideName))
            if (static_cast<DWORD>(entry->Size) == find.nFileSizeLow) pending.Facts.Size = entry->Size;
        FTotalFileSize64 += pending.Facts.Size;
    }
    added.SubItems = {isFolder ? std::string() : sizeText, std::move(look.TypeName), dateText};
    AddPending(pending, std::move(added));
}

namespace {

// The system's own class of plain file-system folders.
const CLSID kFileSystemFolder = {0xF3364BA0, 0x65B9, 0x11CE, {0xA9, 0xBA, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};

// An item keeps its time stamp as a DOS date and time (in two-second steps):
// the list shows and sorts by that, as it does for the shell's items.
FILETIME AsAnItemKeepsIt(const FILETIME& time)
{
    WORD date = 0, clock = 0;
    FileTimeToDosDateTime(&time, &date, &clock);
    FILETIME kept{};
    DosDateTimeToFileTime(date, clock, &kept);
    return kept;
}

// The list the folder's enumeration would hand out for the entry `name`.
TPidl ItemOfName(IShellFolder* folder, const std::wstring& name)
{
    std::wstring text = name;
    ULONG eaten = 0;
    TPidl item;
    if (FAILED(folder->ParseDisplayName(nullptr, nullptr, text.data(), &eaten, &PidlOut(item), nullptr))) return {};
    return item;
}

}  // namespace

bool TFileView::IsPlainFileSystemFolder() const
{
    if (PerItemFill || FItemsFolder.empty() || !FShellFolder) return false;
    // Only the shell's plain file-system folders list exactly their entries
    // (an extension's folder, a compressed file or a namespace junction may
    // show anything).
    const auto persist = FShellFolder.As<IPersist>(IID_IPersist);
    CLSID folderClass{};
    return persist && SUCCEEDED(persist->GetClassID(&folderClass)) && IsEqualCLSID(folderClass, kFileSystemFolder);
}

struct TFileView::TEntryContext {
    TItemKinds Kinds;
    IShellIcon* Icons;
    const TLocaleSeparators& Separators;
    // What the shell says a file of each extension (as spelt) is: a folder
    // to it (a compressed file, say), a link. Asked of the first file of each.
    std::map<std::wstring, SFGAOF> FileAttributes;
    // The last date text and the minute it shows (the local time is asked of
    // the system for each new minute only: files written together share it).
    ULONGLONG TextMinute = ~ULONGLONG{0};
    std::string MinuteText;
    // The names the shell's enumeration hands out, read the first time an
    // entry is both hidden and system: with hidden items asked for, one shell
    // lists those too and another leaves them out unless told to show them.
    std::unique_ptr<std::unordered_set<std::wstring>> ShellNames;
    const std::string& DateOf(const FILETIME& written)
    {
        constexpr ULONGLONG kTicksPerMinute = 60ULL * 10000000ULL;
        const ULONGLONG minute = ((static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime) /
                                 kTicksPerMinute;
        if (minute != TextMinute) {
            MinuteText = DateText(written, Separators);
            TextMinute = minute;
        }
        return MinuteText;
    }
};

TFileView::TFillEnd TFileView::FillFromDirectory(TWatchedRead& read, const std::function<bool()>& goOn,
                                                 IShellIcon* icons, const TLocaleSeparators& separators)
{
    // No entry becomes an item before the look for a desktop.ini has found none.
    for (;;) {
        if (!goOn()) return TFillEnd::Overtaken;
        if (read.HasDesktopIni.wait_for(std::chrono::milliseconds(kMessageTurnMs / 2)) == std::future_status::ready)
            break;
    }
    if (read.HasDesktopIni.get()) return TFillEnd::ForTheShell;
    FFolderWatch = std::make_unique<TFolderWatch>(std::move(read.Watch));
    TFolderReader& reader = *read.Reader;
    TEntryContext context{TItemKinds(FShellFolder.Get(), FFolderPidl.get(), FItemsFolder, false), icons, separators,
                          {}, ~ULONGLONG{0}, {}, nullptr};
    std::vector<TDirectoryEntry> entries;
    // The items in name order as they come, while the read goes on: what
    // the queue's messages do to the items meanwhile (delete or rename one,
    // sort them) is counted, and the sort is then made anew at the end.
    TNameRuns runs;
    const unsigned itemChanges = FItemChanges;
    for (;;) {
        if (!goOn()) return TFillEnd::Overtaken;
        if (!reader.Take(entries)) break;
        if (entries.empty()) {
            // Waits for the next entries no longer than a message turn.
            WaitForSingleObject(reader.Ready(), kMessageTurnMs / 2);
            continue;
        }
        const int first = Items().Count();
        for (const TDirectoryEntry& entry : entries) {
            AddEntry(entry, context);
            if (!goOn()) return TFillEnd::Overtaken;
        }
        // The messages' turn between runs, too (a backlog of entries makes many).
        for (int begin = first; begin < Items().Count() && FItemChanges == itemChanges; begin += TNameRuns::kRun) {
            runs.Add(*this, begin, std::min(begin + TNameRuns::kRun, Items().Count()));
            if (!goOn()) return TFillEnd::Overtaken;
        }
    }
    if (reader.Failed()) return TFillEnd::Unreadable;
    SortByName(runs, itemChanges);
    return TFillEnd::Whole;
}

bool TFileView::ShellListsEntry(const TDirectoryEntry& entry, TEntryContext& context)
{
    constexpr DWORD kHiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if ((entry.Attributes & kHiddenSystem) != kHiddenSystem) return true;
    if (!context.ShellNames) {
        context.ShellNames = std::make_unique<std::unordered_set<std::wstring>>();
        TComPtr<IEnumIDList> items;
        // A shell that cannot enumerate the folder now lists nothing of it:
        // the entry is shown rather than lost from view.
        if (FAILED(FShellFolder->EnumObjects(Handle(), kListedItems, &items)) || !items) return true;
        TakeEachItem(items.Get(), [&](TPidl item) {
            std::wstring name;
            if (GetWideDisplayName(FShellFolder.Get(), item.get(), SHGDN_INFOLDER | SHGDN_FORPARSING, name))
                context.ShellNames->insert(LastWidePart(name));
            return true;
        });
    }
    return context.ShellNames->count(entry.Name) != 0;
}

void TFileView::AddEntry(const TDirectoryEntry& entry, TEntryContext& context)
{
    if (!ShellListsEntry(entry, context)) return;
    TPendingItem pending{TPidl(), {}};
    IShellFolder* folder = FShellFolder.Get();
    // The item's list, made only when the shell must be asked about it; an
    // entry gone meanwhile has none and is not listed.
    bool gone = false;
    const auto item = [&]() -> LPCITEMIDLIST {
        if (!pending.Pidl && !gone) {
            pending.Pidl = ItemOfName(folder, entry.Name);
            gone = !pending.Pidl;
        }
        return pending.Pidl.get();
    };
    const bool directory = (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    SFGAOF attributes = SFGAO_FOLDER;
    if (!directory) {
        const std::size_t dot = entry.Name.find_last_of(L'.');
        const std::wstring extension = dot == std::wstring::npos ? std::wstring() : entry.Name.substr(dot);
        const auto known = context.FileAttributes.find(extension);
        if (known != context.FileAttributes.end()) attributes = known->second;
        else {
            if (!item()) return;
            attributes = AttributesOf(folder, item(), SFGAO_FOLDER | SFGAO_LINK);
            context.FileAttributes.emplace(extension, attributes);
        }
    }
    const bool isFolder = (attributes & SFGAO_FOLDER) != 0;
    const std::string fileName = ViewText(entry.Name.c_str(), true);
    if (!PassesMask(FMask, isFolder, fileName)) return;
    pending.Facts.WideName = entry.Name;
    pending.Facts.IsFolder = isFolder;

    int icon = -1;
    if (context.Icons && (!item() || context.Icons->GetIconOf(item(), GIL_FORSHELL, &icon) != S_OK)) icon = -1;
    TItemLook look;
    context.Kinds.Describe(item, fileName, entry.Name, isFolder, &entry.Attributes, icon, look);
    if (gone) return;

    TListItems::TNewItem added;
    added.Caption = std::move(look.Caption);
    added.ImageIndex = look.Icon == -1 ? I_IMAGENONE : look.Icon;
    added.OverlayIndex = (attributes & SFGAO_LINK) ? kShortcutOverlay : 0;
    pending.Facts.HasFindData = true;
    pending.Facts.Attributes = entry.Attributes;
    pending.Facts.Size = entry.Size;
    pending.Facts.LastWrite = AsAnItemKeepsIt(entry.LastWrite);
    FTotalFileSize += static_cast<DWORD>(entry.Size);
    FTotalFileSize64 += entry.Size;
    added.SubItems = {isFolder ? std::string() : SizeText(static_cast<DWORD>(entry.Size), context.Separators),
                      std::move(look.TypeName), context.DateOf(pending.Facts.LastWrite)};
    AddPending(pending, std::move(added));
}

void TFileView::AddPending(TPendingItem& pending, TListItems::TNewItem added)
{
    added.Data = pending.Pidl.get();
    FPendingItem = &pending;
    struct Done {
        TPendingItem*& Pending;
        ~Done() { Pending = nullptr; }
    } done{FPendingItem};
    Items().Add(std::move(added));
}

LPCITEMIDLIST TFileView::ItemPidl(TListItem* item)
{
    if (!item || item->ListView() != this) return nullptr;
    if (!item->Data && FDirectItems && FShellFolder) {
        const TFileFacts& facts = static_cast<TFileItem*>(item)->Facts;
        if (!facts.WideName.empty()) item->Data = ItemOfName(FShellFolder.Get(), facts.WideName).release();
    }
    return static_cast<LPCITEMIDLIST>(item->Data);
}
