/*
 * Creates the magazine client on demand from its constant address; the factory sets the feed
 * limits before handing the client over, so no request through it runs without them.
 */
#include "Classes/networking/KPLMagazineFeedHTTPClient.h"

#include "Classes/networking/KPLDownloadLimits.h"
#include "platform/foundation/SharedInstance.h"

namespace {
ns::SharedInstance<KPLMagazineFeedHTTPClient> shared;
}

std::shared_ptr<KPLMagazineFeedHTTPClient> KPLMagazineFeedHTTPClient::sharedClient() {
    return shared.get([] {
        auto client = std::make_shared<KPLMagazineFeedHTTPClient>(*ns::URL::withString(kBaseURLString));
        client->setMaximumBodyLength(KPLFeedMaximumBodyLength);
        client->setResourceTimeoutInterval(KPLFeedResourceTimeoutInterval);
        return client;
    });
}
