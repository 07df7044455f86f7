/*
 * Shows a live match as a table of commentary, one section per key event and one row per event,
 * with a scoreboard laid over its top and the last download time in the navigation bar. A load has
 * the match object update itself, then ends in didFinishLoadingContents or
 * didFailLoadingContentsWithError; showLoadedContents and showLoadingContentsError bring the
 * outcome to the screen. The scores and last event date noted before the download decide what is
 * highlighted after it, until a timer takes the highlight away. The scoreboard is built on first
 * use, inserted once and placed again on each scroll.
 */
#include "Classes/controllers/live/KPLLiveMatchViewController.h"

#include <algorithm>

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/live/KPLLiveMatchInfosViewController.h"
#include "Classes/controllers/live/KPLLiveMatchLineupsViewController.h"
#include "Classes/controllers/live/views/KPLLiveMatchCommentaryEventCell.h"
#include "Classes/controllers/live/views/KPLLiveMatchKeyEventFooterView.h"
#include "Classes/controllers/live/views/KPLLiveMatchScoreboardView.h"
#include "Classes/controllers/live/views/KPLLiveNibs.h"
#include "Classes/services/KPLTeam.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Pasteboard.h"
#include "toolkit/utilities/JXK.h"


namespace {

// The first name is also the constructor's default when it is given an empty one. The other three
// are looked up when a view is needed: the scoreboard and the cell fall back to a plainly made
// object if the nib yields none, the footer to no view.
constexpr const char* kNibName = "KPLLiveMatchViewController";
constexpr const char* kScoreboardNibName = "KPLLiveMatchScoreboardView";
constexpr const char* kCommentaryCellNibName = "KPLLiveMatchCommentaryEventCell";
constexpr const char* kFooterNibName = "KPLLiveMatchKeyEventFooterView";

// Gives both lines of the last-download title one look; only frame and font differ. The shadow
// offset of -1 puts the dark grey shadow one point above the text.
std::shared_ptr<ui::Label> titleLabel(cg::Rect frame, ui::Font font) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(std::move(font));
    label->setTextColor(cg::Color::white());
    label->setBackgroundColor(cg::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setShadowColor(cg::Color::white(1.0f / 3.0f));
    label->setShadowOffset({0, -1});
    return label;
}

// The screen's nib: the loading table, the author's footer and the two title views.
KPLNibs::Objects screenNib(const std::shared_ptr<ns::Object>& owner) {
    auto objects = KPLNibs::loadingTableScreen(owner, false);
    auto footer = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 32));
    footer->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    auto author = std::make_shared<ui::Label>(cg::Rect(10, 6, 300, 20));
    author->setFont(ui::Font::italicSystemFontOfSize(12));
    author->setBackgroundColor(cg::Color::clear());
    author->setTextAlignment(ui::TextAlignment::Center);
    author->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    author->setShadowOffset({0, 1});
    footer->addSubview(author);
    // Outlets are joined by string alone, so each name here must match one registered in the
    // constructor.
    ui::Nib::connectOutlet(owner, "tableFooterView", footer);
    ui::Nib::connectOutlet(owner, "commentaryAuthorLabel", author);

    // Two lines of 16 points at y 2 and y 18 end at 34, which leaves 2 points free above and below
    // in the 36-point view.
    auto lastUpdate = std::make_shared<ui::View>(cg::Rect(0, 0, 160, 36));
    auto caption = titleLabel(cg::Rect(0, 2, 160, 16), ui::Font::boldSystemFontOfSize(12));
    auto time = titleLabel(cg::Rect(0, 18, 160, 16), ui::Font::systemFontOfSize(12));
    lastUpdate->addSubview(caption);
    lastUpdate->addSubview(time);
    ui::Nib::connectOutlet(owner, "lastUpdateTitleView", lastUpdate);
    ui::Nib::connectOutlet(owner, "lastUpdateTitleLabel", caption);
    ui::Nib::connectOutlet(owner, "lastUpdateTimeLabel", time);

    auto spinning = JXSpinningLabel::initWithActivityIndicatorStyle(ui::ActivityIndicatorViewStyle::White);
    // Same size as the last-download view, so the title area keeps its measure when the two are
    // swapped.
    spinning->setFrame(cg::Rect(0, 0, 160, 36));
    ui::Nib::connectOutlet(owner, "loadingTitleSpinningLabel", spinning);
    // None of these three has a superview yet: the footer is put in the table, and the other two
    // in the navigation bar, later on.
    objects.insert(objects.end(), {footer, lastUpdate, spinning});
    return objects;
}

// Runs from each constructor; the lookup by name keeps the builder from being registered a second
// time.
void registerNibsIfNeeded() {
    KPLLiveNibs::registerIfNeeded();
    if (ui::Nib::nibWithName(kNibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, kNibName,
                             [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) { return screenNib(owner); });
}

std::shared_ptr<ns::DateFormatter> newTimeFormatter() {
    auto formatter = std::make_shared<ns::DateFormatter>();
    formatter->setDateStyle(ns::DateFormatter::Style::None);
    formatter->setTimeStyle(ns::DateFormatter::Style::Short);
    return formatter;
}

// Takes the caller's member by reference and fills it when it is null. The result refers to that
// same member, so it turns null again once didReceiveMemoryWarning resets it; copy the pointer to
// keep it longer.
const std::shared_ptr<ns::DateFormatter>& lazyTimeFormatter(std::shared_ptr<ns::DateFormatter>& formatter) {
    if (!formatter) formatter = newTimeFormatter();
    return formatter;
}

// Domain and code must both match, as a code has meaning only within its domain. No error at all
// gives false.
bool isNoResultsError(const std::optional<ns::Error>& error) {
    return error && error->domain() == KPLErrorDomain && error->code() == KPLErrorCodeNoResults;
}

// The platform's option that lets the scoreboard's contents change during its cross-dissolve.
constexpr ui::AnimationOptions kAnimationOptionAllowAnimatedContent = 1u << 7;

// A negative number counts as not given, just like the model's own marker.
bool isUndefinedScore(int score) { return score == KPLLiveMatchUndefinedScore || score < 0; }

}  // namespace

