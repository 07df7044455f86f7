#include "Classes/networking/KPLMagazineFeedHTTPClient.h"

#include "platform/foundation/SharedInstance.h"

namespace {
ns::SharedInstance<KPLMagazineFeedHTTPClient> shared;
}

std::shared_ptr<KPLMagazineFeedHTTPClient> KPLMagazineFeedHTTPClient::sharedClient() {
    return shared.get([] { return std::make_shared<KPLMagazineFeedHTTPClient>(*ns::URL::withString(kBaseURLString)); });
}
