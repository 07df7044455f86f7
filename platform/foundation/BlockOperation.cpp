#include "platform/foundation/BlockOperation.h"

namespace ns {

std::shared_ptr<BlockOperation> BlockOperation::make(std::function<void()> block) {
    return std::make_shared<BlockOperation>(std::move(block));
}

void BlockOperation::main() {
    // Released once run: the block's captures should not live as long as the finished operation.
    auto block = std::move(block_);
    block_ = nullptr;
    if (block) block();
}

}  // namespace ns
