#pragma once
// ns::BlockOperation: an operation whose work is one block. Kept: the block runs in `main()`.
// Left out: several execution blocks per operation.
#include <functional>
#include <memory>

#include "platform/foundation/Operation.h"

namespace ns {

class BlockOperation : public Operation {
public:
    NS_CLASS_NAME(NSBlockOperation)
    static std::shared_ptr<BlockOperation> make(std::function<void()> block);
    explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}

protected:
    void main() override;

private:
    std::function<void()> block_;
};

}  // namespace ns
