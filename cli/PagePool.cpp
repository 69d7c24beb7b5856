#include "cli/PagePool.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

namespace {
// Outcomes that may wait for the run: enough for the threads to go on over
// hundreds of pages while one of them takes long over a large page.
constexpr std::size_t kOutcomes = 1024;
constexpr std::size_t kMostThreads = 4;
}  // namespace

TPagePool::TPagePool(std::size_t pages, std::size_t threads, TConvert convert)
    : FPages(pages), FConvert(std::move(convert))
{
    threads = std::min(threads, pages);
    FOutcomes.resize(threads ? std::clamp<std::size_t>(pages, 1, kOutcomes) : 1);
    FBuffers.resize(Slots(threads));
    for (std::size_t slot = 0; slot < FBuffers.size(); ++slot) {
        TBuffer& buffer = FBuffers[slot];
        buffer.Pool = this;
        buffer.Slot = slot;
        buffer.Read.Bytes.SetFillGate(&buffer);
    }
    for (std::size_t i = 0; i < threads; ++i) {
        try {
            FThreads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // the pages are shared among the threads there are, or converted on the run's
        }
    }
}

TPagePool::~TPagePool()
{
    {
        const std::lock_guard<std::mutex> hold(FLock);
        FStopping = true;
    }
    FChanged.notify_all();
    for (std::thread& thread : FThreads) thread.join();
}

std::size_t TPagePool::DefaultThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores <= 1) return 0;
    return std::min<std::size_t>(cores, kMostThreads);
}

bool TPagePool::CanTake() const
{
    if (FNextToConvert >= FPages || FOutcomes[FNextToConvert % FOutcomes.size()].Busy) return false;
    return std::any_of(FBuffers.begin(), FBuffers.end(), [](const TBuffer& buffer) { return buffer.Free; });
}

// The page and its buffer are taken together: every page taken has a buffer,
// so the one the run waits for never waits for one held by a later page.
TPagePool::TBuffer& TPagePool::Take(std::size_t& index)
{
    index = FNextToConvert++;
    TOutcome& outcome = OutcomeOf(index);
    outcome.Busy = true;
    outcome.Done = false;
    outcome.Index = index;
    TBuffer& buffer = *std::find_if(FBuffers.begin(), FBuffers.end(), [](const TBuffer& b) { return b.Free; });
    buffer.Free = false;
    buffer.Index = index;
    return buffer;
}

void TPagePool::Work()
{
    std::unique_lock<std::mutex> hold(FLock);
    for (;;) {
        FChanged.wait(hold, [this] { return FStopping || FNextToConvert >= FPages || CanTake(); });
        if (FStopping || FNextToConvert >= FPages) return;
        std::size_t index = 0;
        TBuffer& buffer = Take(index);
        hold.unlock();
        Convert(index, buffer, false);
        hold.lock();
        OutcomeOf(index).Done = true;
        Free(buffer);
        // The run is woken for the page it waits for alone: a page done
        // ahead of it would wake it for nothing, and take a core from the
        // threads that convert.
        if (index == FTaken) FPageReady.notify_one();
        FChanged.notify_all();
    }
}

void TPagePool::Convert(std::size_t index, TBuffer& buffer, bool onRunsThread)
{
    TConvertedPage& page = OutcomeOf(index).Page;
    page.Begin(onRunsThread ? &buffer.Read : nullptr);  // the buffer then takes no other page before the next
    try {
        FConvert(index, buffer.Slot, page, buffer.Read);
    } catch (...) {
        page.Fault = std::current_exception();
    }
}

TConvertedPage& TPagePool::Next()
{
    TOutcome& outcome = OutcomeOf(FTaken);
    if (FThreads.empty()) {
        std::unique_lock<std::mutex> hold(FLock);
        std::size_t index = 0;
        TBuffer& buffer = Take(index);
        hold.unlock();
        Convert(index, buffer, true);
        hold.lock();
        outcome.Done = true;  // the buffer is freed on Release: the run may read the page till then
    } else {
        std::unique_lock<std::mutex> hold(FLock);
        FPageReady.wait(hold, [&] { return outcome.Busy && outcome.Done && outcome.Index == FTaken; });
    }
    FHolding = true;
    if (outcome.Page.Fault) std::rethrow_exception(outcome.Page.Fault);
    return outcome.Page;
}

void TPagePool::Release()
{
    if (!FHolding) return;
    FHolding = false;
    TOutcome& outcome = OutcomeOf(FTaken);
    {
        // A content the run did not take is removed here, its page left as it was.
        TFileStoreBatch left;
        left.TakeOver(outcome.Page.Deferred);
    }
    {
        const std::lock_guard<std::mutex> hold(FLock);
        if (FThreads.empty()) Free(FBuffers.front());
        outcome.Page.Read = nullptr;
        outcome.Busy = false;
        outcome.Done = false;
        ++FTaken;
    }
    FChanged.notify_all();
}

void TPagePool::Free(TBuffer& buffer)
{
    if (buffer.Large) {
        if (buffer.Read.Bytes.Capacity() > FSpare.Capacity()) {
            FSpare = std::move(buffer.Read.Bytes);
        } else {
            buffer.Read.Bytes = TFileStoreBytes();
        }
        buffer.Read.Links = TPageLinks();
        buffer.Large = false;
        FLargeHeld -= buffer.LargeBytes;
        buffer.LargeBytes = 0;
    }
    buffer.Free = true;
}

// A buffer takes a large page ahead of the run's place while the large pages
// held leave room for it, so that two threads can each be busy with one;
// else it waits until the page is the one the run takes next (the pages
// before it are released by then, and their buffers freed).
void TPagePool::TBuffer::BeforeFilling(std::size_t capacity, bool keeping)
{
    TPagePool& pool = *Pool;
    if (capacity <= kSmallBytes || Large) return;
    std::unique_lock<std::mutex> hold(pool.FLock);
    pool.FChanged.wait(hold, [&] {
        return pool.FStopping || pool.FTaken == Index || pool.FLargeHeld + capacity <= kLargeBytes;
    });
    if (pool.FStopping) throw std::bad_alloc();  // the run is ending: the page is not converted
    Large = true;
    LargeBytes = capacity;
    pool.FLargeHeld += capacity;
    // The memory of the large page before serves this one if it is large enough.
    if (keeping) {
        // (the buffer grows by a copy of what it holds)
    } else if (pool.FSpare.Capacity() >= capacity) {
        const TFileIdentity source = Read.Bytes.Source();  // of the page being read
        Read.Bytes = std::move(pool.FSpare);
        Read.Bytes.SetSource(source);
    } else {
        pool.FSpare = TFileStoreBytes();
    }
}
