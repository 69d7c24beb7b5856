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

// Two buffers take turns: the check of one page overlaps the conversion of
// the next. More (a few pages read ahead, up to 32 MiB) measured no faster and
// held 20 MB more.
constexpr std::size_t kBuffers = 2;

}  // namespace

TFileStoreBytes& TLinkCheckWorker::Buffer()
{
    std::unique_lock lock(FLock);
    for (;;) {
        for (TBuffer& buffer : FBuffers) {
            if (!buffer.Busy) {
                FNext = &buffer;
                return buffer.Bytes;
            }
        }
        if (FBuffers.size() < kBuffers) {
            FNext = &FBuffers.emplace_back();
            return FNext->Bytes;
        }
        FChanged.wait(lock);
    }
}

bool TLinkCheckWorker::Check(const TFilePath& page)
{
    const TLinkChecker::TListing* listing = FChecker.ListingFor(page);
    if (!listing) return false;
    {
        const std::lock_guard lock(FLock);
        FJobs.push_back({.Page = page, .Listing = listing, .Bytes = FNext, .Last = false});
        FNext->Busy = true;
    }
    FChanged.notify_all();
    return true;
}

void TLinkCheckWorker::Skip()
{
    Push({.Page = TFilePath(std::string()), .Listing = nullptr, .Bytes = nullptr, .Last = false});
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
        Push({.Page = TFilePath(std::string()), .Listing = nullptr, .Bytes = nullptr, .Last = true});
        FThread.join();
    }
    return std::exchange(FOutOfMemory, {});
}

void TLinkCheckWorker::Run()
{
    for (std::size_t index = 0;; ++index) {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return !FJobs.empty(); });
        TJob job = std::move(FJobs.front());
        FJobs.pop_front();
        lock.unlock();
        if (job.Last) return;
        try {
            if (job.Listing) FChecker.CheckLinks(job.Page, *job.Listing, job.Bytes->Bytes.View());
            if (FOrder.Done(index)) FChecker.WriteFindingsBefore(FOrder.Bound(), FWrite);
        } catch (const std::bad_alloc&) {
            FOutOfMemory.push_back(job.Page.Shown());
        }
        if (job.Bytes) {
            lock.lock();
            job.Bytes->Busy = false;
            lock.unlock();
            FChanged.notify_all();
        }
    }
}
