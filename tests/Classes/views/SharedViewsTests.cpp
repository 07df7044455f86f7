/*
 * Checks the layout and behaviour of small views shared between screens: loading indicators, a
 * page control, a badge button, header and hint views, and a web view. Views are built directly or
 * loaded from registered nibs, and the tests then read frames, texts and states back. Some views
 * create or style their parts only at layout, so several tests call layoutIfNeeded first. Taps and
 * drags are simulated on the underlying controls, which sends them along the same path to
 * delegates and scroll views.
 */
#include <gtest/gtest.h>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/news/views/KPLFansMailHeaderView.h"
#include "Classes/controllers/news/views/KPLNewsHeaderView.h"
#include "Classes/controllers/news/views/KPLWebView.h"
#include "Classes/controllers/shell/views/KPLBadgeButton.h"
#include "Classes/views/JXLoadingView.h"
#include "Classes/views/JXPageUpDownView.h"
#include "Classes/views/JXSpinningLabel.h"
#include "Classes/views/KPLHintCalloutView.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TextMetrics.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/views/KPLNibsFixture.h"

namespace shared_views_tests {
namespace {

class SharedViewsTests : public testing::TestEnvironment {
protected:
    // The nibs must be registered before a test looks one up by name, as the loading view and fans
    // mail header tests do.
    void SetUp() override { registerAllNibs(); }
};

TEST_F(SharedViewsTests, TheSpinningLabelCentresSpinnerAndTextAsOneGroup) {
    JXSpinningLabel label(cg::Rect(0, 0, 320, 40));
    label.setFont(ui::Font::boldSystemFontOfSize(15));
    label.setHorizontalPaddingBetweenSpinnerAndLabel(5);
    label.setText("Loading...");
    cg::Rect text = label.label()->frame();
    cg::Rect spinner = label.spinner()->frame();
    EXPECT_EQ(spinner.maxX() + 5, text.minX());  // spinner, gap, text
    // The group runs from the spinner's left edge to the text's right edge. Its middle must lie at
    // 160, half of the width of 320, give or take a point.
    float groupCentre = (spinner.minX() + text.maxX()) / 2;
    EXPECT_NEAR(groupCentre, 160, 1);
    EXPECT_NEAR(text.midY(), 20, 1);
    EXPECT_NEAR(spinner.midY(), text.midY(), 1);
    EXPECT_TRUE(label.spinner()->isAnimating());
    // A text too long for one line wraps within the width left after spinner and gap.
    JXSpinningLabel narrow(cg::Rect(0, 0, 120, 200));
    narrow.setText("Loading the news of the day, please wait");
    // The spinner and gap take 30 of the 120 points, so the text may be at most 90 wide.
    EXPECT_LE(narrow.label()->frame().width(), 120 - (20 + 10));
    // More than one line's height shows that the text really wrapped and was not merely cut off.
    EXPECT_GT(narrow.label()->frame().height(), ui::Font::systemFontOfSize(17).lineHeight());
    EXPECT_EQ(narrow.rectForContainer().height(), narrow.label()->frame().height());
    JXSpinningLabel empty(cg::Rect(0, 0, 100, 100));
    EXPECT_EQ(empty.rectForLabel().size, cg::kSizeZero);
}

TEST_F(SharedViewsTests, TheLoadingViewShowsTheTextsOfItsStatus) {
    auto view = std::static_pointer_cast<JXLoadingView>(ui::Nib::nibWithName("JXLoadingView", "KP&L")->instantiateWithOwner(nullptr).front());
    view->layoutIfNeeded();
    EXPECT_TRUE(view->spinner()->isAnimating());
    EXPECT_EQ(view->captionLabel()->text(), "Loading...");
    EXPECT_EQ(view->statusSymbolLabel()->text(), "");
    struct Case {
        // Kept as a plain number so that the table can hold a value such as 5, and cast only at
        // the call.
        long status;
        bool spins;
        const char* caption;
        const char* symbol;
    };
    // The view starts out loading, so the rows begin with a real change. Success and failure stop
    // the spinner. Status 5 has empty texts and spins, and the last row shows that loading can be
    // entered again.
    const Case cases[] = {
        {JXLoadingViewStatusSuccess, false, "Success", "\u2714"},
        {JXLoadingViewStatusFailure, false, "Failure", "\u2718"},
        {5, true, "", ""},
        {JXLoadingViewStatusLoading, true, "Loading...", ""},
    };
    for (const auto& c : cases) {
        view->setStatus(static_cast<JXLoadingViewStatus>(c.status));
        EXPECT_EQ(view->spinner()->isAnimating(), c.spins) << c.status;
        EXPECT_EQ(view->captionLabel()->text(), c.caption) << c.status;
        EXPECT_EQ(view->statusSymbolLabel()->text(), c.symbol) << c.status;
    }
    EXPECT_EQ(JXLoadingView::defaultCaptionForLoadingStatus(static_cast<JXLoadingViewStatus>(7)), std::nullopt);
    // The same status again does not display; a new caption while failing shows at once.
    view->setStatus(JXLoadingViewStatusFailure);
    // The text set by hand is a probe: had the repeated status been displayed again, "Failure"
    // would have replaced it.
    view->captionLabel()->setText("changed by hand");
    view->setStatus(JXLoadingViewStatusFailure);
    EXPECT_EQ(view->captionLabel()->text(), "changed by hand");
    view->setCaptionForFailure("Could not save");
    EXPECT_EQ(view->captionLabel()->text(), "Could not save");
}

TEST_F(SharedViewsTests, PageUpDownAsksItsDelegateWhichSegmentsToEnable) {
    struct Delegate : JXPageUpDownViewDelegate {
        std::vector<std::string> log;
        // When false the delegate returns no value at all, which is different from answering
        // false.
        bool answers = true;
        void pageUpDownViewDidSelectSegment(JXPageUpDownView&, int s) override { log.push_back("select " + std::to_string(s)); }
        std::optional<bool> pageUpDownViewShouldEnableSegment(JXPageUpDownView&, int s) override {
            if (!answers) return std::nullopt;
            log.push_back("ask " + std::to_string(s));
            return s == 1;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto view = JXPageUpDownView::initWithDelegate(delegate);
    EXPECT_EQ(view->frame().size, (cg::Size{70, 30}));
    EXPECT_EQ(view->subviews().size(), 1u);
    EXPECT_FALSE(view->segmentedControl()->isEnabledForSegmentAtIndex(0));
    EXPECT_TRUE(view->segmentedControl()->isEnabledForSegmentAtIndex(1));
    EXPECT_TRUE(view->segmentedControl()->simulateTapOnSegment(1));
    // Creation asks about both segments. The tap is then reported, and both are asked about again,
    // so a delegate can change its answers after turning the page.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"ask 0", "ask 1", "select 1", "ask 0", "ask 1"}));
    EXPECT_EQ(view->segmentedControl()->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);  // momentary
    // A delegate that does not answer leaves both segments enabled.
    auto silent = std::make_shared<Delegate>();
    // Has to be set before the view is made, because the delegate is already asked during
    // creation.
    silent->answers = false;
    auto other = JXPageUpDownView::initWithDelegate(silent);
    EXPECT_TRUE(other->segmentedControl()->isEnabledForSegmentAtIndex(0));
    EXPECT_TRUE(other->segmentedControl()->isEnabledForSegmentAtIndex(1));
    other->setSegment(7, false);  // ignored
}

TEST_F(SharedViewsTests, TheBadgeShowsOnlyAValueAndSitsBeyondTheCorner) {
    auto button = std::make_shared<KPLBadgeButton>(cg::Rect(0, 0, 44, 30));
    // The badge's views do not exist before the first layout, so the value has to be remembered
    // until then.
    button->setBadgeValue("3");  // before the first layout
    EXPECT_EQ(button->badgeView(), nullptr);
    button->layoutIfNeeded();
    ASSERT_NE(button->badgeView(), nullptr);
    EXPECT_FALSE(button->badgeView()->isHidden());
    EXPECT_EQ(button->badgeLabel()->text(), "3");
    // The image is 30 x 30 points: the badge is 27 x 27, 7 points beyond the bottom-right corner.
    EXPECT_EQ(button->badgeView()->frame(), cg::Rect(44 - 27 + 7, 30 - 27 + 7, 27, 27));
    EXPECT_EQ(button->badgeLabel()->frame(), cg::Rect(4, -3, 19, 27));
    EXPECT_FALSE(button->clipsToBounds());
    EXPECT_FALSE(button->badgeView()->isUserInteractionEnabled());
    // An empty text and no value at all both hide the badge, whose view stays in place for the
    // next value.
    for (auto value : {std::optional<std::string>(""), std::optional<std::string>()}) {
        button->setBadgeValue(value);
        EXPECT_TRUE(button->badgeView()->isHidden());
    }
    button->setBadgeOffset({0, 0});
    // Without an offset the badge sits inside the corner, at 44 - 27 = 17 and 30 - 27 = 3. It
    // moves at once, with no layout call in between.
    EXPECT_EQ(button->badgeView()->frame().origin, (cg::Point{17, 3}));
    button->setFrame(cg::Rect(0, 0, 64, 30));  // keeps its distance to the right edge
    // The button grew by 20 points in width only, so x goes from 17 to 37 and y stays 3.
    EXPECT_EQ(button->badgeView()->frame().origin, (cg::Point{37, 3}));
}

TEST_F(SharedViewsTests, TheFansMailHeaderStylesItsComposeButtonAtLayout) {
    auto header = std::static_pointer_cast<KPLFansMailHeaderView>(
        ui::Nib::nibWithName("KPLFansMailHeaderView", "KP&L")->instantiateWithOwner(nullptr).front());
    // The button's title colour, shadow and background are applied at layout, so reading them
    // before this call would be too early.
    header->layoutIfNeeded();
    auto button = header->composeButton();
    EXPECT_EQ(button->titleForState(ui::kControlStateNormal), "Compose New Message...");
    EXPECT_EQ(button->titleColorForState(ui::kControlStateNormal), KPLAdditions::darkTitleColor());
    EXPECT_EQ(button->titleLabel()->shadowOffset(), (cg::Size{0, 1}));
    auto background = button->backgroundImageForState(ui::kControlStateNormal);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(ui::capsOfImage(background.get()), (ui::ImageCaps{12, 0}));
}

TEST_F(SharedViewsTests, HintAndHeaderViewsPlaceTheirLabels) {
    KPLHintCalloutView right(cg::Rect(0, 0, 200, 100), KPLHintCalloutViewArrowDirectionRight);
    // The text is 3 points narrower than in the plain callout below, 177 instead of 180, and ends
    // at 187 instead of 190 on the side of the arrow.
    EXPECT_EQ(right.textLabel()->frame(), cg::Rect(10, 15, 177, 70));
    EXPECT_EQ(right.backgroundImageView()->contentStretch(), cg::Rect(0.07f, 0.0309f, 0.825f, 0.6126f));
    EXPECT_EQ(ui::nameOfImage(right.backgroundImageView()->image().get()), "KPLHintCallout-Right.png");
    KPLHintCalloutView plain(cg::Rect(0, 0, 200, 100));
    EXPECT_EQ(plain.textLabel()->frame(), cg::Rect(10, 15, 180, 70));
    EXPECT_EQ(plain.textLabel()->numberOfLines(), 0);
    KPLNewsHeaderView header(cg::Rect(0, 0, 320, 24));
    // A margin of 9 on both sides leaves 320 - 18 = 302 points for the title.
    EXPECT_EQ(header.titleLabel()->frame(), cg::Rect(9, -2, 302, 24));
    EXPECT_EQ(header.subviews().front()->frame(), cg::Rect(0, 23, 320, 1));
    // The title comes last among the subviews, which places it in front of the one-point line
    // along the bottom edge.
    EXPECT_EQ(header.subviews().back(), header.titleLabel());
}

TEST_F(SharedViewsTests, AWebViewThatDoesNotScrollStaysAtTheTop) {
    auto web = std::make_shared<KPLWebView>(cg::Rect(0, 0, 320, 400));
    auto scroll = web->scrollView();
    // Content of 2000 points in a view 400 high leaves plenty of room for a drag of 300, so an
    // offset of zero can only come from scrolling being off.
    scroll->setContentSize({320, 2000});
    web->setAllowsScrolling(false);
    scroll->simulateDrag({0, 300});
    EXPECT_EQ(scroll->contentOffset(), cg::kPointZero);
    EXPECT_FALSE(scroll->isScrollEnabled());
    web->setAllowsScrolling(true);
    // The scroll view was left disabled by the earlier call, so the test enables it explicitly
    // before dragging again.
    scroll->setScrollEnabled(true);
    scroll->simulateDrag({0, 300});
    EXPECT_EQ(scroll->contentOffset().y, 300);
    // Asking which view lies under a point is enough to record the touch position; no tap has to
    // follow.
    web->hitTest({12, 34});
    EXPECT_EQ(web->latestTouchPosition(), (cg::Point{12, 34}));
}

}  // namespace
}  // namespace shared_views_tests
