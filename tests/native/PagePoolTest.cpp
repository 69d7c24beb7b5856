// Pages converted on several threads and taken in the run's order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "cli/PagePool.h"

namespace {

constexpr std::size_t kPages = 400;

// The large pages held at once, as the test sees them: taken when a page's
// buffer is filled, dropped just before the pool is told it may use it again.
struct TLargePages {
    std::mutex Lock;
    std::size_t Count = 0, Bytes = 0, Most = 0;
    int OverRoom = 0;  // times more than one was held and they came to more than the room for them
    void Take(std::size_t size)
    {
        const std::lock_guard<std::mutex> hold(Lock);
        ++Count;
        Bytes += size;
        Most = std::max(Most, Count);
        if (Count > 1 && Bytes > TPagePool::kLargeBytes) ++OverRoom;
    }
    void Drop(std::size_t size)
    {
        const std::lock_guard<std::mutex> hold(Lock);
        --Count;
        Bytes -= size;
    }
};

// Pages over a megabyte: 10 MiB ones close together, three of which fit in
// the room for large pages, and one larger than all of that room.
bool IsLarge(std::size_t index) { return index % 7 == 3 && index < 120; }
bool Fails(std::size_t index) { return index % 13 == 5; }
std::size_t SizeOf(std::size_t index)
{
    if (index == 52) return TPagePool::kLargeBytes + 1;
    return IsLarge(index) ? std::size_t{10} << 20 : 1000 + index * 37 % 5000;
}

// Reads lent pages on a thread of its own, some pages behind the run, and
// finds each as it was converted.
class TLaggingReader {
public:
    explicit TLaggingReader(TPagePool& pool) : FPool(pool), FThread([this] { Run(); }) {}
    ~TLaggingReader()
    {
        Push(nullptr, 0);
        FThread.join();
    }
    void Push(const TCheckedPage* page, std::size_t index)
    {
        {
            const std::lock_guard<std::mutex> hold(FLock);
            FPages.emplace_back(page, index);
        }
        FWake.notify_one();
    }
    std::atomic<int>* Wrong = nullptr;
    struct TLargePages* Large = nullptr;

private:
    void Run()
    {
        for (;;) {
            std::unique_lock<std::mutex> hold(FLock);
            // Some pages behind, or a moment late when the run waits for one given back.
            FWake.wait_for(hold, std::chrono::milliseconds(2), [this] { return FPages.size() > 5; });
            FWake.wait(hold, [this] { return !FPages.empty(); });
            const auto [page, index] = FPages.front();
            FPages.pop_front();
            hold.unlock();
            if (!page) return;
            if (page->Bytes.View() != std::string(SizeOf(index), static_cast<char>('a' + index % 26))) ++*Wrong;
            if (SizeOf(index) > TPagePool::kSmallBytes) Large->Drop(SizeOf(index));  // before it goes back: the pool may give it on at once
            FPool.GiveBack(*page);
        }
    }
    TPagePool& FPool;
    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::pair<const TCheckedPage*, std::size_t>> FPages;
    std::thread FThread;
};

}  // namespace

// Whatever the threads, the run takes every page in order with its own
// outcome; pages kept for the check hold their bytes until given back; the
// large pages held at once stay within their room, or one is held alone.
TEST(PagePool, PagesComeInOrderAndLargePagesStayWithinTheirRoom)
{
    for (const std::size_t threads : {0u, 1u, 3u}) {
        for (const bool keep : {false, true}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + (keep ? ", pages kept" : ""));
            TLargePages large;
            std::atomic<int> wrong{0};
            TPagePool pool(kPages, threads, [&](std::size_t index, TConvertedPage& page, TCheckedPage& read) {
                read.Bytes.Reserve(SizeOf(index));
                if (SizeOf(index) > TPagePool::kSmallBytes) large.Take(SizeOf(index));
                std::memset(read.Bytes.Data(), 'a' + index % 26, SizeOf(index));
                read.Bytes.SetSize(SizeOf(index));
                if (Fails(index)) {
                    page.Failure = EFileError(EFileError::TKind::OpenRead, std::to_string(index), 2);
                    return;
                }
                page.Result = FileConversionResult{.LinksRewritten = index};
            }, keep);
            {
                TLaggingReader reader(pool);
                reader.Large = &large;
                reader.Wrong = &wrong;
                for (std::size_t i = 0; i < kPages; ++i) {
                    TConvertedPage& page = pool.Next();
                    if (Fails(i)) {
                        ASSERT_TRUE(page.Failure && !page.Result) << i;
                        EXPECT_EQ(page.Failure->Path(), std::to_string(i));
                    } else {
                        ASSERT_TRUE(page.Result && !page.Failure) << i;
                        EXPECT_EQ(page.Result->LinksRewritten, i);
                    }
                    EXPECT_EQ(page.Read != nullptr, keep) << i;
                    if (keep && i % 2 == 0) {
                        pool.Lend(*page.Read);
                        reader.Push(page.Read, i);
                    } else if (SizeOf(i) > TPagePool::kSmallBytes) {
                        large.Drop(SizeOf(i));
                    }
                    pool.Release();
                }
            }
            EXPECT_EQ(wrong, 0);  // a lent page kept its bytes until it was given back
            EXPECT_EQ(large.OverRoom, 0);
            if (keep) {
                EXPECT_GE(large.Most, 2u);  // lent ones held together where they fit
            }
        }
    }
}

// What a page's conversion raised beside a file's failure comes to the run
// with that page, after every page before it.
TEST(PagePool, AFaultComesWithItsPage)
{
    for (const std::size_t threads : {0u, 2u}) {
        TPagePool pool(50, threads, [](std::size_t index, TConvertedPage& page, TCheckedPage&) {
            if (index == 20) throw std::logic_error("page 20");
            page.Result = FileConversionResult{};
        });
        for (std::size_t i = 0; i < 20; ++i) {
            EXPECT_TRUE(pool.Next().Result) << i;
            pool.Release();
        }
        EXPECT_THROW(pool.Next(), std::logic_error);
    }
}