KPLLiveMatchViewController::KPLLiveMatchViewController(std::string nibName, std::string bundleName)
    : KPLLiveMatchAutoRefreshTableViewController(nibName.empty() ? kNibName : std::move(nibName), std::move(bundleName)) {
    // The builder has to be known before the view is loaded from the nib name chosen above.
    registerNibsIfNeeded();
    registerOutlet("tableFooterView", tableFooterView_);
    registerOutlet("commentaryAuthorLabel", commentaryAuthorLabel_);
    registerOutlet("lastUpdateTitleView", lastUpdateTitleView_);
    registerOutlet("lastUpdateTitleLabel", lastUpdateTitleLabel_);
    registerOutlet("lastUpdateTimeLabel", lastUpdateTimeLabel_);
    registerOutlet("loadingTitleSpinningLabel", loadingTitleSpinningLabel_);
    // The callback holds a bare this, so the token must not outlive the controller; the destructor
    // resets it before the members go.
    teamIconToken_ = KPLTeam::observeIconUpdates([this](const std::shared_ptr<KPLTeam>& team) { teamIconUpdatedNotification(team); });
}

KPLLiveMatchViewController::~KPLLiveMatchViewController() { teamIconToken_.reset(); }

// The downcast is unchecked. Callers keep the result as a strong pointer when a timer must find
// the screen alive, or as a weak one when the work may be dropped with the screen.
std::shared_ptr<KPLLiveMatchViewController> KPLLiveMatchViewController::sharedSelf() {
    return std::static_pointer_cast<KPLLiveMatchViewController>(sharedController());
}

// Setting the same object again does nothing, and a null match is stored without touching the
// title. The title joins the two names with a hyphen, a missing team giving an empty name. No load
// is started here.
void KPLLiveMatchViewController::setLiveMatch(const std::shared_ptr<KPLLiveMatch>& liveMatch) {
    if (liveMatch == liveMatch_) return;
    liveMatch_ = liveMatch;
    if (!liveMatch_) return;
    auto name = [](const std::shared_ptr<KPLTeam>& team) { return team ? team->name() : std::string(); };
    setTitle(name(liveMatch_->homeTeam()) + "-" + name(liveMatch_->awayTeam()));
}

// --- The screen's life ----------------------------------------------------------------------------

void KPLLiveMatchViewController::viewDidLoad() {
    KPLLiveMatchAutoRefreshTableViewController::viewDidLoad();
    configureLoadingTitleSpinningLabel();
    if (auto label = lastUpdateTitleLabel()) label->setText(KPLLocalizedString("LIVE_MATCH_LAST_DOWNLOAD", "Last Download"));
    // The footer joins the table only when a load has ended, in insertTableFooterViewIfNeeded, but
    // it can take the table's colour as soon as both exist.
    if (auto table = tableView(); table && tableFooterView_) tableFooterView_->setBackgroundColor(table->backgroundColor());
    if (auto author = commentaryAuthorLabel()) {
        author->setTextColor(cg::Color::white(0.5f));
        author->setShadowColor(KPLAdditions::darkTitleShadowColor());
    }
}

void KPLLiveMatchViewController::viewDidAppear(bool animated) {
    KPLLiveMatchAutoRefreshTableViewController::viewDidAppear(animated);
    // A load may end before the screen has appeared. showLastUpdateTitleView then only raises the
    // flag read below, and the request is carried out here; the flag is lowered first, so it is
    // replayed once.
    canChangeTitleView_ = true;
    if (showLastUpdateTitleViewInViewDidAppear_) {
        showLastUpdateTitleViewInViewDidAppear_ = false;
        showLastUpdateTitleView();
    }
}

void KPLLiveMatchViewController::didReceiveMemoryWarning() {
    KPLLiveMatchAutoRefreshTableViewController::didReceiveMemoryWarning();
    // Dropping the formatters loses nothing but time: lazyTimeFormatter makes each one anew at its
    // next use.
    keyEventTimeDateFormatter_.reset();
    lastUpdateTimeDateFormatter_.reset();
    liveMatchDateFormatter_.reset();
    commentaryEventTimeDateFormatter_.reset();
}

// The four getters work alike: each hands its own member to lazyTimeFormatter, so a formatter
// exists only once its text has been needed.
const std::shared_ptr<ns::DateFormatter>& KPLLiveMatchViewController::keyEventTimeDateFormatter() {
    return lazyTimeFormatter(keyEventTimeDateFormatter_);
}
const std::shared_ptr<ns::DateFormatter>& KPLLiveMatchViewController::lastUpdateTimeDateFormatter() {
    return lazyTimeFormatter(lastUpdateTimeDateFormatter_);
}
const std::shared_ptr<ns::DateFormatter>& KPLLiveMatchViewController::liveMatchDateFormatter() {
    return lazyTimeFormatter(liveMatchDateFormatter_);
}
const std::shared_ptr<ns::DateFormatter>& KPLLiveMatchViewController::commentaryEventTimeDateFormatter() {
    return lazyTimeFormatter(commentaryEventTimeDateFormatter_);
}

// --- Loading --------------------------------------------------------------------------------------

void KPLLiveMatchViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLiveMatchAutoRefreshTableViewController::loadContentsForReason(reason);
    // Without a match the load ends at once, by the same path as a download that found no
    // commentary.
    if (!liveMatch_) {
        didFailLoadingContentsWithError(KPLAdditions::noResultsError());
        return;
    }
    // The download changes this match object in place, so the old scores must be copied now;
    // showLoadedContents compares them with the new ones to decide whether the scoreboard lights
    // up.
    liveMatchWithScoresBeforeLoading_ = liveMatch_->copyOnlyWithScores();
    // Read before the download for the same reason: afterwards the last event may already be a new
    // one. It stays empty when the match has no events yet or the last has no date.
    std::optional<ns::Date> lastEventDateBeforeLoading;
    if (auto last = liveMatch_->lastCommentaryEvent()) lastEventDateBeforeLoading = last->date();
    // Weak, so that a download under way does not keep a closed screen alive; the completion then
    // just returns.
    std::weak_ptr<KPLLiveMatchViewController> weakSelf = sharedSelf();
    // The first load asks for the whole commentary, any later one only for an increment.
    liveMatch_->downloadUpdatesForIncrement(
        reason != KPLLoadingContentsReasonFirstLoad,
        [weakSelf, lastEventDateBeforeLoading](bool success, const KPLLiveMatch::CommentaryEvents& found,
                                               const std::optional<ns::Error>& error) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (!success) {
                self->didFailLoadingContentsWithError(error);
            } else if (!self->liveMatch_ || self->liveMatch_->keyEvents().empty()) {
                // A download that succeeds but leaves the match without key events is shown as no
                // commentary, since the table would have no sections.
                self->didFailLoadingContentsWithError(KPLAdditions::noResultsError());
            } else {
                // The right side still reads the codes of the load before, and only then is the
                // set replaced. Clearing it earlier would let the same events count as new twice.
                self->foundAscendingCommentaryEventCodesFromLastLoad_ =
                    self->changedCommentaryEventsFromLastLoadWithFoundCommentaryEvents(found, lastEventDateBeforeLoading);
                self->didFinishLoadingContents();
            }
        });
}

