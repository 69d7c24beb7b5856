#include "cli/LinkCheckWorker.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {

// The copies of pages waiting to be checked and being checked, on all lanes:
// the run goes on while the check takes longer over a large page, and waits
// once they hold this much.
constexpr std::size_t kBuffers = 64;
constexpr std::size_t kHeldBytes = 16 << 20;

// Pages with up to this many links are checked on the run's thread when the
// lane they go to is idle.
constexpr std::size_t kCheckedHereLinks = 100;

// A page of this size or more goes to the check in its own memory, not a copy.
constexpr std::size_t kTakenBytes = 2 << 20;

// A lane whose last page was another folder's counts as holding this much
// more: its first page of the folder looks up every URL again.
constexpr std::size_t kFolderChangeBytes = 512 << 10;

constexpr std::size_t kMostLanes = 6;

}  // namespace

std::size_t TLinkCheckWorker::DefaultLanes()
{
    const std::size_t cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, kMostLanes);
}

TLinkCheckWorker::TLinkCheckWorker(TLinkChecker& checker, TFindingsOrder& order, TFindingsStore::TWrite write,
                                   std::size_t lanes)
    : FChecker(checker), FOrder(order), FWrite(std::move(write))
{
    lanes = std::max<std::size_t>(lanes, 1);
    checker.SetLanes(lanes);
    for (std::size_t i = 0; i < lanes; ++i) {
        TLane& lane = FLanes.emplace_back();
        lane.Checker = &checker.Lane(i);
        try {
            lane.Thread = std::thread([this, &lane] { Run(lane); });
        } catch (const std::system_error&) {
            // The lanes that started do the work; with none there is no check.
            FLanes.pop_back();
            if (FLanes.empty()) throw;
            break;
        }
    }
}

TLinkCheckWorker::~TLinkCheckWorker()
{
    Stop();
}

TLinkCheckWorker::TBuffer& TLinkCheckWorker::FreeBuffer(std::size_t size)
{
    std::unique_lock lock(FLock);
    for (;;) {
        // A free one that holds the size already, else the largest free one
        // (or a new one while there may be more): a buffer that grows is
        // fresh memory, a fault for every page of it.
        TBuffer* fits = nullptr;
        TBuffer* largest = nullptr;
        std::size_t held = 0;  // bytes of the pages waiting or being checked
        // Of those, the one let go last: its memory is the likeliest to be in a cache.
        for (TBuffer& buffer : FBuffers) {
            if (buffer.Busy) {
                held += buffer.Size;
            } else if (buffer.Page.Bytes.Capacity() >= size) {
                if (!fits || buffer.LetGo > fits->LetGo) fits = &buffer;
            } else if (!largest || buffer.Page.Bytes.Capacity() > largest->Page.Bytes.Capacity()) {
                largest = &buffer;
            }
        }
        // Every page held is with a lane, which lets it go by itself.
        TBuffer* chosen = nullptr;
        if (held == 0 || held + size <= kHeldBytes) {
            if (fits)
                chosen = fits;
            else if (FBuffers.size() < kBuffers)
                chosen = &FBuffers.emplace_back();
            else
                chosen = largest;
        }
        if (chosen) {
            chosen->Busy = true;
            chosen->Size = size;
            return *chosen;
        }
        FChanged.wait(lock);
    }
}

void TLinkCheckWorker::Let(TBuffer& buffer)
{
    buffer.LetGo = ++FLetGo;
    buffer.Busy = false;
    buffer.Size = 0;
}

TLinkCheckWorker::TBuffer& TLinkCheckWorker::MakeCopy(TCheckedPage& read)
{
    TBuffer& buffer = FreeBuffer(read.Bytes.View().size());
    try {
        if (read.Bytes.View().size() >= kTakenBytes) {
            // The page's memory changes hands instead: fresh memory for a
            // copy costs more than the copy (about 1 ms a MiB here).
            std::swap(buffer.Page.Bytes, read.Bytes);
            buffer.Page.Links.CopyFrom(read.Links, buffer.Page.Bytes.View());
        } else {
            CopyCheckedPage(read, buffer.Page);
        }
    } catch (...) {
        {
            const std::lock_guard lock(FLock);
            Let(buffer);
        }
        FChanged.notify_all();
        throw;
    }
    return buffer;
}

