/*
 * Moves tracked views between the visible set and the reuse sets, keeping each in at most one of
 * them. Adding a view and every layout pass test its frame against the bounds, and a view found
 * outside goes through enqueueView, which parks it and detaches it from its superview. A dequeued
 * view is in neither place until the caller adds it again, so it needs its new frame before that
 * call.
 */
#include "toolkit/grid/JXKRecyclingScrollView.h"

#include <algorithm>

#include "platform/ui/Application.h"

namespace {

// The intersection of the two rectangles is the null rectangle: they do not even touch.
bool intersectionIsNull(cg::Rect a, cg::Rect b) {
    // The comparisons are strict, so a shared edge still counts as contact: a view that ends at y
    // 100 stays visible in bounds that start at y 100.
    return a.maxX() < b.minX() || b.maxX() < a.minX() || a.maxY() < b.minY() || b.maxY() < a.minY();
}

void eraseView(JXKRecyclingScrollView::ViewSet& set, const ui::View* view) {
    set.erase(std::remove_if(set.begin(), set.end(), [view](const auto& v) { return v.get() == view; }), set.end());
}

}  // namespace

JXKRecyclingScrollView::JXKRecyclingScrollView(cg::Rect frame) : ui::ScrollView(frame) {
    // The token is a member: it unregisters before `this` goes away.
    memoryWarningObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::kApplicationDidReceiveMemoryWarningNotification, nullptr,
        [this](const ns::Notification&) { memoryWarningNotification_(); });
}

JXKRecyclingScrollView::~JXKRecyclingScrollView() = default;

JXKRecyclingScrollView::ViewSet& JXKRecyclingScrollView::visibleViews_() {
    if (!visibleViews_store_) visibleViews_store_.emplace();
    return *visibleViews_store_;
}

JXKRecyclingScrollView::ViewSet* JXKRecyclingScrollView::recycleSetWithIdentifier_(
    const std::optional<std::string>& identifier, bool create) {
    // Without an identifier there is no key, so nothing is created even when create is true.
    if (!identifier) return nullptr;
    if (!recyclableViews_) {
        if (!create) return nullptr;
        recyclableViews_.emplace();
    }
    auto found = recyclableViews_->find(*identifier);
    if (found != recyclableViews_->end()) return &found->second;
    if (!create) return nullptr;
    return &(*recyclableViews_)[*identifier];
}

void JXKRecyclingScrollView::addSubview(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto identifier = JXKRecycleIdentifierOfView(view.get());
    if (!identifier) {
        ui::View::addSubview(view);
        return;
    }
    if (shouldEnqueueView(*view, bounds())) {
        enqueueView(view);
        return;
    }
    // A parked view may be added again without being dequeued; it leaves its reuse set here so
    // that dequeueViewWithIdentifier cannot hand it out while it is on screen.
    if (auto* parked = recycleSetWithIdentifier_(identifier, false)) eraseView(*parked, view.get());
    auto& visible = visibleViews_();
    // Erasing before the push keeps a single entry when the same view is added twice.
    eraseView(visible, view.get());
    visible.push_back(view);
    insertSubview(view, 0);
}

std::shared_ptr<ui::View> JXKRecyclingScrollView::dequeueViewWithIdentifier(const std::optional<std::string>& identifier) {
    auto* parked = recycleSetWithIdentifier_(identifier, false);
    if (!parked || parked->empty()) return nullptr;
    auto view = parked->back();
    parked->pop_back();
    return view;
}

void JXKRecyclingScrollView::enqueueView(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto keep = view;
    if (auto* parked = recycleSetWithIdentifier_(JXKRecycleIdentifierOfView(view.get()), true)) {
        eraseView(*parked, view.get());
        parked->push_back(view);
    }
    if (visibleViews_store_) eraseView(*visibleViews_store_, view.get());
    view->removeFromSuperview();
}

bool JXKRecyclingScrollView::shouldEnqueueView(const ui::View& view, cg::Rect visibleBounds) const {
    return intersectionIsNull(view.frame(), visibleBounds);
}

// The views must be a copy, not the visible set itself: enqueueView erases from that set, which
// would invalidate this loop's iterators.
void JXKRecyclingScrollView::enqueueViews(const ViewSet& views, cg::Rect visibleBounds) {
    for (const auto& view : views) {
        if (shouldEnqueueView(*view, visibleBounds)) enqueueView(view);
    }
}

void JXKRecyclingScrollView::layoutRecyclableSubviews() {
    cg::Rect visibleBounds = bounds();
    // Copies, so that the callees may park or add views while they walk the set.
    ViewSet visible = visibleViews_();
    enqueueViews(visible, visibleBounds);
    // Copied again so that layoutViews does not receive the views just parked.
    visible = visibleViews_();
    layoutViews(visible, visibleBounds);
}

void JXKRecyclingScrollView::layoutViews(const ViewSet&, cg::Rect) {}

void JXKRecyclingScrollView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    layoutRecyclableSubviews();
}

std::optional<JXKRecyclingScrollView::ViewSet> JXKRecyclingScrollView::visibleViews() const { return visibleViews_store_; }

// Once the last parked view is dequeued this answers an empty list, not nil, because its emptied
// set stays in the map.
std::optional<JXKRecyclingScrollView::ViewSet> JXKRecyclingScrollView::enqueuedViews() const {
    if (!recyclableViews_) return std::nullopt;
    ViewSet all;
    for (const auto& [identifier, set] : *recyclableViews_) all.insert(all.end(), set.begin(), set.end());
    return all;
}

void JXKRecyclingScrollView::memoryWarningNotification_() { recyclableViews_.reset(); }