// Picks the codes of the events that are new since the last load. An event needs a code, must not
// be in the former set and, if a last date is known, must be strictly later. With a last date of
// 20:15, events dated 20:15 and 20:17 yield only the second. With no last date, the date test
// falls away, so a first load may return all coded events.
std::set<std::string> KPLLiveMatchViewController::changedCommentaryEventsFromLastLoadWithFoundCommentaryEvents(
    const KPLLiveMatch::CommentaryEvents& foundCommentaryEvents, const std::optional<ns::Date>& lastEventDateBeforeLoading) const {
    std::set<std::string> codes;
    for (const auto& event : foundCommentaryEvents) {
        if (!event || !event->code()) continue;
        const std::string& code = *event->code();
        if (foundAscendingCommentaryEventCodesFromLastLoad_.count(code)) continue;
        // An event without a date is passed over once a last date is known, as it can't be shown
        // to be later.
        if (lastEventDateBeforeLoading && !(event->date() && *event->date() > *lastEventDateBeforeLoading)) continue;
        codes.insert(code);
    }
    return codes;
}

void KPLLiveMatchViewController::didFinishLoadingContents() {
    // Set before the base class is told, so that the title view shows the new time if that call
    // leads to drawing.
    lastUpdateDate_ = ns::Date::now();
    KPLLiveMatchAutoRefreshTableViewController::didFinishLoadingContents();
}

void KPLLiveMatchViewController::didFailLoadingContentsWithError(const std::optional<ns::Error>& error) {
    // A no-results answer counts as a download and moves the time. Other errors leave the former
    // time, or none if nothing has been loaded so far.
    if (isNoResultsError(error)) lastUpdateDate_ = ns::Date::now();
    KPLLiveMatchAutoRefreshTableViewController::didFailLoadingContentsWithError(error);
}

bool KPLLiveMatchViewController::shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(double) {
    // The time spent in the background plays no part: coming back reloads only while the
    // commentary is live.
    return liveMatch_ && liveMatch_->isCommentaryLive();
}

bool KPLLiveMatchViewController::shouldPerformAutoRefresh() {
    // The base class keeps its own veto; on top of it, a missing match or a commentary that is not
    // live stops the refresh.
    return KPLLiveMatchAutoRefreshTableViewController::shouldPerformAutoRefresh() && liveMatch_ && liveMatch_->isCommentaryLive();
}

// --- Loading states -------------------------------------------------------------------------------

void KPLLiveMatchViewController::showLoadingContentsForReason(KPLLoadingContentsReason reason) {
    // The label's state is read before the base class runs, because that call may change it. A
    // missing label counts as hidden.
    auto error = errorLabel();
    const bool errorWasHidden = !error || error->isHidden();
    KPLLiveMatchAutoRefreshTableViewController::showLoadingContentsForReason(reason);
    // The first load has no earlier commentary to keep, so it stays with the base class's loading
    // look.
    if (reason == KPLLoadingContentsReasonFirstLoad) return;
    // A reload keeps the commentary on screen, with the spinner in the navigation bar.
    if (auto table = tableView()) table->setHidden(false);
    showLoadingTitleSpinningLabel();
    // Puts the label back as it was, so a "No Commentary" message stays readable while a reload
    // runs.
    if (error) error->setHidden(errorWasHidden);
}

// Handles two cases: no commentary, which shows the empty table with a message over it, and a real
// failure, which is left to the base class. A first load can end here, so the scoreboard and
// footer are inserted on this path too.
void KPLLiveMatchViewController::showLoadingContentsError(const std::optional<ns::Error>& error) {
    insertScoreboardViewIfNeeded();
    updateCommentaryAuthorLabelWithLoadedContents(false);
    insertTableFooterViewIfNeeded();
    auto table = tableView();
    auto label = errorLabel();
    if (isNoResultsError(error)) {
        if (table) {
            // The scoreboard is a subview of the table, so hiding the table would hide the teams
            // and the score as well. Scrolling goes off as there are no rows to reach.
            table->setHidden(false);
            table->setScrollEnabled(false);
        }
        // The first load's label would otherwise stay on over the empty commentary.
        if (auto loading = loadingLabel()) loading->setHidden(true);
        if (label) {
            label->setText(KPLLocalizedString("LIVE_MATCH_NO_COMMENTARY", "No Commentary"));
            label->setHidden(false);
            // The table has just been made visible and could cover the label if it lay in front.
            if (auto* parent = label->superview()) parent->bringSubviewToFront(label.get());
        }
    } else {
        KPLLiveMatchAutoRefreshTableViewController::showLoadingContentsError(error);
        // Undoes the lock that an earlier no-results answer may have put on scrolling.
        if (table) table->setScrollEnabled(true);
        if (label) {
            if (auto* parent = label->superview()) parent->sendSubviewToBack(label.get());
        }
    }
    updateLastUpdateTitleView();
    showLastUpdateTitleView();
}

void KPLLiveMatchViewController::showLoadingContentsErrorWithMessage(const std::string& message) {
    KPLLiveMatchAutoRefreshTableViewController::showLoadingContentsErrorWithMessage(message);
    // After a failed reload the earlier commentary stays visible with the message; after a failed
    // first load the table is left as the base class set it.
    if (lastLoadContentsReason() == KPLLoadingContentsReasonFirstLoad) return;
    if (auto table = tableView()) table->setHidden(false);
}