TLinkCheckWorker::TLane& TLinkCheckWorker::LaneFor(const TLinkChecker::TListing* listing)
{
    TLane* best = nullptr;
    std::size_t bestLoad = 0;
    for (TLane& lane : FLanes) {
        const std::size_t load = lane.Held + (lane.Folder == listing ? 0 : kFolderChangeBytes);
        if (!best || load < bestLoad) {
            best = &lane;
            bestLoad = load;
        }
    }
    best->Folder = listing;
    return *best;
}

bool TLinkCheckWorker::Check(const TFilePath& page, TCheckedPage& read)
{
    const TLinkChecker::TListing* listing = FChecker.ListingFor(page);
    if (!listing) {
        Skip();
        return false;
    }
    const std::size_t index = FNext;  // taken once the page is handed over (a copy may fail)
    TLane* lane = nullptr;
    bool here = false;
    {
        const std::lock_guard lock(FLock);
        lane = &LaneFor(listing);
        // A small page is checked here when its lane has nothing to do: waking
        // it would cost more than the check (a site has many pages of a few
        // lines). With no page waiting and none being checked, the lane's
        // thread touches nothing of its checker's until the next is pushed.
        here = read.Links.Count() <= kCheckedHereLinks && !lane->Working && lane->Jobs.empty();
    }
    if (here) {
        FNext = index + 1;
        Process(*lane, {.Page = page, .Listing = listing, .Read = &read, .Held = nullptr, .Index = index, .Last = false});
        return true;
    }
    TBuffer& copy = MakeCopy(read);  // may raise: the page's turn is then passed over
    {
        const std::lock_guard lock(FLock);
        lane->Held += copy.Size;
        lane->Jobs.push_back({.Page = page, .Listing = listing, .Read = &copy.Page, .Held = &copy, .Index = index, .Last = false});
    }
    FNext = index + 1;
    lane->Wake.notify_one();
    return true;
}

void TLinkCheckWorker::Skip()
{
    Done(FNext++, std::string());
}

void TLinkCheckWorker::Stop()
{
    if (FFinished) return;
    FFinished = true;
    for (TLane& lane : FLanes) {
        {
            const std::lock_guard lock(FLock);
            lane.Jobs.push_back(
                {.Page = TFilePath(std::string()), .Listing = nullptr, .Read = nullptr, .Held = nullptr, .Index = 0, .Last = true});
        }
        lane.Wake.notify_one();
    }
    for (TLane& lane : FLanes) lane.Thread.join();
}

std::vector<std::string> TLinkCheckWorker::Finish()
{
    Stop();
    std::sort(FOutOfMemory.begin(), FOutOfMemory.end());
    std::vector<std::string> pages;
    for (auto& [index, page] : FOutOfMemory) pages.push_back(std::move(page));
    FOutOfMemory.clear();
    return pages;
}

void TLinkCheckWorker::Done(std::size_t index, const std::string& page)
{
    try {
        const std::lock_guard lock(FOrderLock);
        if (FOrder.Done(index)) FChecker.WriteFindingsBefore(FOrder.Bound(), FWrite);
    } catch (const std::bad_alloc&) {
        OutOfMemory(index, page);
    }
}

void TLinkCheckWorker::OutOfMemory(std::size_t index, const std::string& page)
{
    const std::lock_guard lock(FLock);
    FOutOfMemory.emplace_back(index, page);
}

void TLinkCheckWorker::Process(TLane& lane, const TJob& job)
{
    try {
        lane.Checker->CheckLinks(job.Page, *job.Listing, job.Read->Links, job.Index);
    } catch (const std::bad_alloc&) {
        OutOfMemory(job.Index, job.Page.Shown());
        return;  // its turn in the order is not taken: the findings wait for the end
    }
    Done(job.Index, job.Page.Shown());
}

void TLinkCheckWorker::Run(TLane& lane)
{
    for (;;) {
        std::unique_lock lock(FLock);
        lane.Wake.wait(lock, [&lane] { return !lane.Jobs.empty(); });
        TJob job = std::move(lane.Jobs.front());
        lane.Jobs.pop_front();
        lane.Working = true;
        lock.unlock();
        if (job.Last) return;
        Process(lane, job);
        lock.lock();
        lane.Working = false;
        lane.Held -= job.Held->Size;
        Let(*job.Held);
        lock.unlock();
        FChanged.notify_all();
    }
}
