// Pages converted on several threads and taken in the run's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "cli/PagePool.h"

namespace {

constexpr std::size_t kPages = 400;

// Large pages close together among small ones, two of which fit in the
// room large pages ahead of the run may take, three not; every 13th page fails.
constexpr std::size_t kLargePage = TPagePool::kLargeBytes / 2 + (std::size_t{1} << 20);
bool IsLarge(std::size_t index) { return index % 7 == 3 && index < 60; }
bool Fails(std::size_t index) { return index % 13 == 5; }
std::size_t SizeOf(std::size_t index) { return IsLarge(index) ? kLargePage : 1000 + index * 37 % 5000; }

}  // namespace

// Whatever the threads, the run takes every page in order with its own
// outcome, and the large pages held at once fit in their room beside the
// one the run takes next; the page's bytes
// are the run's to read only where pages are converted on its thread. No two
// pages of one slot are converted at once (each slot checks its pages with a
// checker of its own).
TEST(PagePool, PagesComeInOrderAndLargePagesStayWithinTheirRoom)
{
    for (const std::size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        std::atomic<int> large{0}, mostLarge{0};
        std::atomic<bool> slotBusy[3] = {false, false, false};
        std::atomic<int> slotsShared{0}, slotsOutside{0};
        TPagePool pool(kPages, threads, [&](std::size_t index, std::size_t slot, TConvertedPage& page, TCheckedPage& read) {
            if (slot >= TPagePool::Slots(threads)) {
                ++slotsOutside;
                return;
            }
            if (slotBusy[slot].exchange(true)) ++slotsShared;
            struct TLeave {
                std::atomic<bool>& Busy;
                ~TLeave() { Busy = false; }
            } leave{slotBusy[slot]};
            read.Bytes.Reserve(SizeOf(index));
            const bool isLarge = SizeOf(index) > TPagePool::kSmallBytes;
            if (isLarge) mostLarge = std::max(mostLarge.load(), ++large);
            std::memset(read.Bytes.Data(), 'a' + index % 26, SizeOf(index));
            read.Bytes.SetSize(SizeOf(index));
            // Held a while, so that the threads after it reach the next large pages meanwhile.
            if (isLarge) std::this_thread::sleep_for(std::chrono::milliseconds(3));
            if (isLarge) --large;
            if (Fails(index)) {
                page.Failure = EFileError(EFileError::TKind::OpenRead, std::to_string(index), 2);
                return;
            }
            page.Result = FileConversionResult{.LinksRewritten = index};
        });
        for (std::size_t i = 0; i < kPages; ++i) {
            TConvertedPage& page = pool.Next();
            if (Fails(i)) {
                ASSERT_TRUE(page.Failure && !page.Result) << i;
                EXPECT_EQ(page.Failure->Path(), std::to_string(i));
            } else {
                ASSERT_TRUE(page.Result && !page.Failure) << i;
                EXPECT_EQ(page.Result->LinksRewritten, i);
            }
            ASSERT_EQ(page.Read != nullptr, threads == 0) << i;
            if (page.Read) {
                EXPECT_EQ(page.Read->Bytes.View(), std::string(SizeOf(i), static_cast<char>('a' + i % 26)));
            }
            pool.Release();
        }
        EXPECT_LE(static_cast<std::size_t>(mostLarge.load()) * kLargePage, TPagePool::kLargeBytes + kLargePage);
        EXPECT_GE(mostLarge, 1);
        EXPECT_EQ(slotsOutside, 0);
        EXPECT_EQ(slotsShared, 0);
    }
}

// What a page's conversion raised beside a file's failure comes to the run
// with that page, after every page before it.
TEST(PagePool, AFaultComesWithItsPage)
{
    for (const std::size_t threads : {0u, 2u}) {
        TPagePool pool(50, threads, [](std::size_t index, std::size_t, TConvertedPage& page, TCheckedPage&) {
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
