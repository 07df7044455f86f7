#pragma once
// JXKImageFetcherFailures_: the pictures that could not be had, remembered for the run by every
// image fetcher: a body that is no picture (an error page, damaged bytes) or a picture refused (too
// large to download or to decode). Such a request is not made again: its load reports at once.
// A request goes by its address and header fields (a picture refused without a header may come
// with it). A network failure (no connection, a time-out, a connection lost) is never remembered:
// the same picture may come once the network does.
//
// Forgotten all at once on a reload the person asks for (`forgetAll`) and when the network comes
// back (a reachability notification of a reachable host). Main thread only; one instance for the
// process, dropped with the shared instances.
#include <memory>
#include <set>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/URLRequest.h"

class JXKImageFetcherFailures_ {
public:
    static JXKImageFetcherFailures_& shared();

    bool contains(const net::URLRequest& request) const { return keys_.count(keyOf(request)) > 0; }
    void remember(const net::URLRequest& request);
    void forgetAll() { keys_.clear(); }
    std::size_t count() const { return keys_.size(); }

    // Whether a failed load's error is the network's (nothing is remembered for it) rather than
    // the picture's (a body longer than allowed).
    static bool isNetworkFailure(const ns::Error& error);

private:
    static std::string keyOf(const net::URLRequest& request);
    std::set<std::string> keys_;
    ns::ObserverToken reachability_;
};
