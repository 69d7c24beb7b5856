// The findings of a link check as the lines they are printed as, page by page.
// Lines are formatted straight into large chunks rather than a string each;
// a page's lines can be handed out before the run ends, and the chunks that
// held them are then used again, so that a run reporting every link of a
// large site neither holds nor copies its findings.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/FileStore.h"
#include "conversion/FileStorePath.h"

class TFindingsStore {
public:
    using TWrite = std::function<void(std::string_view)>;

    // Lines added from now on belong to the page at `path`, until EndPage;
    // `serial` orders it among pages of the same path (in any store).
    void BeginPage(const std::string& path, std::size_t serial = 0);
    // Room for a line of up to `size` bytes; Commit says how many it took.
    char* Reserve(std::size_t size)
    {
        if (!FChunks.empty() && FChunks[FCurrent].Size - FChunks[FCurrent].Used >= size)
            return FChunks[FCurrent].Bytes + FChunks[FCurrent].Used;
        return ReserveInNewChunk(size);
    }
    void Commit(std::size_t used)
    {
        TChunk& chunk = FChunks[FCurrent];
        if (FPage.empty() || FPage.back().Chunk != FCurrent || FPage.back().Offset + FPage.back().Length != chunk.Used)
            StartPiece();
        FPage.back().Length += used;
        chunk.Used += used;
    }
    void EndPage();
    // Lets go of the lines added since BeginPage: the page is not reported.
    void AbandonPage();

    // Every page kept, sorted by path (the pages of one path by their serial
    // numbers), of several stores merged: the stores of pages checked on
    // several threads.
    static void Write(const std::vector<const TFindingsStore*>& stores, const TWrite& write);
    // The same for the pages whose paths sort before `bound`, which are then
    // let go. Safe while the stores' own threads add pages to them: their
    // chunks are used again once those threads begin their next pages.
    static void WriteBefore(const std::vector<TFindingsStore*>& stores, std::string_view bound, const TWrite& write);

private:
    struct TChunk {
        TFileStoreBytes Memory;  // in large pages where the system has them
        char* Bytes = nullptr;   // Memory's
        std::size_t Size = 0, Used = 0;
        std::size_t Pieces = 0;  // of pages still kept
    };
    struct TPiece {
        std::size_t Chunk, Offset, Length;
    };
    struct TPage {
        std::size_t Serial;
        std::vector<TPiece> Pieces;
    };
    // A page's findings as a merge of stores sees them: its lines' pieces
    // are [First, First + Count) of the merge's texts.
    struct TPageOf {
        const std::string* Path;
        std::size_t Serial, First, Count;
    };
    char* ReserveInNewChunk(std::size_t size);
    void StartPiece();
    void Release(const std::vector<TPiece>& pieces);
    void WritePage(const std::vector<TPiece>& pieces, const TWrite& write) const;
    // Adds a page's pieces to a merge (their chunks are where they are while the store is locked).
    void AddToMerge(const std::string& path, const TPage& page, std::vector<TPageOf>& pages,
                    std::vector<std::string_view>& texts) const;
    // Writes `pages` in path order, then serial order.
    static void WriteMerged(std::vector<TPageOf>& pages, const std::vector<std::string_view>& texts,
                            const TWrite& write);

    std::vector<TChunk> FChunks;
    std::vector<std::size_t> FFree;  // chunks that hold nothing kept
    std::size_t FCurrent = 0;        // the chunk lines go to, when there are chunks
    std::string FPagePath;
    std::size_t FPageSerial = 0;
    std::vector<TPiece> FPage;  // the lines of the page being checked
    // What WriteBefore, on any thread, shares with the store's own thread:
    // the pages kept, where the chunks lie (FChunks grows under it), and the
    // pieces written out that the store's thread lets go at its next page.
    std::mutex FLock;
    std::multimap<std::string, TPage, std::less<>> FPages;
    std::vector<TPiece> FWritten;
};

// Which findings a run can write before it ends, given its pages in the order
// they are checked: those of the pages that sort before every page not yet
// checked. A walk lists a folder's own pages before its sub-folders', so that
// order is close to path order, and most pages' findings go out at once.
class TFindingsOrder {
public:
    // With `early` false, nothing goes out before the run ends.
    TFindingsOrder(const std::vector<TFilePath>& pages, bool early);
    // Notes that the page at `index` (in the run's order) is checked. True when
    // more findings may be written: those of the pages sorting before Bound().
    bool Done(std::size_t index);
    // The path of the first page, in path order, not yet checked.
    std::string_view Bound() const;

private:
    const std::vector<TFilePath>& FPages;
    std::vector<std::size_t> FByPath;  // page indexes in path order
    std::vector<std::size_t> FPlace;   // each page's place in FByPath
    std::vector<bool> FDone;           // by place
    std::size_t FNext = 0;             // the first place not done
};