void KPLLiveMatchViewController::showLoadedContents() {
    auto table = tableView();
    // Must be measured before the base class shows the new contents:
    // keepContentsPinnedToRightPositionIfNeeded works out from it how much the table has grown.
    if (table) contentSizeBeforeTableReload_ = table->contentSize();
    // Chosen before the base call, since cells take their colour from this set as they are
    // displayed. On a first load each line could count as new and the whole table would light up,
    // so nothing is highlighted then.
    if (liveMatch_ && liveMatch_->isCommentaryLive() && lastLoadContentsReason() != KPLLoadingContentsReasonFirstLoad) {
        commentaryEventCodesToHighlight_ = foundAscendingCommentaryEventCodesFromLastLoad_;
    } else {
        commentaryEventCodesToHighlight_.clear();
    }
    KPLLiveMatchAutoRefreshTableViewController::showLoadedContents();
    // A former no-results answer may have locked scrolling and brought the label to the front;
    // both are undone here.
    if (table) table->setScrollEnabled(true);
    if (auto label = errorLabel()) {
        if (auto* parent = label->superview()) parent->sendSubviewToBack(label.get());
    }
    updateLastUpdateTitleView();
    showLastUpdateTitleView();
    // Set before the scoreboard is drawn, because updateScoreboardViewBackgrounds reads this flag
    // for its colours and images.
    shouldHighlightScoreboard_ = liveMatchWithScoresBeforeLoading_ && liveMatch_ &&
                                 !liveMatchWithScoresBeforeLoading_->hasSameScoreOfLiveMatch(liveMatch_.get());
    // The first insertion already fills and places the scoreboard, so the refresh below is needed
    // only when it was there before.
    if (!insertScoreboardViewIfNeeded()) {
        updateScoreboardView();
        // New scorers can add lines and change the scoreboard's height, so it has to be measured
        // again before it is placed.
        shouldRelayoutScorerLabels_ = true;
        updateScoreboardViewFrameIfNeeded();
    }
    updateCommentaryAuthorLabelWithLoadedContents(true);
    insertTableFooterViewIfNeeded();
    // Comes after the scoreboard has settled, since placing it can change the table's inset and
    // offset, and this step starts from that offset.
    keepContentsPinnedToRightPositionIfNeeded();
    unhighlightCommentaryEventsAfterInterval(kHighlightDuration);
    unhighlightScoreboardAfterInterval(kHighlightDuration);
}

// --- Highlights -----------------------------------------------------------------------------------

cg::Color KPLLiveMatchViewController::goalCellBackgroundColor() { return cg::Color::rgba(0.8f, 0.84f, 0.8f); }

// A fresh line's highlight wins over the goal colour. A new goal thus appears in the notification
// colour first and turns to the goal colour when its code leaves the set.
cg::Color KPLLiveMatchViewController::tableCellBackgroundColorForLiveMatchCommentaryEvent(
    const KPLLiveMatchCommentaryEvent& event) const {
    if (event.code() && commentaryEventCodesToHighlight_.count(*event.code())) return KPLAdditions::notificationLightBackgroundColor();
    if (event.type() == KPLLiveMatchCommentaryEventTypeGoal || event.type() == KPLLiveMatchCommentaryEventTypeOwnGoal) {
        return goalCellBackgroundColor();
    }
    return KPLAdditions::lightBackgroundColor();
}

void KPLLiveMatchViewController::unhighlightCommentaryEventsAfterInterval(double interval) {
    if (commentaryEventCodesToHighlight_.empty()) return;
    // Held strongly, unlike in the download, so the controller lives at least until the timer has
    // fired.
    auto self = sharedSelf();
    dispatch::Queue::main()->after(interval, [self] {
        std::vector<ui::IndexPath> rows;
        for (const auto& code : self->commentaryEventCodesToHighlight_) {
            // Rows are looked up when the timer fires, not when it is set: another load in between
            // may have moved them. Codes that no longer have a row in the table are skipped.
            auto indexPath = self->tableIndexPathOfCommentaryEventCode(code);
            if (self->tableContainsIndexPath(indexPath)) rows.push_back(*indexPath);
        }
        // Emptied before the reload, because the reloaded rows ask this set for their colour in
        // tableViewWillDisplayCell; the other way round they would come back highlighted.
        self->commentaryEventCodesToHighlight_.clear();
        if (auto table = self->tableView(); table && !rows.empty()) table->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::Fade);
    });
}

void KPLLiveMatchViewController::unhighlightScoreboardAfterInterval(double interval) {
    auto self = sharedSelf();
    dispatch::Queue::main()->after(interval, [self] {
        // Lowered before the animation, whose block reads the flag to pick the resting colours.
        // This runs after each load shown, highlighted or not; when nothing was highlighted it
        // sets the same look again.
        self->shouldHighlightScoreboard_ = false;
        if (!self->scoreboardView_) return;
        ui::View::animate(kScoreboardTransitionDuration, 0,
                          ui::kAnimationOptionTransitionCrossDissolve | kAnimationOptionAllowAnimatedContent,
                          [self] { self->updateScoreboardViewBackgrounds(); }, {});
    });
}

// One flag drives the background and both buttons' images, so they change together. Pressed and
// selected buttons share the "Down" image.
void KPLLiveMatchViewController::updateScoreboardViewBackgrounds() {
    if (!scoreboardView_) return;
    const bool highlight = shouldHighlightScoreboard_;
    scoreboardView_->setBackgroundColor(highlight ? KPLAdditions::notificationLightBackgroundColor()
                                                  : KPLAdditions::lightBackgroundColor());
    auto up = KPLAdditions::bundledImageNamed(highlight ? "KPLLiveMatchScoreboardButtonNotificationUp.png"
                                                        : "KPLLiveMatchScoreboardButtonUp.png");
    auto down = KPLAdditions::bundledImageNamed(highlight ? "KPLLiveMatchScoreboardButtonNotificationDown.png"
                                                          : "KPLLiveMatchScoreboardButtonDown.png");
    for (const auto& button : {scoreboardView_->infosButton(), scoreboardView_->lineupsButton()}) {
        if (!button) continue;
        button->setBackgroundImage(up, ui::kControlStateNormal);
        button->setBackgroundImage(down, ui::kControlStateHighlighted);
        button->setBackgroundImage(down, ui::kControlStateSelected);
    }
}

// --- Scoreboard -----------------------------------------------------------------------------------

