// The link check on a thread of its own: while the run converts a page and
// waits for the disk, the links of the page before it are looked up. Each
// page is read into a buffer, and its links (views into it) gathered beside
// it, which the check then holds until it is done, so that nothing is copied.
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

    // The buffer to read the next page and gather its links into: one that no
    // page being checked holds.
    TCheckedPage& Buffer();
    // The next page of the run, read into the buffer Buffer() gave last, is
    // handed over; false (and nothing handed over) when its folder can't be listed.
    bool Check(const TFilePath& page);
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
        TBuffer* Bytes;
        bool Last;
    };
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
    TBuffer* FNext = nullptr;      // the buffer Buffer() gave last
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TJob> FJobs;
    bool FWorking = false;  // the checking thread has a page
    std::size_t FDone = 0;  // pages processed
    std::vector<std::string> FOutOfMemory;
    bool FFinished = false;
    std::thread FThread;  // last: it starts once the rest is ready
};
