// The link check on threads of its own: while the run converts pages and
// waits for the disk, the links of the pages before them are looked up. Each
// page is read into a buffer with its links gathered beside it, and a copy of
// both goes to the check, made on the thread that read the page while it is
// in that core's cache, and written past the cache: the reading thread's
// buffer stays in its own core's cache for its next page (a buffer the check
// had read would have to be taken back from the check's cache line by line).
// Pages are shared out among a few checking threads (lanes), each with its
// own findings and its own URLs kept from page to page of a folder: a page
// goes to the lane that holds the least, a lane that had pages of another
// folder last counted as holding more. Findings are merged in path order as
// they are written.
// Folders are listed on the run's thread, so that their failures are reported
// in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/LinkCheck.h"
#include "cli/LinkRead.h"

class TLinkCheckWorker {
public:
    // After each page, the findings `order` allows go to `write`. `lanes`:
    // how many threads check pages (at least one).
    TLinkCheckWorker(TLinkChecker& checker, TFindingsOrder& order, TFindingsStore::TWrite write,
                     std::size_t lanes = DefaultLanes());
    ~TLinkCheckWorker();
    TLinkCheckWorker(const TLinkCheckWorker&) = delete;
    TLinkCheckWorker& operator=(const TLinkCheckWorker&) = delete;

    // The checking threads a run uses: one for each core beside the run's
    // own, up to six (a page's check costs about as much as its conversion,
    // which runs on up to four); one on a single core.
    static std::size_t DefaultLanes();

    // The next page of the run, read into `read` with its links, is checked:
    // here, when it is small and the lane it goes to is idle, or else there,
    // from a copy (`read` takes the next page meanwhile; a large page's memory
    // goes to the check instead, and `read` gets other memory). The copies
    // not yet checked hold at most 16 MiB: a copy waits for room. False (and
    // nothing checked) when its folder can't be listed. Raises std::bad_alloc
    // when there is no memory for the copy (the page's turn is then the
    // caller's to pass over).
    bool Check(const TFilePath& page, TCheckedPage& read);
    // The next page of the run is not checked (it could not be read).
    void Skip();
    // Waits until every page handed over is checked. Returns the pages that
    // could not be checked for want of memory, in the run's order.
    std::vector<std::string> Finish();

private:
    // A copy of a page for a lane.
    struct TBuffer {
        TCheckedPage Page;
        std::size_t Size = 0;     // of the page it holds, while it is held
        bool Busy = false;        // held by a page handed over
        std::uint64_t LetGo = 0;  // when it was last let go, counted in copies let go
    };
    struct TJob {
        TFilePath Page;
        const TLinkChecker::TListing* Listing;
        const TCheckedPage* Read;  // its bytes and links
        TBuffer* Held;             // the buffer that holds them, if one of FBuffers
        std::size_t Index;         // the page's place in the run
        bool Last;
    };
    struct TLane {
        TLinkChecker* Checker = nullptr;
        std::deque<TJob> Jobs;
        bool Working = false;                        // its thread has a page
        std::size_t Held = 0;                        // bytes of its pages waiting or being checked
        const TLinkChecker::TListing* Folder = nullptr;  // of the last page it was given
        std::condition_variable Wake;
        std::thread Thread;
    };
    // A buffer that no page holds, for a page of `size` bytes, once there is
    // room for it; it is held from then on.
    TBuffer& FreeBuffer(std::size_t size);
    // The buffer takes another page (under FLock).
    void Let(TBuffer& buffer);
    // A held buffer with `read`'s page, copied, or taken for a large page.
    TBuffer& MakeCopy(TCheckedPage& read);
    // The lane for a page of the folder `listing`.
    TLane& LaneFor(const TLinkChecker::TListing* listing);
    // Checks a page on the lane's checker (on the lane's thread, or on the
    // run's while the lane is idle) and writes the findings its turn allows.
    void Process(TLane& lane, const TJob& job);
    // Notes that the page at `index` is checked, and writes what that allows.
    void Done(std::size_t index, const std::string& page);
    void OutOfMemory(std::size_t index, const std::string& page);
    void Run(TLane& lane);
    void Stop();

    TLinkChecker& FChecker;
    TFindingsOrder& FOrder;
    const TFindingsStore::TWrite FWrite;
    std::deque<TBuffer> FBuffers;  // a deque: a buffer stays where it is as the next is made
    std::mutex FLock;              // FBuffers' state, and the lanes' jobs and counts
    std::condition_variable FChanged;  // a lane finished a page
    std::deque<TLane> FLanes;
    std::size_t FNext = 0;  // the run's place: pages handed over or skipped
    std::mutex FOrderLock;  // FOrder, and the findings written early
    std::vector<std::pair<std::size_t, std::string>> FOutOfMemory;  // by the pages' places (under FLock)
    bool FFinished = false;
    std::uint64_t FLetGo = 0;     // copies let go (under FLock)
};
