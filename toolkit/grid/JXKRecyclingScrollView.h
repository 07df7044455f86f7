#pragma once
// JXKRecyclingScrollView: a scroll view that parks the recyclable subviews that leave its bounds
// in reuse sets keyed by recycle identifier and hands them back through `dequeueViewWithIdentifier`.
// It places nothing itself: a subclass lays the visible views out in `layoutViews`.
//
// A tracked view is either a subview and in the visible set, or parked (no superview) in the reuse
// set of its identifier, never both. Parked views are released on a memory warning. Main thread
// only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "toolkit/grid/JXKRecyclable.h"

class JXKRecyclingScrollView : public ui::ScrollView {
public:
    NS_CLASS_NAME(JXKRecyclingScrollView)
    using ViewSet = std::vector<std::shared_ptr<ui::View>>;

    JXKRecyclingScrollView() : JXKRecyclingScrollView(cg::Rect()) {}
    explicit JXKRecyclingScrollView(cg::Rect frame);
    ~JXKRecyclingScrollView() override;

    // A recyclable view with an identifier is tracked: parked at once when wholly outside the
    // bounds, else shown beneath every other subview. Any other view is added the platform's way.
    void addSubview(const std::shared_ptr<ui::View>& view) override;
    // Any one parked view of the identifier, no longer parked; nil when none.
    virtual std::shared_ptr<ui::View> dequeueViewWithIdentifier(const std::optional<std::string>& identifier);
    virtual void enqueueView(const std::shared_ptr<ui::View>& view);
    // YES when the view's frame lies wholly outside `bounds`.
    virtual bool shouldEnqueueView(const ui::View& view, cg::Rect bounds) const;
    void enqueueViews(const ViewSet& views, cg::Rect bounds);
    // One recycling pass: parks the views now outside, then lets the subclass place the rest.
    void layoutRecyclableSubviews();
    virtual void layoutViews(const ViewSet& visibleViews, cg::Rect bounds);

    // A copy of the visible set; nil while it has never been created.
    virtual std::optional<ViewSet> visibleViews() const;
    // Every parked view; nil while no view was ever parked (or since a memory warning).
    virtual std::optional<ViewSet> enqueuedViews() const;

    void layoutSubviews() override;

protected:
    virtual void memoryWarningNotification_();
    ViewSet& visibleViews_();
    bool hasVisibleViews_() const { return visibleViews_store_.has_value(); }
    bool hasRecyclableViews_() const { return recyclableViews_.has_value(); }

private:
    ViewSet* recycleSetWithIdentifier_(const std::optional<std::string>& identifier, bool create);

    std::optional<ViewSet> visibleViews_store_;
    std::optional<std::map<std::string, ViewSet>> recyclableViews_;
    ns::ObserverToken memoryWarningObserver_;
};
