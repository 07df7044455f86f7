/*
 * Creates the football database client on demand from its constant address, with the same size and
 * time limits as the other feed clients, set before any caller receives it.
 */
#include "Classes/networking/KPLDBQuintaHTTPClient.h"

#include "Classes/networking/KPLDownloadLimits.h"
#include "platform/foundation/SharedInstance.h"

namespace {
ns::SharedInstance<KPLDBQuintaHTTPClient> shared;
}

std::shared_ptr<KPLDBQuintaHTTPClient> KPLDBQuintaHTTPClient::sharedClient() {
    return shared.get([] {
        auto client = std::make_shared<KPLDBQuintaHTTPClient>(*ns::URL::withString(kBaseURLString));
        client->setMaximumBodyLength(KPLFeedMaximumBodyLength);
        client->setResourceTimeoutInterval(KPLFeedResourceTimeoutInterval);
        return client;
    });
}