const std::shared_ptr<KPLLiveMatchScoreboardView>& KPLLiveMatchViewController::scoreboardView() {
    // Built on first use and kept from then on. The colours, shadows and button handlers below are
    // thus set once; what changes with the match is left to updateScoreboardView.
    if (scoreboardView_) return scoreboardView_;
    scoreboardView_ = JXK::objectOfClass<KPLLiveMatchScoreboardView>(std::string(kScoreboardNibName),
                                                                    ns::Bundle::bundleNamed(KPLNibs::kBundleName), nullptr, ns::Value());
    if (!scoreboardView_) scoreboardView_ = std::make_shared<KPLLiveMatchScoreboardView>(cg::Rect(0, 0, 320, 274));
    const auto& board = *scoreboardView_;
    for (const auto& label : {board.homeTeamLabel(), board.awayTeamLabel(), board.scoreLabel()}) {
        if (label) label->setTextColor(KPLAdditions::darkTitleColor());
    }
    if (auto label = board.timeLabel()) label->setTextColor(cg::Color::white(0.4f));
    for (const auto& label : {board.homeScorersLabel(), board.awayScorersLabel()}) {
        if (label) label->setTextColor(cg::Color::white(0.38f));
    }
    for (const auto& label : {board.homeTeamLabel(), board.awayTeamLabel(), board.scoreLabel(), board.timeLabel(),
                              board.homeScorersLabel(), board.awayScorersLabel()}) {
        if (label) label->setShadowColor(KPLAdditions::lightTitleShadowColor());
    }
    // The controller owns the scoreboard, which owns its buttons. A strong pointer inside their
    // handlers would close a circle and keep all of them alive.
    std::weak_ptr<KPLLiveMatchViewController> weakSelf = sharedSelf();
    for (const auto& button : {board.infosButton(), board.lineupsButton()}) {
        if (!button) continue;
        button->setTitleColor(cg::Color::white(0.38f), ui::kControlStateNormal);
        button->setTitleColor(cg::Color::white(0.41f, 0.6f), ui::kControlStateDisabled);
        button->setTitleShadowColor(KPLAdditions::lightTitleShadowColor(), ui::kControlStateNormal);
        button->setTitleShadowColor(cg::Color::clear(), ui::kControlStateHighlighted);
        button->setTitleShadowColor(cg::Color::clear(), ui::kControlStateSelected);
    }
    if (auto button = board.lineupsButton()) {
        button->addTarget(
            sharedSelf(),
            [weakSelf](ui::Control& sender) {
                // The handler is added to a button only, so the sender can be cast without a
                // check.
                if (auto self = weakSelf.lock()) self->lineupsButtonPressed(static_cast<ui::Button&>(sender));
            },
            ui::kControlEventTouchUpInside);
    }
    if (auto button = board.infosButton()) {
        button->addTarget(
            sharedSelf(),
            [weakSelf](ui::Control& sender) {
                if (auto self = weakSelf.lock()) self->moreInfosButtonPressed(static_cast<ui::Button&>(sender));
            },
            ui::kControlEventTouchUpInside);
    }
    return scoreboardView_;
}

// Returns true only for the call that inserts. showLoadedContents uses this to avoid filling the
// scoreboard twice.
bool KPLLiveMatchViewController::insertScoreboardViewIfNeeded() {
    if (scoreboardInserted_) return false;
    scoreboardInserted_ = true;
    insertScoreboardView();
    return true;
}

// Sets what stays the same during a match: names, button titles and icons. An icon that arrives
// later comes through teamIconUpdatedNotification.
void KPLLiveMatchViewController::insertScoreboardView() {
    const auto& board = scoreboardView();
    auto name = [](const std::shared_ptr<KPLTeam>& team) { return team ? team->name() : std::string(); };
    if (liveMatch_) {
        if (auto label = board->homeTeamLabel()) label->setText(name(liveMatch_->homeTeam()));
        if (auto label = board->awayTeamLabel()) label->setText(name(liveMatch_->awayTeam()));
    }
    if (auto button = board->infosButton()) {
        button->setTitle(ns::uppercase(KPLLocalizedString("LIVE_MATCH_MORE_INFOS", "More Infos")), ui::kControlStateNormal);
    }
    if (auto button = board->lineupsButton()) {
        button->setTitle(ns::uppercase(KPLLocalizedString("LIVE_MATCH_LINEUPS", "Lineups")), ui::kControlStateNormal);
    }
    if (auto view = board->homeTeamImageView()) view->setImage(KPLTeam::iconOrPlaceholder(liveMatch_ ? liveMatch_->homeTeam() : nullptr));
    if (auto view = board->awayTeamImageView()) view->setImage(KPLTeam::iconOrPlaceholder(liveMatch_ ? liveMatch_->awayTeam() : nullptr));
    updateScoreboardView();
    // The scorer labels have their text by now, so sizeToFit inside the next call measures the
    // real height.
    shouldRelayoutScorerLabels_ = true;
    updateScoreboardViewFrameIfNeeded();
    // As a subview of the table, the scoreboard lives in content coordinates and would scroll away
    // with the rows; updateScoreboardViewFrameIfNeeded moves it against the scrolling where it has
    // to stay.
    if (auto table = tableView()) table->addSubview(board);
}

void KPLLiveMatchViewController::updateScoreboardView() {
    // Done before the check for a match, as the colours do not depend on one.
    updateScoreboardViewBackgrounds();
    if (!scoreboardView_ || !liveMatch_) return;
    const auto& board = *scoreboardView_;
    const KPLLiveMatch& match = *liveMatch_;
    if (auto label = board.scoreLabel()) {
        // A score the feed has not given shows as none, never as its placeholder number.
        const bool given = !isUndefinedScore(match.homeScore()) && !isUndefinedScore(match.awayScore());
        // Both scores must be given: 2 and 1 show as "2 - 1", while 2 and an undefined score leave
        // the label empty.
        label->setText(given ? std::to_string(match.homeScore()) + " - " + std::to_string(match.awayScore()) : std::string());
    }
    if (auto label = board.timeLabel()) {
        std::string time = match.formattedTime().value_or("");
        // The match's own time text comes first. Without it, the start time is shown only while it
        // still lies ahead; after that the label stays empty.
        if (time.empty() && match.date() && ns::Date::now() < *match.date()) time = liveMatchDateFormatter()->stringFromDate(*match.date());
        label->setText(time);
    }
    auto join = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
        return text;
    };
    if (auto label = board.homeScorersLabel()) label->setText(join(scoreboardTextsFromLiveMatch(match, true)));
    if (auto label = board.awayScorersLabel()) label->setText(join(scoreboardTextsFromLiveMatch(match, false)));
    // Checked on each update, since line-ups and match details may come with a later download.
    if (auto button = board.lineupsButton()) button->setEnabled(shouldEnableLineupsButton());
    if (auto button = board.infosButton()) button->setEnabled(shouldEnableMoreInfosButton());
}

