#include "Classes/Models/LiveMatch/KPLLiveMatchesList.h"

#include <gtest/gtest.h>

#include <map>

#include "Classes/services/KPLParameters.h"
#include "platform/foundation/StringUtilities.h"
#include "testing/TestEnvironment.h"

namespace {

std::map<std::string, std::string> queryOf(const net::URLRequest& request) {
    std::map<std::string, std::string> result;
    for (const auto& pair : ns::split(request.url().query().value_or(""), "&")) {
        const auto parts = ns::split(pair, "=");
        result[ns::removingPercentEscapes(parts[0]).value_or("?")] =
            parts.size() > 1 ? ns::removingPercentEscapes(parts[1]).value_or("?") : "";
    }
    return result;
}

class KPLLiveMatchesListTests : public testing::TestEnvironment {};

TEST_F(KPLLiveMatchesListTests, TheRequestOfAPage) {
    struct Case {
        const char* name;
        ns::Value::Dictionary parameters;
        bool onlyLive;
        std::map<std::string, std::string> query;
    };
    const std::vector<Case> cases = {
        {"filtered by the build's team", {{"KPLLiveMatchesFilteredByAppTeam", true}, {"KPLAppTeamCode", "12"}}, true,
         {{"type", "lista"}, {"start", "0"}, {"step", "20"}, {"output", "json"}, {"d", "1"}, {"ids", "12"}}},
        {"empty team code", {{"KPLLiveMatchesFilteredByAppTeam", true}, {"KPLAppTeamCode", ""}}, true,
         {{"type", "lista"}, {"start", "0"}, {"step", "20"}, {"output", "json"}, {"d", "1"}}},
        {"filter switched on by a word only", {{"KPLLiveMatchesFilteredByAppTeam", "YES"}, {"KPLAppTeamCode", "12"}}, false,
         {{"type", "lista"}, {"start", "0"}, {"step", "20"}, {"output", "json"}}},
        {"team code of another kind", {{"KPLLiveMatchesFilteredByAppTeam", 1}, {"KPLAppTeamCode", 12}}, false,
         {{"type", "lista"}, {"start", "0"}, {"step", "20"}, {"output", "json"}}},
    };
    for (const auto& c : cases) {
        auto parameters = c.parameters;
        parameters["KPLBaseHost"] = "example.net";
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(parameters));
        const auto request = KPLLiveMatchesList::downloadURLRequestForMatchesFromIndex(0, 20, c.onlyLive);
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(request->url().path(), "/xml/live/v1") << c.name;
        EXPECT_EQ(request->httpMethod(), "GET") << c.name;
        EXPECT_EQ(queryOf(*request), c.query) << c.name;
    }
}

}  // namespace
