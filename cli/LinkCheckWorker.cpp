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

// Pages read ahead of the check: at most so many buffers, and no new one once
// they hold so many bytes together (a buffer keeps the size of the largest
// page it held).
constexpr std::size_t kMostBuffers = 64;
constexpr std::size_t kMostBufferBytes = 32u << 20;

}  // namespace

TFileStoreBytes& TLinkCheckWorker::Buffer()
{
    std::unique_lock lock(FLock);
    for (;;) {
        std::size_t bytes = 0;
        for (TBuffer& buffer : FBuffers) {
            if (!buffer.Busy) {
                FNext = &buffer;
                return buffer.Bytes;
            }
            bytes += buffer.Bytes.Capacity();
        }
        if (FBuffers.size() < 2 || (FBuffers.size() < kMostBuffers && bytes < kMostBufferBytes)) {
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
