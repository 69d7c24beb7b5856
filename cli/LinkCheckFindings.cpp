#include "cli/LinkCheckFindings.h"

#include <algorithm>

namespace {

// Big enough that a page's findings mostly lie in one piece; one large page
// of memory where the system has them, so that a new chunk costs one fault,
// not one for every 4 KiB (a run that reports every link of the benchmark's
// corpus faulted 2,000 times in its chunks).
constexpr std::size_t kChunkSize = 2 << 20;

}  // namespace

void TFindingsStore::BeginPage(const std::string& path)
{
    FPagePath = path;
    FPage.clear();
}

char* TFindingsStore::ReserveInNewChunk(std::size_t size)
{
    // A chunk that holds nothing kept is used again before a new one is made.
    const bool hadChunk = !FChunks.empty();
    const std::size_t last = FCurrent;
    const auto fits = [this, size](std::size_t chunk) { return FChunks[chunk].Size >= size; };
    const auto free = std::find_if(FFree.begin(), FFree.end(), fits);
    if (free != FFree.end()) {
        FCurrent = *free;
        FFree.erase(free);
    } else {
        TFileStoreBytes memory(std::max(kChunkSize, size));
        char* const bytes = memory.Data();
        const std::size_t chunkSize = memory.Capacity();
        FChunks.push_back({.Memory = std::move(memory), .Bytes = bytes, .Size = chunkSize, .Used = 0, .Pieces = 0});
        FCurrent = FChunks.size() - 1;
    }
    if (hadChunk && FChunks[last].Pieces == 0) {
        FChunks[last].Used = 0;
        FFree.push_back(last);
    }
    return FChunks[FCurrent].Bytes;
}

void TFindingsStore::StartPiece()
{
    TChunk& chunk = FChunks[FCurrent];
    FPage.push_back({.Chunk = FCurrent, .Offset = chunk.Used, .Length = 0});
    ++chunk.Pieces;
}

void TFindingsStore::EndPage()
{
    if (!FPage.empty()) FPages.emplace_hint(FPages.upper_bound(FPagePath), std::move(FPagePath), std::move(FPage));
    FPage.clear();
}

void TFindingsStore::Release(const std::vector<TPiece>& pieces)
{
    for (const TPiece& piece : pieces) {
        TChunk& chunk = FChunks[piece.Chunk];
        if (--chunk.Pieces != 0) continue;
        chunk.Used = 0;
        if (piece.Chunk != FCurrent) FFree.push_back(piece.Chunk);
    }
}

void TFindingsStore::WritePage(const std::vector<TPiece>& pieces, const TWrite& write) const
{
    for (const TPiece& piece : pieces)
        write(std::string_view(FChunks[piece.Chunk].Bytes + piece.Offset, piece.Length));
}

void TFindingsStore::Write(const TWrite& write) const
{
    for (const auto& [path, pieces] : FPages) WritePage(pieces, write);
}

void TFindingsStore::WriteBefore(std::string_view bound, const TWrite& write)
{
    const auto end = FPages.lower_bound(bound);
    for (auto page = FPages.begin(); page != end; ++page) {
        WritePage(page->second, write);
        Release(page->second);
    }
    FPages.erase(FPages.begin(), end);
}

TFindingsOrder::TFindingsOrder(const std::vector<TFilePath>& pages, bool early) : FPages(pages)
{
    if (!early) return;
    FByPath.resize(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) FByPath[i] = i;
    // Stable, as the findings of pages of one path keep the order they were checked in.
    std::stable_sort(FByPath.begin(), FByPath.end(),
                     [&pages](std::size_t a, std::size_t b) { return pages[a].Shown() < pages[b].Shown(); });
    FPlace.resize(pages.size());
    for (std::size_t place = 0; place < FByPath.size(); ++place) FPlace[FByPath[place]] = place;
    FDone.assign(pages.size(), false);
}

bool TFindingsOrder::Done(std::size_t index)
{
    if (FPlace.empty()) return false;
    FDone[FPlace[index]] = true;
    if (FPlace[index] != FNext) return false;
    while (FNext < FDone.size() && FDone[FNext]) ++FNext;
    // Once every page is checked the run writes what is left itself.
    return FNext < FDone.size();
}

std::string_view TFindingsOrder::Bound() const
{
    return FPages[FByPath[FNext]].Shown();
}