// Makes one line per goal for one side, from its goals and own goals in order of time. The two
// sides mirror each other: "(OG) name time" for the home team, "time name (OG)" for the away team,
// where OG stands for the localized abbreviation.
std::vector<std::string> KPLLiveMatchViewController::scoreboardTextsFromLiveMatch(const KPLLiveMatch& liveMatch, bool forHomeTeam) {
    const KPLTeam* team = (forHomeTeam ? liveMatch.homeTeam() : liveMatch.awayTeam()).get();
    KPLLiveMatch::CommentaryEvents events;
    const auto* goals = liveMatch.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, team);
    const auto* ownGoals = liveMatch.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeOwnGoal, team);
    if (goals) events.insert(events.end(), goals->begin(), goals->end());
    if (ownGoals) events.insert(events.end(), ownGoals->begin(), ownGoals->end());
    // Each list is already ascending, so sorting is needed only when both have entries. The sort
    // is stable: with equal dates, goals stay ahead of own goals. An event without a date sorts
    // before the dated ones.
    if (goals && !goals->empty() && ownGoals && !ownGoals->empty()) {
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a->date() < b->date(); });
    }
    const std::string ownGoal = KPLLocalizedString("LIVE_MATCH_OWN_GOAL_ABBREVIATION", "OG");
    std::vector<std::string> lines;
    for (const auto& event : events) {
        auto actor = event ? event->actorPlayer() : nullptr;
        // A goal with no named player or no defined time gets no line, though it still counts in
        // the score, which comes from the match itself.
        if (!actor || actor->name().value_or("").empty() || event->time() == KPLLiveMatchCommentaryEventUndefinedTime) continue;
        const std::string time = event->formattedTime().value_or("");
        const std::string& name = *actor->name();
        const bool own = event->type() == KPLLiveMatchCommentaryEventTypeOwnGoal;
        if (forHomeTeam) {
            lines.push_back((own ? "(" + ownGoal + ") " : "") + name + " " + time);
        } else {
            lines.push_back(time + " " + name + (own ? " (" + ownGoal + ")" : ""));
        }
    }
    return lines;
}

bool KPLLiveMatchViewController::shouldEnableLineupsButton() const {
    if (!liveMatch_) return false;
    const auto& home = liveMatch_->homeLineup();
    const auto& away = liveMatch_->awayLineup();
    // Both teams need at least one player, as the line-ups screen has a page for each.
    return home && away && !home->players().empty() && !away->players().empty();
}

bool KPLLiveMatchViewController::shouldEnableMoreInfosButton() const {
    if (!liveMatch_) return false;
    // One non-empty text out of these four is enough to make the details screen worth opening.
    for (const auto* text : {&liveMatch_->refereeName(), &liveMatch_->stadiumName(), &liveMatch_->tournamentName(),
                             &liveMatch_->statusDescription()}) {
        if (text->has_value() && !(*text)->empty()) return true;
    }
    return false;
}

cg::Rect KPLLiveMatchViewController::updatedFullScoreboardViewFrame() {
    auto table = tableView();
    if (!table || !scoreboardView_) return {};
    // The height comes from the present frame, so a new measure with sizeToFit has to come before
    // this call.
    const cg::Float height = scoreboardView_->frame().height();
    const cg::Float coverable = scoreboardView_->coverableHeight();
    const cg::Float inset = table->contentInset().top;
    const cg::Float offset = table->contentOffset().y;
    const cg::Float extension = KPLLiveMatchScoreboardView::kTopExtensionHeight;
    // Until the rows have covered the coverable part, the scoreboard scrolls with them; then it
    // stays at the top with only its band showing.
    const cg::Float y = coverable > offset + inset ? -inset - extension : offset - coverable - extension;
    // With inset 200, coverable height 150 and extension E, any offset below -50 gives y = -200 -
    // E, fixed in the content. At -50 the second formula takes over with -50 - 150 - E, the same
    // value, so nothing jumps. At offset 0, y is -150 - E: it now grows with the offset, which
    // holds the scoreboard still on screen.
    return cg::Rect(0, y, table->frame().width(), height);
}

void KPLLiveMatchViewController::updateScoreboardViewFrameIfNeeded() {
    auto table = tableView();
    if (!table || !scoreboardView_) return;
    // Frame and inset are noted before sizeToFit, which can change the frame; otherwise the
    // comparison below would miss a new height.
    const cg::Rect current = scoreboardView_->frame();
    const cg::Float oldInset = table->contentInset().top;
    if (shouldRelayoutScorerLabels_) {
        shouldRelayoutScorerLabels_ = false;
        scoreboardView_->sizeToFit();
    }
    const cg::Rect frame = updatedFullScoreboardViewFrame();
    // Runs on each scroll step, and ends here while the scoreboard scrolls along with the rows.
    if (frame == current) return;
    scoreboardView_->setFrame(frame);
    // The rows start below the scoreboard, whose top extension is not counted. The inset therefore
    // depends on the height alone, and plain scrolling leaves it as it is.
    const cg::Float newInset = frame.height() - KPLLiveMatchScoreboardView::kTopExtensionHeight;
    if (oldInset != newInset) {
        cg::EdgeInsets insets = table->contentInset();
        insets.top = newInset;
        table->setContentInset(insets);
        // The rows stay where they are on screen.
        cg::Point offset = table->contentOffset();
        // Keeps the sum of offset and inset the same. If the inset grows from 200 to 215, an
        // offset of -200 becomes -215, so a table resting at its top still rests there.
        offset.y -= newInset - oldInset;
        table->setContentOffset(offset);
    }
}

// --- Title views, author, reading position ------------------------------------------------------

void KPLLiveMatchViewController::configureLoadingTitleSpinningLabel() {
    // Repeats the text and shadow colours of titleLabel, so the loading title matches the
    // last-download title it takes turns with.
    if (!loadingTitleSpinningLabel_) return;
    const auto& label = loadingTitleSpinningLabel_->label();
    label->setTextColor(cg::Color::white());
    label->setShadowOffset({0, -1});
    label->setShadowColor(cg::Color::white(1.0f / 3.0f));
    loadingTitleSpinningLabel_->spinner()->setActivityIndicatorViewStyle(ui::ActivityIndicatorViewStyle::White);
    loadingTitleSpinningLabel_->setText(KPLLocalizedString("Loading...", "Loading..."));
    loadingTitleSpinningLabel_->setFont(ui::Font::boldSystemFontOfSize(13));
}

