#pragma once
// JXKImageFetcherFailures_: the pictures that could not be had, remembered for the run by every
// image fetcher, each with why: an answer with an error status, a body that is no picture (an error
// page) or a damaged one, a body longer than its request allowed, a picture too large to decode in
// the box it was decoded for. A remembered failure holds only for the requests it would fail again,
// whose load then reports at once without a request: an error status, no picture or a damaged one,
// for any request of the same address and header fields (a picture refused without a header may
// come with it); too long, for a request allowing no more bytes than the refused one did; too
// large, for a decode in the same box or a larger one (or none). So a thumbnail refused for its
// length does not keep the full photo of the same address from being asked for. A network failure
// (no connection, a time-out, a connection lost) is never remembered: the same picture may come
// once the network does.
//
// Forgotten all at once on a reload the person asks for (`forgetAll`) and when the network comes
// back (a reachability notification of a reachable host). Main thread only; one instance for the
// process, dropped with the shared instances.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/net/URLRequest.h"

class JXKImageFetcherFailures_ {
public:
    enum class Reason { ErrorStatus, NotAPicture, Damaged, TooLong, TooLarge };

    static JXKImageFetcherFailures_& shared();

    // Whether a failure remembered for the request holds for it, decoded within `limits`.
    bool holdsFor(const net::URLRequest& request, const cg::ImageDecodingLimits& limits) const;
    // Remembers the request's failure; `limits` are those of the decode that refused a picture too large.
    void remember(const net::URLRequest& request, Reason reason, const cg::ImageDecodingLimits& limits = {});
    void forgetAll() { failures_.clear(); }
    std::size_t count() const { return failures_.size(); }

    // The most bytes the request takes (its own bound, else the loading system's).
    static std::int64_t allowedLength(const net::URLRequest& request);
    // The failure of a decode that gave no picture; none for one cancelled or whose bytes could not
    // be read back (nothing of the picture's).
    static std::optional<Reason> reasonOfDecodeError(const ns::Error& error);

private:
    struct Remembered {
        bool always = false;
        std::int64_t longestRefused = 0;  // the most bytes a request refused as too long allowed
        std::vector<std::pair<int, int>> boxesRefused;  // the boxes (in pixels) a decode too large had
    };
    static std::string keyOf(const net::URLRequest& request);
    std::map<std::string, Remembered> failures_;
    ns::ObserverToken reachability_;
};
