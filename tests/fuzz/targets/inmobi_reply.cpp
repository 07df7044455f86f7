// The InMobi ad API's XML reply, parsed by the operation the downloader queues (run here on the main
// thread, where its hand-over to the delegate runs inline).
#include "advertising/ad-network-client/FWNInMobiParseOperation.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

struct Receiver : FWNInMobiParseOperationDelegate {
    void inMobiParseOperationDidFinishParsing(FWNInMobiParseOperation&, const FWNInMobiParseResult& result) override {
        for (const auto& ad : result.ads) (void)(ad.title().value_or("").size() + ad.imageUrl().value_or("").size());
    }
    void inMobiParseOperationDidFailParsing(FWNInMobiParseOperation&, const std::optional<FWNInMobiParseResult>&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    auto receiver = std::make_shared<Receiver>();
    auto operation = std::make_shared<FWNInMobiParseOperation>(ns::Data(data, data + size), receiver);
    operation->start();
    fuzzing::World::settle();
    return 0;
}
