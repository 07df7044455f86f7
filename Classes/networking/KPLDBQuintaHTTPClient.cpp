#include "Classes/networking/KPLDBQuintaHTTPClient.h"

#include "platform/foundation/SharedInstance.h"

namespace {
ns::SharedInstance<KPLDBQuintaHTTPClient> shared;
}

std::shared_ptr<KPLDBQuintaHTTPClient> KPLDBQuintaHTTPClient::sharedClient() {
    return shared.get([] { return std::make_shared<KPLDBQuintaHTTPClient>(*ns::URL::withString(kBaseURLString)); });
}
