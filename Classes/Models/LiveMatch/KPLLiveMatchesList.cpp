#include "Classes/Models/LiveMatch/KPLLiveMatchesList.h"

#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "Classes/services/KPLParameters.h"

std::optional<net::URLRequest> KPLLiveMatchesList::downloadURLRequestForMatchesFromIndex(
    std::int64_t index, std::int64_t count, bool onlyWithCommentaryNowLive) {
    ns::Value::Dictionary parameters{{"type", "lista"}, {"start", index}, {"step", count}, {"output", "json"}};
    if (onlyWithCommentaryNowLive) parameters["d"] = 1;
    const bool filtered =
        KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLLiveMatchesFilteredByAppTeam"), false);
    const ns::Value teamCode = KPLParameters::parameterForKey("KPLAppTeamCode");
    if (filtered && teamCode.string() && !teamCode.string()->empty()) parameters["ids"] = *teamCode.string();
    return KPLAppFeedHTTPClient::sharedClient()->requestWithMethod("GET", "live/v1/", parameters);
}
