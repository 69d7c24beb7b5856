/*
 * Reads a folder's directory entries in two ways and tells when the folder has changed since.
 * TFolderListing walks the search to its end on the calling thread, while TFolderReader does so on
 * its own thread and passes batches through a list and an event that Take empties. TWatchedRead
 * pairs such a reader with a TFolderWatch and a separate lookup of desktop.ini. Listing and watch
 * pass over paths that IsFileSystemPath rejects.
 */
#include "shell/FolderListing.h"

#include "base/SystemHandles.h"

#include <iterator>
#include <new>
#include <stdexcept>

bool IsFileSystemPath(const std::wstring& path)
{
    const auto letter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    // A drive path needs its backslash: "C:\" passes, "C:" and "C:name" do not.
    if (path.size() >= 3 && letter(path[0]) && path[1] == L':' && path[2] == L'\\') return true;
    // Network paths such as "\\server" pass; the "\\?\" and "\\.\" prefixes do not.
    return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' && path[2] != L'.';
}

TFolderListing::TFolderListing(const std::wstring& path, TKeep keep, const std::function<bool()>& goOn)
{
    if (!IsFileSystemPath(path)) return;
    WIN32_FIND_DATAW entry;
    const TFindHandle search = FindFolderEntries(path, entry);
    if (!search) return;
    do {
        const wchar_t* name = entry.cFileName;
        if (lstrcmpW(name, L".") == 0 || lstrcmpW(name, L"..") == 0) continue;
        if (lstrcmpiW(name, L"desktop.ini") == 0) FHasDesktopIni = true;
        // Set ahead of the filter, so it records that the folder held an entry even when keep
        // drops them all. The continue statements still run the loop's condition, so goOn is asked
        // after skipped entries too.
        FRead = true;
        if (keep && !keep(entry)) continue;
        // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301. The cast must
        // precede the shift, or the high half would be lost.
        FEntries.emplace(name, TEntry{entry.dwFileAttributes,
                                      (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow,
                                      entry.ftLastWriteTime});
    } while ((!goOn || goOn()) && FindNextFileW(search.Get(), &entry));
}

const TFolderListing::TEntry* TFolderListing::Find(const std::wstring& name) const
{
    const auto found = FEntries.find(name);
    return found == FEntries.end() ? nullptr : &found->second;
}

TFolderWatch::TFolderWatch(const std::wstring& path)
    : FWatch(IsFileSystemPath(path)
                 ? FindFirstChangeNotificationW(path.c_str(), FALSE,
                                                FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                                    FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                                    FILE_NOTIFY_CHANGE_LAST_WRITE)
                 : INVALID_HANDLE_VALUE)
{
}

// Polls with a zero timeout, so it never blocks. Having no watch, or a wait that fails, counts as
// a change.
bool TFolderWatch::Changed() const
{
    // The watch is signalled from the first change on (and never rearmed).
    return !FWatch || WaitForSingleObject(FWatch.Get(), 0) != WAIT_TIMEOUT;
}

namespace {

// Entries gathered on the reading thread before they are handed over in one step.
constexpr std::size_t kReadBatch = 256;

bool IsDotEntry(const wchar_t* name, std::size_t length)
{
    return (length == 1 && name[0] == L'.') || (length == 2 && name[0] == L'.' && name[1] == L'.');
}

enum class TReadEnd { Read, Failed };

// The folder through a search for "*" (under Wine as quick as the native
// directory query with a buffer of any size).
template <typename TAdd>
TReadEnd ReadBySearch(const std::wstring& folder, const std::atomic<bool>& stop, TAdd add)
{
    WIN32_FIND_DATAW entry;
    const TFindHandle search = FindFolderEntries(folder, entry);
    if (!search) {
        // A search that finds nothing is an empty folder, read successfully; other errors mean
        // failure.
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? TReadEnd::Read : TReadEnd::Failed;
    }
    do {
        const wchar_t* name = entry.cFileName;
        if (!IsDotEntry(name, wcslen(name)))
            add(std::wstring(name), entry.dwFileAttributes,
                (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow, entry.ftLastWriteTime);
    } while (!stop && FindNextFileW(search.Get(), &entry));
    return TReadEnd::Read;
}

}  // namespace

TFolderReader::TFolderReader(const std::wstring& path) : FReady(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    // Checked before the thread starts, because the destructor that joins it does not run when a
    // constructor throws.
    if (!FReady) throw std::runtime_error("no event for a folder's read");
    FThread = std::thread(&TFolderReader::Read, this, path);
}

TFolderReader::~TFolderReader()
{
    FStop = true;
    // The thread uses this object's members, so it must end before they go. It looks at FStop
    // between entries, so a call already under way is waited for.
    FThread.join();
}

void TFolderReader::Read(std::wstring folder)
{
    std::vector<TEntry> batch;
    const auto handOver = [&](bool over) {
        // The event is set under the same lock in which Take resets it, so a reset cannot wipe out
        // the signal for entries just added.
        const std::lock_guard<std::mutex> lock(FLock);
        if (FPending.empty()) FPending.swap(batch);
        else FPending.insert(FPending.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        batch.clear();
        FOver = over;
        SetEvent(FReady.get());
    };
    const auto add = [&](std::wstring name, DWORD attributes, ULONGLONG size, FILETIME written) {
        if (batch.empty()) batch.reserve(kReadBatch);
        batch.push_back(TEntry{std::move(name), attributes, size, written});
        // With 600 entries, two batches of 256 go out here and the last 88 with the closing call
        // in Read.
        if (batch.size() >= kReadBatch) handOver(false);
    };
    // Out of memory: the read ends as one that failed, and the list shows
    // nothing rather than a part.
    try {
        FFailed = ReadBySearch(folder, FStop, add) == TReadEnd::Failed;
    } catch (const std::bad_alloc&) {
        batch.clear();
        FFailed = true;
    }
    // Runs after a failure too, or the taker would wait forever. FFailed is written before this
    // lock is taken, so whoever sees FOver under the lock sees it as well.
    handOver(true);
}

bool TFolderReader::Take(std::vector<TEntry>& entries)
{
    entries.clear();
    const std::lock_guard<std::mutex> lock(FLock);
    entries.swap(FPending);
    // Once the read is over the event stays set, so later waits return at once. The last entries
    // still give true; the call after them gives false.
    if (!FOver) ResetEvent(FReady.get());
    return !entries.empty() || !FOver;
}

// The watch must be open before the reader starts, so that a change during the read is noticed.
// Members are initialised in the order the class declares them, whatever the order here.
TWatchedRead::TWatchedRead(const std::wstring& folder)
    : Folder(folder),
      Watch(folder),
      HasDesktopIni(std::async(std::launch::async,
                               [folder] {
                                   // Adds a backslash only where it is lacking: "C:\" and
                                   // "C:\Data" give "C:\desktop.ini" and "C:\Data\desktop.ini".
                                   const std::wstring ini =
                                       folder + (folder.back() == L'\\' ? L"" : L"\\") + L"desktop.ini";
                                   return GetFileAttributesW(ini.c_str()) != INVALID_FILE_ATTRIBUTES;
                               })),
      Reader(std::make_unique<TFolderReader>(folder))
{
}
