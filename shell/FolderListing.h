// A file-system folder's own directory, read in one pass: the attributes,
// size and last-write time of every entry by its name (a few bytes each: a
// folder may hold a hundred thousand). Reading it costs about as much as a few
// shell calls, and it holds what the shell's per-item find data lacks under
// some shells (sizes past 4 GiB).
#pragma once

#include <windows.h>

#include "base/SystemHandles.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// A drive path ("C:\...") or a network path ("\\server\share\..."): the
// folders a directory search can read. Parsing names of virtual folders
// ("::{...}") are not.
bool IsFileSystemPath(const std::wstring& path);

class TFolderListing {
public:
    TFolderListing() = default;
    // Reads the folder at `path` (a Windows path; anything else gives an empty
    // listing). `keep`, when given, picks the entries kept (the others are
    // only counted as read); `goOn`, when given, is asked after every entry,
    // and reading stops (the listing partial) once it answers false.
    using TKeep = bool (*)(const WIN32_FIND_DATAW& entry);
    explicit TFolderListing(const std::wstring& path, TKeep keep = nullptr, const std::function<bool()>& goOn = {});

    struct TEntry {
        DWORD Attributes;
        ULONGLONG Size;
        FILETIME LastWrite;
    };
    // The entry with exactly that name, or nullptr.
    const TEntry* Find(const std::wstring& name) const;
    bool Empty() const { return FEntries.empty(); }
    // Whether the folder was read (and held more than "." and ".."), whatever was kept.
    bool Read() const { return FRead; }
    // Whether the folder holds a desktop.ini (letter case ignored).
    bool HasDesktopIni() const { return FHasDesktopIni; }
    // Every entry by its name, in no particular order.
    const std::unordered_map<std::wstring, TEntry>& Entries() const { return FEntries; }

private:
    bool FHasDesktopIni = false;
    bool FRead = false;
    std::unordered_map<std::wstring, TEntry> FEntries;
};

// Tells whether anything in a folder changed since the watch began: an entry
// made, removed or renamed, or its attributes, size or write time changed
// (by this program or any other). What was read of the folder after the watch
// began is the folder as it stands until then. A folder that cannot be
// watched counts as changed.
class TFolderWatch {
public:
    explicit TFolderWatch(const std::wstring& path);
    // One call to the system.
    bool Changed() const;

private:
    TChangeHandle FWatch;
};

// A file-system folder's directory read on a thread of its own and handed
// over in batches: the window's thread answers its messages meanwhile, where
// the shell's own enumeration of a hundred thousand entries is one call of
// seconds. The thread only searches the directory (no shell, no COM); every
// entry but "." and ".." is handed over, hidden and system ones included.
struct TDirectoryEntry {
    std::wstring Name;
    DWORD Attributes;
    ULONGLONG Size;
    FILETIME LastWrite;
};

class TFolderReader {
public:
    using TEntry = TDirectoryEntry;
    explicit TFolderReader(const std::wstring& path);
    // Stops the read at its next entry and waits for the thread to end.
    ~TFolderReader();
    TFolderReader(const TFolderReader&) = delete;
    TFolderReader& operator=(const TFolderReader&) = delete;

    // Signalled while entries wait to be taken, and once the read is over.
    HANDLE Ready() const { return FReady.get(); }
    // Moves the entries read since the last call into `entries` (emptied
    // first). False once the read is over and every entry was taken.
    bool Take(std::vector<TEntry>& entries);
    // Once Take said false: whether the folder could not be read at all (as
    // opposed to read, empty).
    bool Failed() const { return FFailed; }

private:
    void Read(std::wstring folder);
    struct TEventCloser {
        void operator()(void* event) const { CloseHandle(event); }
    };
    std::unique_ptr<void, TEventCloser> FReady;
    std::mutex FLock;
    std::vector<TEntry> FPending;  // under FLock
    bool FOver = false;            // under FLock
    bool FFailed = false;          // written by the thread before FOver
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// A folder's directory read with a watch begun before it: while the watch
// sees no change, what the read gave is the folder as it stands. Beside the
// read, a thread of its own looks for the folder's desktop.ini (under Wine a
// search through every name of a folder that has none).
struct TWatchedRead {
    explicit TWatchedRead(const std::wstring& folder);
    std::wstring Folder;
    TFolderWatch Watch;
    // Whether the folder holds a desktop.ini (its files' captions are then the shell's).
    std::future<bool> HasDesktopIni;
    std::unique_ptr<TFolderReader> Reader;
};
