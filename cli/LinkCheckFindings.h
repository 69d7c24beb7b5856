// The findings of a link check as the lines they are printed as, page by page.
// Lines are formatted straight into large chunks rather than a string each;
// a page's lines can be handed out before the run ends, and the chunks that
// held them are then used again, so that a run reporting every link of a
// large site neither holds nor copies its findings.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/FileStore.h"
#include "conversion/FileStorePath.h"

class TFindingsStore {
public:
    using TWrite = std::function<void(std::string_view)>;

    // Lines added from now on belong to the page at `path`, until EndPage.
    void BeginPage(const std::string& path);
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

    // Every page kept, sorted by path (the pages of one path in the order they came).
    void Write(const TWrite& write) const;
    // The same for the pages whose paths sort before `bound`, which are then let go.
    void WriteBefore(std::string_view bound, const TWrite& write);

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
    char* ReserveInNewChunk(std::size_t size);
    void StartPiece();
    void Release(const std::vector<TPiece>& pieces);
    void WritePage(const std::vector<TPiece>& pieces, const TWrite& write) const;

    std::vector<TChunk> FChunks;
    std::vector<std::size_t> FFree;  // chunks that hold nothing kept
    std::size_t FCurrent = 0;        // the chunk lines go to, when there are chunks
    std::string FPagePath;
    std::vector<TPiece> FPage;  // the lines of the page being checked
    std::multimap<std::string, std::vector<TPiece>, std::less<>> FPages;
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
