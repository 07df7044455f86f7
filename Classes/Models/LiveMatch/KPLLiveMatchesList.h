#pragma once
// KPLLiveMatchesList: the day's live matches of the list feed. Here: the list request, which the
// in-house notification box builds too, and the selections the list answers.
#include <cstdint>
#include <optional>

#include "platform/net/URLRequest.h"

// The selections of the list (1 and 2 have cache keys equal to their names).
enum KPLLiveMatchesType : int {
    KPLLiveMatchesTypeNone = 0,
    KPLLiveMatchesTypeCommentaryLive = 1,
    KPLLiveMatchesTypeIdle = 2,
    KPLLiveMatchesTypeAll = 3,
};

class KPLLiveMatchesList {
public:
    // The GET of "live/v1/" on the feed client with "type" "lista", "start", "step", "output"
    // "json", "d" 1 when only matches whose commentary is live now are wanted, and "ids" the build's
    // "KPLAppTeamCode" when "KPLLiveMatchesFilteredByAppTeam" is a true number and the code a
    // non-empty string (both read at each call). Nil only when the client's base URL makes no request.
    static std::optional<net::URLRequest> downloadURLRequestForMatchesFromIndex(std::int64_t index, std::int64_t count,
                                                                               bool onlyWithCommentaryNowLive);
};
