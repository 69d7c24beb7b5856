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

// Two copies take turns: the check of one page overlaps the conversion of
// the next. More (a few pages read ahead, up to 32 MiB) measured no faster and
// held 20 MB more.
constexpr std::size_t kBuffers = 2;

// Pages with up to this many links are checked on the run's thread when the
// check's thread is idle.
constexpr std::size_t kCheckedHereLinks = 100;

// Pages of this size or more are handed over, not copied.
constexpr std::size_t kSwappedBytes = 1 << 20;

}  // namespace

TLinkCheckWorker::TBuffer& TLinkCheckWorker::FreeBuffer()
{
    std::unique_lock lock(FLock);
    for (;;) {
        for (TBuffer& buffer : FBuffers)
            if (!buffer.Busy) return buffer;
        if (FBuffers.size() < kBuffers) return FBuffers.emplace_back();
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
    TBuffer& buffer = FreeBuffer();
    // A large page changes places with the buffer instead: copied, it would
    // be in fresh memory twice over (each large page a fault to be cleared),
    // and the cache it would keep warm is far smaller than it.
    if (read.Bytes.View().size() >= kSwappedBytes)
        std::swap(read, buffer.Page);
    else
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
