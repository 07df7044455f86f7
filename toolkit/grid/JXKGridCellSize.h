#pragma once
// JXKGridCellSize: gives a grid the size of its cells for the size of the area they fill, through
// a handler; JXKGridCellFixedSize answers one size whatever the area.
#include <functional>
#include <memory>

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

class JXKGridCellSize : public ns::Object {
public:
    NS_CLASS_NAME(JXKGridCellSize)
    using SizeHandler = std::function<cg::Size(cg::Size containerSize)>;

    JXKGridCellSize() = default;
    static std::shared_ptr<JXKGridCellSize> initWithSizeHandler(SizeHandler handler) {
        auto size = std::make_shared<JXKGridCellSize>();
        size->sizeHandler_ = std::move(handler);
        return size;
    }

    virtual SizeHandler sizeHandler() const { return sizeHandler_; }
    virtual void setSizeHandler(SizeHandler handler) { sizeHandler_ = std::move(handler); }
    // The handler's answer for the container size; the zero size without a handler.
    virtual cg::Size sizeRespectSize(cg::Size containerSize) const {
        return sizeHandler_ ? sizeHandler_(containerSize) : cg::kSizeZero;
    }

private:
    SizeHandler sizeHandler_;
};

class JXKGridCellFixedSize : public JXKGridCellSize {
public:
    NS_CLASS_NAME(JXKGridCellFixedSize)
    explicit JXKGridCellFixedSize(cg::Size size) : size_(size) {}
    static std::shared_ptr<JXKGridCellFixedSize> initWithSize(cg::Size size) {
        return std::make_shared<JXKGridCellFixedSize>(size);
    }

    cg::Size CGSize() const { return size_; }
    void setCGSize(cg::Size size) { size_ = size; }
    SizeHandler sizeHandler() const override {
        cg::Size size = size_;
        return [size](cg::Size) { return size; };
    }
    void setSizeHandler(SizeHandler) override {}
    cg::Size sizeRespectSize(cg::Size) const override { return size_; }

private:
    cg::Size size_;
};