namespace {

// Fades a title view in only when it is not in place yet, so a call for the view already showing
// causes no flicker. It is made transparent before it goes into the bar, or it would flash at full
// strength first.
void showTitleView(ui::ViewController& screen, const std::shared_ptr<ui::View>& titleView) {
    if (!titleView) return;
    auto item = screen.navigationItem();
    if (item->titleView() != titleView) {
        titleView->setAlpha(0);
        item->setTitleView(titleView);
        ui::View::animate(0.3, [titleView] { titleView->setAlpha(1); });
    }
}

}  // namespace

void KPLLiveMatchViewController::showLoadingTitleSpinningLabel() {
    showTitleView(*this, loadingTitleSpinningLabel_);
    setShowsApplicationLogo(false);
}

void KPLLiveMatchViewController::showLastUpdateTitleView() {
    // Before the screen has appeared the request is only noted; viewDidAppear carries it out.
    if (!canChangeTitleView_) {
        showLastUpdateTitleViewInViewDidAppear_ = true;
        return;
    }
    showTitleView(*this, lastUpdateTitleView_);
    setShowsApplicationLogo(false);
}

// Writes the text whether or not the view is in the navigation bar, so the time is right whenever
// it is shown. "Never" stands until a first download has ended.
void KPLLiveMatchViewController::updateLastUpdateTitleView() {
    auto label = lastUpdateTimeLabel();
    if (!label) return;
    label->setText(lastUpdateDate_ ? lastUpdateTimeDateFormatter()->stringFromDate(*lastUpdateDate_)
                                   : KPLLocalizedString("LIVE_MATCH_LAST_DOWNLOAD_NONE", "Never"));
}

// The author is named only under loaded commentary. Otherwise the text is emptied but the label
// stays, so the footer keeps its height.
void KPLLiveMatchViewController::updateCommentaryAuthorLabelWithLoadedContents(bool loadedContents) {
    auto label = commentaryAuthorLabel();
    if (!label) return;
    const std::string author = liveMatch_ ? liveMatch_->commentaryAuthor().value_or("") : "";
    if (loadedContents && !author.empty()) {
        label->setText(KPLLocalizedString("LIVE_MATCH_COMMENTED_BY", "Commented by") + " " + author);
    } else {
        label->setText("");
    }
}

// Called when a load ends, well or badly; the flag makes the later calls do nothing.
bool KPLLiveMatchViewController::insertTableFooterViewIfNeeded() {
    if (tableFooterInserted_) return false;
    tableFooterInserted_ = true;
    if (auto table = tableView()) table->setTableFooterView(tableFooterView_);
    return true;
}

// Keeps the reader's place after a reload, taking any growth to lie above it. If the content grows
// from 1000 to 1120 points, an offset of 300 becomes 420 and the same line stays in view. A reader
// near the top is taken to the top instead, to see what is new. A first load has no place to keep.
void KPLLiveMatchViewController::keepContentsPinnedToRightPositionIfNeeded() {
    if (!isSmartRefreshEnabled() || lastLoadContentsReason() == KPLLoadingContentsReasonFirstLoad) return;
    auto table = tableView();
    if (!table) return;
    const cg::Float grown = table->contentSize().height - contentSizeBeforeTableReload_.height;
    if (grown == 0) return;
    if (tableIsScrolledOnTopPortion()) {
        scrollTableToTopAnimated(true);
    } else {
        cg::Point offset = table->contentOffset();
        offset.y += grown;
        table->setContentOffset(offset);
    }
}

// --- Actions and lookups --------------------------------------------------------------------------

