#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace scroll_view_tests {

using namespace ui;

namespace {

constexpr cg::Float kPage = 320;

// Pages built in layout only, as a recycling grid builds the cells in view.
class Pages : public ScrollView {
public:
    using ScrollView::ScrollView;
    std::set<int> built;
    void layoutSubviews() override {
        ScrollView::layoutSubviews();
        const cg::Rect b = bounds();
        for (int page = 0; page < 3; ++page) {
            if (page * kPage < b.maxX() && (page + 1) * kPage > b.minX()) built.insert(page);
        }
    }
};

// Asks at every movement whether the page in view is there yet, as the carousel does before it
// hides its bars.
class Watcher : public ScrollViewDelegate {
public:
    std::vector<bool> pageInViewWasBuilt;
    void scrollViewDidScroll(ScrollView& scrollView) override {
        auto& pages = static_cast<Pages&>(scrollView);
        const int page = static_cast<int>(std::floor(pages.contentOffset().x / kPage));
        pageInViewWasBuilt.push_back(pages.built.count(page) != 0);
    }
};

class ScrollViewTests : public testing::TestEnvironment {};

TEST_F(ScrollViewTests, ADragLaysOutBetweenItsSteps) {
    struct Case {
        const char* name;
        cg::Float to;  // from page 1
    };
    for (const Case& c : {Case{"towards the next page", 2 * kPage}, Case{"towards the previous page", 0}}) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<Window>(cg::Rect(0, 0, kPage, 480));
        auto pages = std::make_shared<Pages>(cg::Rect(0, 0, kPage, 480));
        auto watcher = std::make_shared<Watcher>();
        window->addSubview(pages);
        pages->setPagingEnabled(true);
        pages->setContentSize({3 * kPage, 480});
        pages->setContentOffset({kPage, 0});
        pages->layoutIfNeeded();
        pages->built = {1};
        pages->setDelegate(watcher);

        // The finger goes past half a page and lets go.
        pages->simulateDrag({kPage + (c.to - kPage) * 0.6f, 0}, cg::Point{c.to, 0});
        EXPECT_EQ(pages->contentOffset().x, c.to);
        ASSERT_GE(watcher->pageInViewWasBuilt.size(), 2u);
        // Only the first movement can show a page before a layout has built it.
        for (std::size_t i = 1; i < watcher->pageInViewWasBuilt.size(); ++i) EXPECT_TRUE(watcher->pageInViewWasBuilt[i]) << i;
    }
}

}  // namespace
}  // namespace scroll_view_tests
