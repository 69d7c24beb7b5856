#include "cli/LinkCheckFindings.h"

#include <algorithm>

namespace {

// Big enough that a page's findings mostly lie in one piece; one large page
// of memory where the system has them, so that a new chunk costs one fault,
// not one for every 4 KiB (a run that reports every link of the benchmark's
// corpus faulted 2,000 times in its chunks).
constexpr std::size_t kChunkSize = 2 << 20;

}  // namespace

void TFindingsStore::BeginPage(const std::string& path, std::size_t serial)
{
    // The pieces another thread wrote out since the last page are let go
    // here, where no page's lines are being added.
    std::vector<TPiece> written;
    {
        const std::lock_guard lock(FLock);
        written.swap(FWritten);
    }
    Release(written);
    FPagePath = path;
    FPageSerial = serial;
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
        const std::lock_guard lock(FLock);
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
    if (!FPage.empty()) {
        const std::lock_guard lock(FLock);
        FPages.emplace_hint(FPages.upper_bound(FPagePath), std::move(FPagePath),
                            TPage{.Serial = FPageSerial, .Pieces = std::move(FPage)});
    }
    FPage.clear();
}

void TFindingsStore::AbandonPage()
{
    Release(FPage);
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

void TFindingsStore::AddToMerge(const std::string& path, const TPage& page, std::vector<TPageOf>& pages,
                                std::vector<std::string_view>& texts) const
{
    pages.push_back({.Path = &path, .Serial = page.Serial, .First = texts.size(), .Count = page.Pieces.size()});
    for (const TPiece& piece : page.Pieces) texts.emplace_back(FChunks[piece.Chunk].Bytes + piece.Offset, piece.Length);
}

void TFindingsStore::WriteMerged(std::vector<TPageOf>& pages, const std::vector<std::string_view>& texts,
                                 const TWrite& write)
{
    // The pages of one store come in path order, those of one path in serial
    // order; pages of one path lie in one store but for a page given twice.
    std::stable_sort(pages.begin(), pages.end(), [](const TPageOf& a, const TPageOf& b) {
        const int order = a.Path->compare(*b.Path);
        return order != 0 ? order < 0 : a.Serial < b.Serial;
    });
    for (const TPageOf& page : pages)
        for (std::size_t i = page.First; i < page.First + page.Count; ++i) write(texts[i]);
}

void TFindingsStore::Write(const std::vector<const TFindingsStore*>& stores, const TWrite& write)
{
    if (stores.size() == 1) {
        for (const auto& [path, page] : stores[0]->FPages) stores[0]->WritePage(page.Pieces, write);
        return;
    }
    std::vector<TPageOf> pages;
    std::vector<std::string_view> texts;
    for (const TFindingsStore* store : stores)
        for (const auto& [path, page] : store->FPages) store->AddToMerge(path, page, pages, texts);
    WriteMerged(pages, texts, write);
}

void TFindingsStore::WriteBefore(const std::vector<TFindingsStore*>& stores, std::string_view bound,
                                 const TWrite& write)
{
    // The pages before the bound are taken out under each store's lock (its
    // thread may be adding pages after them), written, and their pieces
    // handed back to be let go by the store's own thread.
    std::vector<std::multimap<std::string, TPage, std::less<>>> taken(stores.size());
    std::vector<TPageOf> pages;
    std::vector<std::string_view> texts;
    for (std::size_t i = 0; i < stores.size(); ++i) {
        TFindingsStore& store = *stores[i];
        const std::lock_guard lock(store.FLock);
        const auto end = store.FPages.lower_bound(bound);
        while (store.FPages.begin() != end)
            taken[i].insert(taken[i].end(), store.FPages.extract(store.FPages.begin()));
        for (const auto& [path, page] : taken[i]) store.AddToMerge(path, page, pages, texts);
    }
    WriteMerged(pages, texts, write);
    for (std::size_t i = 0; i < stores.size(); ++i) {
        if (taken[i].empty()) continue;
        TFindingsStore& store = *stores[i];
        const std::lock_guard lock(store.FLock);
        for (const auto& [path, page] : taken[i])
            store.FWritten.insert(store.FWritten.end(), page.Pieces.begin(), page.Pieces.end());
    }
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
