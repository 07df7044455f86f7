/*
 * Records failed picture loads in a map and answers from it whether a new request would run into
 * the same failure. `remember` folds each failure into one of three forms: a lasting flag, a
 * longest refused length or a list of refused boxes. `holdsFor` tests them in that order, and one
 * match is enough. What is recorded under one key adds up until `forgetAll` empties the map, which
 * the observer set up in `shared` also does.
 */
#include "toolkit/cache/JXKImageFetcherFailures_.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/SharedInstance.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/net/Reachability.h"

namespace {

// A decode's box; one without a box takes the whole picture, larger than any box.
std::pair<int, int> boxOf(const cg::ImageDecodingLimits& limits) {
    // Both sides must be positive: a box of 200 by 0 counts as none and becomes the largest int on
    // each side, at least as large as every refused box.
    if (limits.boxPixelWidth > 0 && limits.boxPixelHeight > 0) return {limits.boxPixelWidth, limits.boxPixelHeight};
    return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
}

}  // namespace

JXKImageFetcherFailures_& JXKImageFetcherFailures_::shared() {
    static ns::SharedInstance<JXKImageFetcherFailures_> instance;
    // The holder keeps it until the shared instances are dropped.
    return *instance.get([] {
        auto made = std::make_shared<JXKImageFetcherFailures_>();
        // The block takes a raw pointer because the object owns the token of this observer; a
        // shared pointer here would let the registration keep its own owner alive.
        made->reachability_ = ns::NotificationCenter::defaultCenter()->addObserver(
            net::kReachabilityChangedNotification, nullptr, [raw = made.get()](const ns::Notification& notification) {
                auto reachability = std::dynamic_pointer_cast<net::Reachability>(notification.object);
                if (reachability && reachability->isReachable()) raw->forgetAll();
            });
        return made;
    });
}

bool JXKImageFetcherFailures_::holdsFor(const net::URLRequest& request, const cg::ImageDecodingLimits& limits) const {
    auto found = failures_.find(keyOf(request));
    if (found == failures_.end()) return false;
    const Remembered& remembered = found->second;
    if (remembered.always) return true;
    // Zero means no length was refused, so it must not match. After a refusal at 1000 bytes,
    // requests allowing 500 or 1000 are held back and one allowing 2000 goes out.
    if (remembered.longestRefused > 0 && allowedLength(request) <= remembered.longestRefused) return true;
    const auto box = boxOf(limits);
    // Both sides must reach the refused box: with 200 by 200 refused, 300 by 200 is held back but
    // 300 by 100 is tried.
    return std::ranges::any_of(remembered.boxesRefused,
                               [&](const auto& refused) { return box.first >= refused.first && box.second >= refused.second; });
}

void JXKImageFetcherFailures_::remember(const net::URLRequest& request, Reason reason, const cg::ImageDecodingLimits& limits) {
    Remembered& remembered = failures_[keyOf(request)];
    switch (reason) {
        // Keeps the larger bound, so a later refusal at a smaller one does not weaken what is
        // known.
        case Reason::TooLong: remembered.longestRefused = std::max(remembered.longestRefused, allowedLength(request)); break;
        case Reason::TooLarge: remembered.boxesRefused.push_back(boxOf(limits)); break;
        case Reason::ErrorStatus:
        case Reason::NotAPicture:
        case Reason::Damaged: remembered.always = true; break;
    }
}

std::int64_t JXKImageFetcherFailures_::allowedLength(const net::URLRequest& request) {
    return request.maximumBodyLength().value_or(net::HTTPURLProtocol::maximumBodyLength());
}

std::optional<JXKImageFetcherFailures_::Reason> JXKImageFetcherFailures_::reasonOfDecodeError(const ns::Error& error) {
    if (error.domain() != cg::kImageErrorDomain) return std::nullopt;
    switch (error.code()) {
        case cg::kImageErrorUnknownFormat: return Reason::NotAPicture;
        case cg::kImageErrorCorrupt: return Reason::Damaged;
        case cg::kImageErrorTooLarge: return Reason::TooLarge;
        default: return std::nullopt;
    }
}

std::string JXKImageFetcherFailures_::keyOf(const net::URLRequest& request) {
    std::string key = request.httpMethod() + " " + request.url().absoluteString();
    for (const auto& [name, value] : request.allHTTPHeaderFields().fields()) key += "\n" + name + ": " + value;
    return key;
}
