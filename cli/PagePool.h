// Pages of a run converted on several threads at once, and taken by the run's
// own thread one by one in the run's order, so that what it reports, puts in
// place and checks comes in the same order as from one thread.
//
// A page's outcome (its result or failure, its new content waiting for the
// run's batch) is small and waits for the run in a ring of outcomes, so that
// the threads can go on well ahead of a page that takes long (a page of 12
// MiB). The page's bytes are read into a buffer of
// the pool's, which takes the thread's next page once the page is converted.
//
// Memory stays bounded over all threads: buffers hold pages larger than
// kSmallBytes ahead of the run's place only while those pages come to at most
// kLargeBytes together, and the page the run takes next is read whatever
// later pages hold (so the run never waits for their room). A large page's
// memory is kept for the next large one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/LinkRead.h"
#include "conversion/FileConversion.h"
#include "conversion/FileError.h"
#include "conversion/FileStore.h"

// One page of the run, as a converting thread left it.
struct TConvertedPage {
    std::optional<FileConversionResult> Result;  // none: the page failed
    std::optional<EFileError> Failure;
    bool OutOfMemory = false;
    std::exception_ptr Fault;      // anything else, raised again on the run's thread
    TFileStoreBatch Deferred;      // its new content, until the run's batch takes it
    // Its bytes as read and the links it read, while the run holds the page:
    // only where the pages are converted on the run's thread.
    TCheckedPage* Read = nullptr;
    bool CheckFailed = false;    // checked where it was converted: no memory for the check
    bool CheckUnlisted = false;  // checked where it was converted: its folder can't be listed

    // Forgets the page before, for the next one (its new content went to a batch or was removed).
    void Begin(TCheckedPage* read)
    {
        Result.reset();
        Failure.reset();
        OutOfMemory = false;
        Fault = nullptr;
        Read = read;
        CheckFailed = false;
        CheckUnlisted = false;
    }
};

class TPagePool final {
public:
    static constexpr std::size_t kSmallBytes = std::size_t{1} << 20;
    static constexpr std::size_t kLargeBytes = std::size_t{32} << 20;
    // Converts page `index` of the run: reads it into `read` and leaves its
    // outcome in `page` (cleared of the page before). It catches what the
    // page's conversion raises. `slot` (below Slots()) is the buffer's: no
    // two pages of one slot are converted at once, so each slot may have
    // tools of its own (a link checker).
    using TConvert =
        std::function<void(std::size_t index, std::size_t slot, TConvertedPage& page, TCheckedPage& read)>;

    // `threads`: how many pages are converted at once, each on a thread of its
    // own; 0 converts each page on the caller's thread when it asks for it.
    // Fewer threads are used when the system gives fewer.
    TPagePool(std::size_t pages, std::size_t threads, TConvert convert);
    ~TPagePool();  // stops the threads; new contents not taken are removed
    TPagePool(const TPagePool&) = delete;
    TPagePool& operator=(const TPagePool&) = delete;

    // The threads a run uses by default: one for each core, up to four (the
    // run's own thread mostly waits for the next page); none on a single core.
    static std::size_t DefaultThreads();
    // The slots a pool of `threads` threads converts its pages in.
    static std::size_t Slots(std::size_t threads) { return threads ? threads : 1; }

    // Waits for the next page of the run and gives it; it stays the caller's
    // until Release. Raises again what its conversion raised beside a file's failure.
    TConvertedPage& Next();
    // The page Next gave is done with: its outcome's place takes a later page.
    void Release();

private:
    struct TOutcome {
        TConvertedPage Page;
        std::size_t Index = 0;  // the page it holds or is being converted
        bool Busy = false;      // a thread converts its page, or the run holds it
        bool Done = false;      // its page is converted, not yet released
    };
    struct TBuffer final : TFillGate {
        TPagePool* Pool = nullptr;
        TCheckedPage Read;
        std::size_t Index = 0;  // the page read into it
        std::size_t Slot = 0;
        bool Free = true;
        bool Large = false;          // it holds a page larger than kSmallBytes
        std::size_t LargeBytes = 0;  // counted in FLargeHeld while it does
        void BeforeFilling(std::size_t capacity, bool keeping) override;
    };
    void Work();
    // Takes the next page and a buffer for it, when both are to be had (under FLock).
    bool CanTake() const;
    TBuffer& Take(std::size_t& index);
    void Convert(std::size_t index, TBuffer& buffer, bool onRunsThread);
    TOutcome& OutcomeOf(std::size_t index) { return FOutcomes[index % FOutcomes.size()]; }
    // Under FLock: the buffer takes another page; a large page's memory is kept
    // as the spare for the next large one.
    void Free(TBuffer& buffer);

    const std::size_t FPages;
    const TConvert FConvert;
    std::deque<TOutcome> FOutcomes;  // deques: their elements stay where they are
    std::deque<TBuffer> FBuffers;
    TFileStoreBytes FSpare;  // the memory of the last large page, for the next
    std::size_t FLargeHeld = 0;  // the sizes of the large pages the buffers hold (under FLock)
    std::mutex FLock;
    std::condition_variable FChanged;    // for the threads: a page converted or released, or the pool stopping
    std::condition_variable FPageReady;  // for the run: the page it takes next is converted
    std::size_t FNextToConvert = 0;    // the next page a thread takes (under FLock)
    std::size_t FTaken = 0;            // pages given by Next and released (the run's place)
    bool FHolding = false;             // the run holds the page Next gave last
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};
