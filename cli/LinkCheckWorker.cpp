#include "cli/LinkCheckWorker.h"

#include <new>
#include <utility>

TLinkCheckWorker::TLinkCheckWorker(TLinkChecker& checker, TFindingsOrder& order, TFindingsStore::TWrite write)
    : FChecker(checker), FOrder(order), FWrite(std::move(write)), FThread([this] { Run(); })
{
}

TLinkCheckWorker::~TLinkCheckWorker()
{
    Finish();
}

namespace {

// The copies of pages waiting to be checked and being checked: the run goes
// on while the check takes longer over a large page, and waits once they
// hold this much.
constexpr std::size_t kBuffers = 64;
constexpr std::size_t kHeldBytes = 16 << 20;

// Pages with up to this many links are checked on the run's thread when the
// check's thread is idle.
constexpr std::size_t kCheckedHereLinks = 100;

}  // namespace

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
        for (TBuffer& buffer : FBuffers) {
            if (buffer.Busy) {
                held += buffer.Page.Bytes.View().size();
            } else if (buffer.Page.Bytes.Capacity() >= size) {
                fits = &buffer;
            } else if (!largest || buffer.Page.Bytes.Capacity() > largest->Page.Bytes.Capacity()) {
                largest = &buffer;
            }
        }
        if (held == 0 || held + size <= kHeldBytes) {
            if (fits) return *fits;
            if (FBuffers.size() < kBuffers) return FBuffers.emplace_back();
            if (largest) return *largest;
        }
        FChanged.wait(lock);
    }
}

bool TLinkCheckWorker::Check(const TFilePath& page, TCheckedPage& read)
{
    const TLinkChecker::TListing* listing = FChecker.ListingFor(page);
    if (!listing) return false;
    // A small page is checked here when the thread has nothing to do: waking
    // it would cost more than the check (a site has many pages of a few lines).
    if (read.Links.Count() <= kCheckedHereLinks && TakeTurn()) {
        Process({.Page = page, .Listing = listing, .Read = &read, .Held = nullptr, .Last = false});
        return true;
    }
    TBuffer& buffer = FreeBuffer(read.Bytes.View().size());
    CopyCheckedPage(read, buffer.Page);
    {
        const std::lock_guard lock(FLock);
        FJobs.push_back({.Page = page, .Listing = listing, .Read = &buffer.Page, .Held = &buffer, .Last = false});
        buffer.Busy = true;
    }
    FChanged.notify_all();
    return true;
}

void TLinkCheckWorker::Skip()
{
    TJob job{.Page = TFilePath(std::string()), .Listing = nullptr, .Read = nullptr, .Held = nullptr, .Last = false};
    if (TakeTurn())
        Process(job);
    else
        Push(std::move(job));
}

bool TLinkCheckWorker::TakeTurn()
{
    const std::lock_guard lock(FLock);
    // With no page waiting and none being checked, the thread touches nothing
    // of the checker's until the next page is pushed: this thread may.
    return !FWorking && FJobs.empty();
}

void TLinkCheckWorker::Push(TJob job)
{
    {
        const std::lock_guard lock(FLock);
        FJobs.push_back(std::move(job));
    }
    FChanged.notify_all();
}

std::vector<std::string> TLinkCheckWorker::Finish()
{
    if (!FFinished) {
        FFinished = true;
        Push({.Page = TFilePath(std::string()), .Listing = nullptr, .Read = nullptr, .Held = nullptr, .Last = true});
        FThread.join();
    }
    return std::exchange(FOutOfMemory, {});
}

void TLinkCheckWorker::Process(const TJob& job)
{
    try {
        if (job.Listing) FChecker.CheckLinks(job.Page, *job.Listing, job.Read->Links);
        if (FOrder.Done(FDone)) FChecker.WriteFindingsBefore(FOrder.Bound(), FWrite);
    } catch (const std::bad_alloc&) {
        FOutOfMemory.push_back(job.Page.Shown());
    }
    ++FDone;
}

void TLinkCheckWorker::Run()
{
    for (;;) {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return !FJobs.empty(); });
        TJob job = std::move(FJobs.front());
        FJobs.pop_front();
        FWorking = true;
        lock.unlock();
        if (job.Last) return;
        Process(job);
        lock.lock();
        FWorking = false;
        if (job.Held) job.Held->Busy = false;
        lock.unlock();
        FChanged.notify_all();
    }
}