void KPLLiveMatchViewController::lineupsButtonPressed(ui::Button&) {
    auto screen = std::make_shared<KPLLiveMatchLineupsViewController>("", KPLNibs::kBundleName);
    // The match must be set before the push, because the line-ups screen reads it when its view
    // loads.
    screen->setLiveMatch(liveMatch_);
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void KPLLiveMatchViewController::moreInfosButtonPressed(ui::Button&) {
    auto screen = std::make_shared<KPLLiveMatchInfosViewController>("", KPLNibs::kBundleName);
    screen->setLiveMatch(liveMatch_);
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

// A table section is the index of a key event. Without a match or out of range the result is null,
// which the table methods below turn into no rows, no footer or zero height.
std::shared_ptr<KPLLiveMatchKeyEvent> KPLLiveMatchViewController::keyEventAtTableSectionIndex(int section) const {
    if (!liveMatch_ || section < 0 || section >= static_cast<int>(liveMatch_->keyEvents().size())) return nullptr;
    return liveMatch_->keyEvents()[static_cast<std::size_t>(section)];
}

// Checks both levels: a bad section gives no key event, a bad row no commentary event. A null
// result must be handled by each caller.
std::shared_ptr<KPLLiveMatchCommentaryEvent> KPLLiveMatchViewController::commentaryEventAtTableIndexPath(ui::IndexPath indexPath) const {
    auto keyEvent = keyEventAtTableSectionIndex(indexPath.section);
    if (!keyEvent || indexPath.row < 0 || indexPath.row >= static_cast<int>(keyEvent->commentaryEvents().size())) return nullptr;
    return keyEvent->commentaryEvents()[static_cast<std::size_t>(indexPath.row)];
}

// Searches section by section and returns the first match: the third line of the second key event
// gives section 1, row 2. Events without a code never match, and an empty code finds nothing.
std::optional<ui::IndexPath> KPLLiveMatchViewController::tableIndexPathOfCommentaryEventCode(const std::string& code) const {
    if (code.empty() || !liveMatch_) return std::nullopt;
    const auto& keyEvents = liveMatch_->keyEvents();
    for (std::size_t s = 0; s < keyEvents.size(); ++s) {
        const auto& lines = keyEvents[s]->commentaryEvents();
        for (std::size_t r = 0; r < lines.size(); ++r) {
            if (lines[r] && lines[r]->code() == code) return ui::IndexPath{static_cast<int>(s), static_cast<int>(r)};
        }
    }
    return std::nullopt;
}

void KPLLiveMatchViewController::teamIconUpdatedNotification(const std::shared_ptr<KPLTeam>& team) {
    // With no scoreboard yet there is nothing to change: insertScoreboardView asks the teams for
    // their icons when it is made.
    if (!liveMatch_ || !scoreboardView_) return;
    // Teams are compared by equality, so another object for the same team also updates the icon.
    if (ns::objectsEqual(team, liveMatch_->homeTeam())) {
        if (auto view = scoreboardView_->homeTeamImageView()) view->setImage(team->icon());
    } else if (ns::objectsEqual(team, liveMatch_->awayTeam())) {
        if (auto view = scoreboardView_->awayTeamImageView()) view->setImage(team->icon());
    }
}

// --- Table ----------------------------------------------------------------------------------------

int KPLLiveMatchViewController::numberOfSectionsInTableView(ui::TableView&) {
    return liveMatch_ ? static_cast<int>(liveMatch_->keyEvents().size()) : 0;
}

int KPLLiveMatchViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    auto keyEvent = keyEventAtTableSectionIndex(section);
    return keyEvent ? static_cast<int>(keyEvent->commentaryEvents().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> KPLLiveMatchViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                            ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<KPLLiveMatchCommentaryEventCell>(
        table.dequeueReusableCellWithIdentifier(KPLLiveMatchCommentaryEventCellReuseIdentifier));
    if (!cell) {
        // Colours and shadows are set only on a new cell; a reused one still has them. What
        // depends on the event is written further down for each row.
        cell = JXK::objectOfClass<KPLLiveMatchCommentaryEventCell>(std::string(kCommentaryCellNibName),
                                                                   ns::Bundle::bundleNamed(KPLNibs::kBundleName), nullptr, ns::Value());
        if (!cell) cell = std::make_shared<KPLLiveMatchCommentaryEventCell>();
        for (const auto& label : {cell->titleLabel(), cell->timeLabel()}) {
            if (label) label->setShadowColor(KPLAdditions::lightTitleShadowColor());
        }
        if (auto label = cell->timeLabel()) label->setTextColor(cg::Color::white(0.45f));
        if (auto label = cell->titleLabel()) label->setTextColor(KPLAdditions::darkTitleColor());
    }
    auto event = commentaryEventAtTableIndexPath(indexPath);
    if (!event) return cell;
    if (auto label = cell->titleLabel()) {
        label->setText(event->text().value_or(""));
        cg::Rect frame = label->frame();
        // A reused cell carries the height of its former text. The new one comes from
        // layoutTextHeight, which tableViewHeightForRowAtIndexPath also uses, so label and row
        // agree.
        label->setFrame(cg::Rect(frame.minX(), frame.minY(), frame.width(), static_cast<cg::Float>(event->layoutTextHeight())));
    }
    if (auto label = cell->timeLabel()) {
        std::string time = event->formattedTime().value_or("");
        // The event's own time text comes first, then the clock time from its date, and the
        // information sign if it has neither.
        if (time.empty()) time = event->date() ? commentaryEventTimeDateFormatter()->stringFromDate(*event->date()) : "\u2139";
        label->setText(time);
    }
    if (auto view = cell->iconImageView()) view->setImage(event->icon());
    return cell;
}

void KPLLiveMatchViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath indexPath) {
    if (auto event = commentaryEventAtTableIndexPath(indexPath)) {
        // Coloured on display rather than on creation, so rows reloaded after the highlight has
        // ended take their resting colour here.
        cell.setBackgroundColor(tableCellBackgroundColorForLiveMatchCommentaryEvent(*event));
    }
}

std::shared_ptr<ui::View> KPLLiveMatchViewController::tableViewViewForFooterInSection(ui::TableView& table, int section) {
    auto keyEvent = keyEventAtTableSectionIndex(section);
    // Pseudo key events only group lines and get no footer; tableViewHeightForFooterInSection has
    // to follow the same rule, or a gap would be left.
    if (!keyEvent || keyEvent->isPseudoKeyEvent()) return nullptr;
    auto footer = JXK::objectOfClass<KPLLiveMatchKeyEventFooterView>(std::string(kFooterNibName),
                                                                     ns::Bundle::bundleNamed(KPLNibs::kBundleName), nullptr, ns::Value());
    if (!footer) return nullptr;
    // The scoreboard lies in the same table, so a footer scrolling up must pass beneath it and not
    // over it.
    footer->setSiblingToStayBehind(scoreboardView_);
    footer->setBackgroundColor(table.backgroundColor());
    if (auto label = footer->textLabel()) {
        label->setTextColor(cg::Color::white(0.5f));
        label->setShadowColor(KPLAdditions::darkTitleShadowColor());
        const std::string time = keyEvent->date() ? keyEventTimeDateFormatter()->stringFromDate(*keyEvent->date()) : "";
        // The text and the clock time are parted by a small triangular bullet; a key event without
        // a date leaves the time empty.
        label->setText(keyEvent->text().value_or("") + " \u2023 " + time);
    }
    return footer;
}

std::optional<cg::Float> KPLLiveMatchViewController::tableViewHeightForFooterInSection(ui::TableView&, int section) {
    auto keyEvent = keyEventAtTableSectionIndex(section);
    // Must mirror tableViewViewForFooterInSection: a height only where that method gives a view.
    return keyEvent && !keyEvent->isPseudoKeyEvent() ? KPLLiveMatchKeyEventFooterView::defaultHeight() : 0;
}

std::optional<cg::Float> KPLLiveMatchViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    auto event = commentaryEventAtTableIndexPath(indexPath);
    // A row without an event is measured as if its text had no height.
    return KPLLiveMatchCommentaryEventCell::heightForTextHeight(event ? static_cast<cg::Float>(event->layoutTextHeight()) : 0);
}

void KPLLiveMatchViewController::tableViewPerformAction(ui::TableView&, const std::string& action, ui::IndexPath indexPath) {
    // Copying is the only action handled; it puts the event's text form on the general pasteboard.
    if (action != "copy:") return;
    if (auto event = commentaryEventAtTableIndexPath(indexPath)) ui::Pasteboard::generalPasteboard()->setString(event->textRepresentation());
}

void KPLLiveMatchViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    KPLLiveMatchAutoRefreshTableViewController::scrollViewDidScroll(scrollView);
    // The scoreboard's place depends on the offset, so it is worked out again on each scroll step,
    // after the base class has done its part.
    updateScoreboardViewFrameIfNeeded();
}
