// The link check on a thread of its own: while the run converts a page and
// waits for the disk, the links of the page before it are looked up. The run
// reads each page into a buffer of its own and gathers its links beside it;
// a copy of both goes to the check, so that the run's buffer stays in its own
// core's cache for the next page.
// Folders are listed on the run's thread, so that their failures are reported
// in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/LinkCheck.h"
#include "cli/LinkRead.h"

class TLinkCheckWorker {
public:
    // After each page, the findings `order` allows go to `write`.
    TLinkCheckWorker(TLinkChecker& checker, TFindingsOrder& order, TFindingsStore::TWrite write);
    ~TLinkCheckWorker();
    TLinkCheckWorker(const TLinkCheckWorker&) = delete;
    TLinkCheckWorker& operator=(const TLinkCheckWorker&) = delete;

    // The next page of the run, read into `read` with its links, is checked:
    // here, when it is small and the check's thread is idle, or else there,
    // from a copy (`read` takes the next page meanwhile). False (and nothing
    // checked) when its folder can't be listed.
    bool Check(const TFilePath& page, TCheckedPage& read);
    // The next page of the run is not checked (it could not be read).
    void Skip();
    // Waits until every page handed over is checked. Returns the pages that
    // could not be checked for want of memory.
    std::vector<std::string> Finish();

private:
    struct TBuffer {
        TCheckedPage Page;
        bool Busy = false;  // held by a page handed over
    };
    struct TJob {
        TFilePath Page;
        const TLinkChecker::TListing* Listing;  // null: a page not checked
        TCheckedPage* Read;                     // its bytes and links
        TBuffer* Held;                          // the buffer that holds them, if one of FBuffers
        bool Last;
    };
    // A buffer that no page being checked holds, for a page of `size` bytes.
    TBuffer& FreeBuffer(std::size_t size);
    // Whether the run's thread may check the next page itself: the checking thread is idle.
    bool TakeTurn();
    void Push(TJob job);
    // Checks a page (on either thread, one at a time, in the run's order) and
    // writes the findings its turn allows.
    void Process(const TJob& job);
    void Run();

    TLinkChecker& FChecker;
    TFindingsOrder& FOrder;
    const TFindingsStore::TWrite FWrite;
    std::deque<TBuffer> FBuffers;  // a deque: a buffer stays where it is as the next is made
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TJob> FJobs;
    bool FWorking = false;  // the checking thread has a page
    std::size_t FDone = 0;  // pages processed
    std::vector<std::string> FOutOfMemory;
    bool FFinished = false;
    std::thread FThread;  // last: it starts once the rest is ready
};
