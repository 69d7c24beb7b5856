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
// Buffers beside the threads' own, for pages kept for the check.
constexpr std::size_t kKeptBuffers = 64;
constexpr std::size_t kMostThreads = 4;
}  // namespace

TPagePool::TPagePool(std::size_t pages, std::size_t threads, TConvert convert, bool keep)
    : FPages(pages), FConvert(std::move(convert)), FKeep(keep)
{
    threads = std::min(threads, pages);
    FOutcomes.resize(threads ? std::clamp<std::size_t>(pages, 1, kOutcomes) : 1);
    FBuffers.resize(std::max<std::size_t>(threads, 1) + (keep ? kKeptBuffers : 0));
    for (TBuffer& buffer : FBuffers) {
        buffer.Pool = this;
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
    return std::min<std::size_t>(cores - 1, kMostThreads);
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
    buffer.Held = FKeep;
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
        Convert(index, buffer);
        hold.lock();
        OutcomeOf(index).Done = true;
        if (!FKeep) Free(buffer);
        FChanged.notify_all();
    }
}

void TPagePool::Convert(std::size_t index, TBuffer& buffer)
{
    TConvertedPage& page = OutcomeOf(index).Page;
    page.Result.reset();
    page.Failure.reset();
    page.OutOfMemory = false;
    page.Fault = nullptr;
    page.Read = FKeep ? &buffer.Read : nullptr;
    try {
        FConvert(index, page, buffer.Read);
    } catch (...) {
        page.Fault = std::current_exception();
    }
}

TConvertedPage& TPagePool::Next()
{
    TOutcome& outcome = OutcomeOf(FTaken);
    if (FThreads.empty()) {
        std::unique_lock<std::mutex> hold(FLock);
        FChanged.wait(hold, [this] { return CanTake(); });  // a buffer given back by the check
        std::size_t index = 0;
        TBuffer& buffer = Take(index);
        hold.unlock();
        Convert(index, buffer);
        hold.lock();
        outcome.Done = true;
        if (!FKeep) Free(buffer);
    } else {
        std::unique_lock<std::mutex> hold(FLock);
        FChanged.wait(hold, [&] { return outcome.Busy && outcome.Done && outcome.Index == FTaken; });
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
        if (outcome.Page.Read) {
            TBuffer& buffer = BufferHolding(*outcome.Page.Read);
            buffer.Held = false;
            if (!buffer.Lent) Free(buffer);
            outcome.Page.Read = nullptr;
        }
        outcome.Busy = false;
        outcome.Done = false;
        ++FTaken;
    }
    FChanged.notify_all();
}

TPagePool::TBuffer& TPagePool::BufferHolding(const TCheckedPage& page)
{
    for (TBuffer& buffer : FBuffers)
        if (&buffer.Read == &page) return buffer;
    std::terminate();  // never lent by this pool
}

void TPagePool::Lend(const TCheckedPage& page)
{
    const std::lock_guard<std::mutex> hold(FLock);
    BufferHolding(page).Lent = true;
}

void TPagePool::GiveBack(const TCheckedPage& page)
{
    {
        const std::lock_guard<std::mutex> hold(FLock);
        TBuffer& buffer = BufferHolding(page);
        buffer.Lent = false;
        if (!buffer.Held) Free(buffer);  // else when the run releases it
    }
    FChanged.notify_all();
}

void TPagePool::Free(TBuffer& buffer)
{
    FKeptBytes -= buffer.Counted;
    buffer.Counted = 0;
    if (buffer.Large) {
        if (buffer.Read.Bytes.Capacity() > FSpare.Capacity()) {
            FSpare = std::move(buffer.Read.Bytes);
        } else {
            buffer.Read.Bytes = TFileStoreBytes();
        }
        buffer.Read.Links = TPageLinks();
        FLargeBytes -= buffer.Large;
        buffer.Large = 0;
    }
    buffer.Free = true;
}

// A buffer holds a large page only for the page the run takes next (the
// pages before it are released), and only while the large pages held (lent
// to the check, given back as they are checked) leave room for it in
// kLargeBytes, or none is held. Small pages kept for the check wait for room
// in kKeptBytes, except the one the run takes next.
void TPagePool::TBuffer::BeforeFilling(std::size_t capacity, bool keeping)
{
    TPagePool& pool = *Pool;
    std::unique_lock<std::mutex> hold(pool.FLock);
    if (capacity > kSmallBytes && Large < capacity) {
        pool.FChanged.wait(hold, [&] {
            return pool.FStopping || (pool.FTaken == Index && (pool.FLargeBytes == Large ||
                                                             pool.FLargeBytes - Large + capacity <= kLargeBytes));
        });
        if (pool.FStopping) throw std::bad_alloc();  // the run is ending: the page is not converted
        pool.FLargeBytes += capacity - Large;
        Large = capacity;
        // The memory of a large page before serves this one if it is large enough.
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
    // A large page is not counted here: it is held by the rule above, and
    // counting it would hold the small pages back while it is converted.
    if (pool.FKeep && !Large && capacity > Counted) {
        const std::size_t more = capacity - Counted;
        pool.FChanged.wait(
            hold, [&] { return pool.FStopping || pool.FTaken == Index || pool.FKeptBytes + more <= kKeptBytes; });
        if (pool.FStopping) throw std::bad_alloc();
        pool.FKeptBytes += more;
        Counted += more;
    }
}
