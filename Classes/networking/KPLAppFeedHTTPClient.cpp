/*
 * Builds the feed client from the stored host parameter and gives it the feed limits on body size
 * and load time. A later change of the parameter does not move a client already made, because the
 * address is read inside the factory.
 */
#include "Classes/networking/KPLAppFeedHTTPClient.h"

#include "Classes/networking/KPLDownloadLimits.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtilities.h"

namespace {
ns::SharedInstance<KPLAppFeedHTTPClient> shared;
}

ns::URL KPLAppFeedHTTPClient::baseURLForParameters() {
    const auto host = KPLParameters::parameterForKey("KPLBaseHost").toString().value_or("");
    if (auto url = ns::URL::withString("http://feeds." + ns::lowercase(host) + "/xml/")) return *url;
    // An empty host already produces this same text above; this line serves a host value that
    // cannot form an address.
    return *ns::URL::withString("http://feeds./xml/");
}

std::shared_ptr<KPLAppFeedHTTPClient> KPLAppFeedHTTPClient::sharedClient() {
    return shared.get([] {
        auto client = std::make_shared<KPLAppFeedHTTPClient>(baseURLForParameters());
        client->setMaximumBodyLength(KPLFeedMaximumBodyLength);
        client->setResourceTimeoutInterval(KPLFeedResourceTimeoutInterval);
        return client;
    });
}
