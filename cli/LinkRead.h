// The links of a page as the conversion reads them, kept for the link check,
// which looks them up once the conversion has gone on (on Linux, on a thread
// of its own).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "conversion/FileStore.h"
#include "conversion/LineModel.h"

class TPageLinks final : public LinkObserver {
public:
    // Forgets the links of the page before.
    void Begin(std::string_view text) override;
    // Each URL is kept as a view into the page's bytes; one that lies in the
    // conversion's copy of a line (rare: an earlier keyword's cut fell inside
    // it) is copied.
    void Link(const TextLink& link) override;
    const std::vector<TextLink>& Links() const { return FLinks; }

private:
    std::vector<TextLink> FLinks;
    std::deque<std::string> FCopies;  // a deque: a copy stays where it is as more are made
};

// A page read for the conversion and the links it read: the links' views lie
// in the bytes, so the two are held together until the check is done.
struct TCheckedPage {
    TFileStoreBytes Bytes;
    TPageLinks Links;
};
