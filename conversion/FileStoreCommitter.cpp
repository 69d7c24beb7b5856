// A batch put in place on a thread of its own while the next one is filled.
#include "conversion/FileStore.h"

#include <utility>

#ifndef _WIN32
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#endif

struct TFileStoreCommitter::TState {
    // A new one for each batch: the one before goes with what a failed commit
    // left of it (its destructor removes those temporary files).
    std::unique_ptr<TFileStoreBatch> Batch;
    std::vector<TFileStoreBatch::TOutcome> Outcomes;
#ifndef _WIN32
    std::thread Thread;
    std::atomic<bool> Done{true};
    std::exception_ptr Failure;
#endif
};

TFileStoreCommitter::TFileStoreCommitter() : FState(std::make_unique<TState>()) {}

TFileStoreCommitter::~TFileStoreCommitter()
{
#ifndef _WIN32
    if (FState->Thread.joinable()) FState->Thread.join();
#endif
}

bool TFileStoreCommitter::Busy() const
{
#ifdef _WIN32
    return false;
#else
    return !FState->Done.load(std::memory_order_acquire);
#endif
}

std::vector<TFileStoreBatch::TOutcome> TFileStoreCommitter::Start(TFileStoreBatch& batch)
{
    std::vector<TFileStoreBatch::TOutcome> before = Finish();
    if (batch.FEntries.empty()) return before;
    FState->Batch = std::make_unique<TFileStoreBatch>();
    FState->Batch->FEntries.swap(batch.FEntries);
#ifdef _WIN32
    FState->Outcomes = FState->Batch->CommitAll();
#else
    TState& state = *FState;
    state.Done.store(false, std::memory_order_relaxed);
    try {
        state.Thread = std::thread([&state] {
            try {
                state.Outcomes = state.Batch->CommitAll();
            } catch (...) {
                state.Failure = std::current_exception();
            }
            state.Done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had: this batch goes in on the caller's.
        state.Done.store(true, std::memory_order_relaxed);
        state.Outcomes = state.Batch->CommitAll();
    }
#endif
    return before;
}

std::vector<TFileStoreBatch::TOutcome> TFileStoreCommitter::Finish()
{
#ifndef _WIN32
    if (FState->Thread.joinable()) FState->Thread.join();
    if (FState->Failure) std::rethrow_exception(std::exchange(FState->Failure, nullptr));
#endif
    return std::exchange(FState->Outcomes, {});
}
