#pragma once
// KPLPageRequestTag: what a paged list keeps of its page requests besides the request itself. Each
// request, and the decoding of its answer, carries the generation it began with; whatever a
// request reports after a later one or a cancel replaced it no longer matches, and is dropped. The
// start index of a page that going to the background cancelled is kept, to ask for it again on the
// return. Main thread only.
#include <cstdint>
#include <optional>

class KPLPageRequestTag {
public:
    // A new request begins (and no interrupted page waits any more); its generation.
    std::uint64_t begin() {
        cancelledInBackgroundStartIndex_.reset();
        return ++generation_;
    }
    // What the request under way reports from now on is dropped.
    void invalidate() { ++generation_; }
    std::uint64_t generation() const { return generation_; }
    bool isCurrent(std::uint64_t generation) const { return generation == generation_; }

    // The page from `startIndex` was cancelled because the application went to the background.
    void setCancelledInBackground(int startIndex) { cancelledInBackgroundStartIndex_ = startIndex; }
    const std::optional<int>& cancelledInBackgroundStartIndex() const { return cancelledInBackgroundStartIndex_; }
    void forgetCancelledInBackground() { cancelledInBackgroundStartIndex_.reset(); }

private:
    std::uint64_t generation_ = 0;
    std::optional<int> cancelledInBackgroundStartIndex_;
};
