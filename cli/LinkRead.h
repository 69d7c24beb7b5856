// The links of a page as the conversion reads them, kept for the link check,
// which looks them up once the conversion has gone on (on Linux, on a thread
// of its own).
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "cli/LargePages.h"
#include "conversion/FileStore.h"
#include "conversion/LineModel.h"

class TPageLinks final : public LinkObserver {
public:
    // Forgets the links of the page before.
    void Begin(std::string_view text) override;
    // Each URL is kept as its place in the page's bytes; one that lies in the
    // conversion's copy of a line (rare: an earlier keyword's cut fell inside
    // it) is copied.
    void Link(const TextLink& link) override;
    // The lines are numbered from the links' offsets when the links are first
    // asked for: by the check, not in the conversion's pass.
    bool NeedsLineNumbers() const override { return false; }
    // The links as the conversion read them, their URLs in the text Begin was
    // given (or in this object's copies), each with its line's number.
    const std::vector<TextLink>& Links();
    std::size_t Count() const { return FRecords.size(); }
    // The same, each handed to `visit` as it is made, none kept.
    template <typename TVisit>
    void ForEach(const TVisit& visit) const
    {
        // The links come in the order of their lines; those of one line may
        // give offsets out of order (a URL read from a line's copy is given
        // the line's first), with no break between them.
        // A page without a CR (most LF pages) counts its LFs alone.
        const bool lineFeeds = FText.empty() || std::memchr(FText.data(), '\r', FText.size()) == nullptr;
        std::uint64_t line = 1;
        std::size_t counted = 0;
        for (const TRecord& record : FRecords) {
            if (record.At > counted) {
                line += lineFeeds ? CountLineFeeds(FText, counted, record.At)
                                  : CountLineBreaks(FText, counted, record.At);
                counted = record.At;
            }
            const std::string_view url = record.Copy == 0 ? FText.substr(record.Start, record.Length)
                                                          : std::string_view(FCopies[record.Copy - 1]);
            visit(TextLink{.Line = line,
                           .Url = url,
                           .NewUrl = url.substr(url.size() - record.Kept),
                           .InText = record.Copy == 0,
                           .At = record.At});
        }
    }

    // The links of `other`, whose text is now `text` (a copy of other's): for
    // a check that runs on another thread with a copy of the page.
    void CopyFrom(const TPageLinks& other, std::string_view text);

private:
    // A link as the conversion hands it over: small, as the list is written
    // once on the conversion's thread and read once on the check's.
    struct TRecord {
        std::size_t Start;      // of the URL, in the text (or in FCopies[Copy - 1])
        std::size_t At;         // TextLink::At
        std::uint32_t Length;   // of the URL
        std::uint32_t Kept;     // the length of what the rule leaves of it (its end)
        std::uint32_t Copy;     // 0: in the text
    };

    // Makes a new element without zeroing it: CopyFrom writes the records itself.
    template <typename T>
    struct TUnzeroed : TLargePageAllocator<T> {
        template <typename U>
        struct rebind {
            using other = TUnzeroed<U>;
        };
        TUnzeroed() = default;
        template <typename U>
        TUnzeroed(const TUnzeroed<U>&) noexcept
        {
        }
        template <typename U>
        void construct(U* place) noexcept
        {
            ::new (static_cast<void*>(place)) U;
        }
        template <typename U, typename... TArgs>
        void construct(U* place, TArgs&&... args)
        {
            ::new (static_cast<void*>(place)) U(std::forward<TArgs>(args)...);
        }
    };

    std::string_view FText;
    std::vector<TRecord, TUnzeroed<TRecord>> FRecords;
    std::deque<std::string> FCopies;  // a deque: a copy stays where it is as more are made
    bool FMade = false;               // FLinks made from FRecords
    std::vector<TextLink> FLinks;
};

// A page read for the conversion and the links it read: the links lie in the
// bytes, so the two are held together until the check is done.
struct TCheckedPage {
    TFileStoreBytes Bytes;
    TPageLinks Links;
};

// `from`'s bytes and links into `to`, so that the check can read them on its
// thread while `from` takes the next page. The bytes are written past the
// cache (a buffer the other thread reads would have to be taken back from its
// cache line by line before the next page could be read into it).
void CopyCheckedPage(const TCheckedPage& from, TCheckedPage& to);
