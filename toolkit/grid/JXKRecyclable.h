#pragma once
// JXKRecyclable: what a view carries to be reused by a JXKRecyclingScrollView (its recycle
// identifier; a view without one is never recycled), and JXKRecyclableView, the plain view that
// carries it. Main thread only.
#include <optional>
#include <string>

#include "platform/ui/View.h"

class JXKRecyclable {
public:
    virtual ~JXKRecyclable() = default;
    virtual std::optional<std::string> recycleIdentifier() const = 0;
    virtual void setRecycleIdentifier(std::optional<std::string> identifier) = 0;
};

class JXKRecyclableView : public ui::View, public JXKRecyclable {
public:
    NS_CLASS_NAME(JXKRecyclableView)
    JXKRecyclableView() = default;
    explicit JXKRecyclableView(cg::Rect frame) : ui::View(frame) {}
    static std::shared_ptr<JXKRecyclableView> initWithFrame(cg::Rect frame, std::optional<std::string> identifier) {
        auto view = std::make_shared<JXKRecyclableView>(frame);
        view->setRecycleIdentifier(std::move(identifier));
        return view;
    }

    std::optional<std::string> recycleIdentifier() const override { return recycleIdentifier_; }
    void setRecycleIdentifier(std::optional<std::string> identifier) override { recycleIdentifier_ = std::move(identifier); }

private:
    std::optional<std::string> recycleIdentifier_;
};

// The recycle identifier of a view that adopts JXKRecyclable; nil for any other view.
inline std::optional<std::string> JXKRecycleIdentifierOfView(const ui::View* view) {
    auto* recyclable = dynamic_cast<const JXKRecyclable*>(view);
    return recyclable ? recyclable->recycleIdentifier() : std::nullopt;
}
