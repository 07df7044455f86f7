/*
 * Downloads a tournament's fixtures as XML, decodes them on a serial queue and shows one match day
 * per page of a horizontal grid, each page being a table of matches. A load passes from
 * loadContentsForReason through startDecodingCalendarXMLData to didDecodeCalendar, and
 * showLoadedContents then fills the grid. The pages, their rows and the jumper picker all read
 * calendar_ by match day index. requestGeneration_ ties an asynchronous answer to the load that
 * asked for it, so late results of cancelled work are dropped. The screen itself is built in code
 * by a registered nib builder.
 */
#include "Classes/controllers/results/KPLCalendarViewController.h"

#include <cmath>

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/results/KPLResultsRowSeparator.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/controllers/results/views/KPLResultsNibs.h"
#include "Classes/networking/KPLDBQuintaHTTPClient.h"
#include "Classes/operations/KPLCalendarOperation.h"
#include "Classes/views/KPLCalendarMatchCell.h"
#include "Classes/views/KPLHintCalloutView.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr const char* kNibName = "KPLCalendarViewController";
constexpr const char* kRowViewNibName = "KPLCalendarJumperPickerRowView";
constexpr const char* kBundle = "KP&L";
constexpr cg::Float kHeaderHeight = 54;
constexpr cg::Float kToolbarHeight = 44;
constexpr cg::Float kPickerHeight = 216;

std::shared_ptr<ui::Label> makeLabel(cg::Rect frame, ui::Font font) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(std::move(font));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(cg::Color::clear());
    label->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    return label;
}

// The screen: the match day's title and date between two arrows, the grid of pages under them, and
// the jumper (cover, toolbar, picker) below the bottom edge until it is opened.
KPLNibs::Objects buildScreen(const std::shared_ptr<ns::Object>& owner) {
    // The first object is the root view and its first subview holds the content; the views below
    // are placed in that subview's coordinates.
    auto objects = KPLNibs::loadingScreen(owner);
    auto root = std::static_pointer_cast<ui::View>(objects.front());
    const auto& content = root->subviews().front();
    const cg::Float width = content->bounds().width(), height = content->bounds().height();
    // The jumper waits below the bottom edge, out of sight.
    content->setClipsToBounds(true);

    auto title = makeLabel({40, 6, width - 80, 22}, ui::Font::boldSystemFontOfSize(17));
    auto date = makeLabel({40, 28, width - 80, 18}, ui::Font::systemFontOfSize(13));
    auto central = ui::Button::buttonWithType(ui::ButtonType::Custom);
    central->setFrame({40, 0, width - 80, kHeaderHeight});
    central->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    // The button lies over the two labels that show the text. Its own title is kept equal to the
    // match day label's by didShowCalendarMatchDayAtIndex, and stays clear so the words are not
    // drawn twice.
    central->setTitleColor(cg::Color::clear(), ui::kControlStateNormal);
    auto left = ui::Button::buttonWithType(ui::ButtonType::Custom);
    left->setFrame({0, 0, 40, kHeaderHeight});
    left->setTitle("<", ui::kControlStateNormal);
    auto right = ui::Button::buttonWithType(ui::ButtonType::Custom);
    right->setFrame({width - 40, 0, 40, kHeaderHeight});
    right->setTitle(">", ui::kControlStateNormal);
    right->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin);
    auto grid = std::make_shared<JXKGridView>(cg::Rect(0, kHeaderHeight, width, height - kHeaderHeight));
    grid->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    auto cover = std::make_shared<ui::View>(content->bounds());
    cover->setBackgroundColor(cg::Color(0, 0, 0, 0.45f));
    cover->setAlpha(0);
    cover->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    // Toolbar and picker are stacked from the bottom edge down: in a content view 416 high they
    // start at 416 and 460. Their flexible top margins keep that distance from the bottom when the
    // height changes.
    auto toolbar = std::make_shared<ui::Toolbar>(cg::Rect(0, height, width, kToolbarHeight));
    toolbar->setBarStyle(ui::BarStyle::BlackTranslucent);
    toolbar->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);
    auto picker = std::make_shared<ui::PickerView>(cg::Rect(0, height + kToolbarHeight, width, kPickerHeight));
    picker->setShowsSelectionIndicator(true);
    picker->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);

    std::weak_ptr<ns::Object> weakOwner = owner;
    // Wraps a member function as a control action. The owner is held weakly, so the views do not
    // keep the controller alive, and the action does nothing once it is gone. The auto& parameter
    // lets the same closure serve buttons and bar button items.
    auto call = [weakOwner](void (KPLCalendarViewController::*action)()) {
        return [weakOwner, action](auto&) {
            if (auto screen = std::dynamic_pointer_cast<KPLCalendarViewController>(weakOwner.lock())) ((*screen).*action)();
        };
    };
    left->addAction(call(&KPLCalendarViewController::matchDayLeftButtonPressed), ui::kControlEventTouchUpInside);
    right->addAction(call(&KPLCalendarViewController::matchDayRightButtonPressed), ui::kControlEventTouchUpInside);
    central->addAction(call(&KPLCalendarViewController::matchDayHiddenCentralButtonPressed), ui::kControlEventTouchUpInside);
    auto jumpToCurrent = ui::BarButtonItem::initWithTitle(
        "", ui::BarButtonItemStyle::Bordered, call(&KPLCalendarViewController::matchDayJumperToolbarJumpToCurrentMatchdayButtonPressed));
    toolbar->setItems({
        ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Cancel,
                                                       call(&KPLCalendarViewController::matchDayJumperToolbarCancelButtonPressed)),
        ui::BarButtonItem::flexibleSpace(),
        jumpToCurrent,
        ui::BarButtonItem::flexibleSpace(),
        ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Done,
                                                       call(&KPLCalendarViewController::matchDayJumperToolbarDoneButtonPressed)),
    });

    // Order here is stacking order. The grid goes under whatever the loading screen already put in
    // the content view, the central button goes over the labels to take their taps, and the
    // toolbar and picker go over the cover so that they are not dimmed by it.
    content->insertSubview(grid, 0);
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{title, date, left, right, central, cover, toolbar, picker}) {
        content->addSubview(v);
    }
    // The outlet names must match those registered in the controller's constructor.
    ui::Nib::connectOutlet(owner, "gridView", grid);
    ui::Nib::connectOutlet(owner, "matchDayLabel", title);
    ui::Nib::connectOutlet(owner, "matchDayDateLabel", date);
    ui::Nib::connectOutlet(owner, "matchDayLeftButton", left);
    ui::Nib::connectOutlet(owner, "matchDayRightButton", right);
    ui::Nib::connectOutlet(owner, "matchDayHiddenCentralButton", central);
    ui::Nib::connectOutlet(owner, "matchDayJumperPicker", picker);
    ui::Nib::connectOutlet(owner, "matchDayJumperToolbar", toolbar);
    ui::Nib::connectOutlet(owner, "toolbarJumpToCurrentMatchdayBarButtonItem", jumpToCurrent);
    ui::Nib::connectOutlet(owner, "fullPageCoverView", cover);
    if (auto source = std::dynamic_pointer_cast<ui::PickerViewDataSource>(owner)) picker->setDataSource(source);
    if (auto delegate = std::dynamic_pointer_cast<ui::PickerViewDelegate>(owner)) picker->setDelegate(delegate);
    return objects;
}

// The screen's nib stands as the mark for both builders below: they are registered together, so
// finding the first means the row view's is there too. Runs from the controller's constructor,
// before the view is loaded.
void registerNibsIfNeeded() {
    KPLResultsNibs::registerIfNeeded();
    if (ui::Nib::nibWithName(kNibName, kBundle)) return;
    ui::Nib::registerBuilder(kBundle, kNibName, [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        return buildScreen(owner);
    });
    ui::Nib::registerBuilder(kBundle, kRowViewNibName, [](const std::shared_ptr<ns::Object>&, const ns::Value&) {
        return KPLNibs::Objects{std::make_shared<KPLCalendarJumperPickerRowView>()};
    });
}

// The number is cut to an int, so with the fallback wording day 12 reads "Match Day 12".
std::string matchDayTitle(const KPLCalendarMatchDay& day) {
    return KPLLocalizedString("MATCH_DAY", "Match Day") + " " + std::to_string(static_cast<int>(day.number()));
}

}  // namespace

// --- Pages and jumper rows ----------------------------------------------------------------------

KPLCalendarMatchDayView::KPLCalendarMatchDayView(cg::Rect frame, ui::TableViewStyle style) : ui::TableView(frame, style) {
    if (ui::isPad()) {
        setBackgroundView(nullptr);
        setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    }
}

KPLCalendarJumperPickerRowView::KPLCalendarJumperPickerRowView() : ui::View(cg::Rect(0, 0, 300, 44)) {
    // The labels share the 44-point row: the title takes 2 to 24 and the subtitle 24 to 42.
    auto title = std::make_shared<ui::Label>(cg::Rect(10, 2, 280, 22));
    title->setFont(ui::Font::boldSystemFontOfSize(17));
    title->setBackgroundColor(cg::Color::clear());
    auto subtitle = std::make_shared<ui::Label>(cg::Rect(10, 24, 280, 18));
    subtitle->setFont(ui::Font::systemFontOfSize(12));
    subtitle->setBackgroundColor(cg::Color::clear());
    addSubview(title);
    addSubview(subtitle);
    titleLabel_ = title;
    subtitleLabel_ = subtitle;
}

// --- Life ---------------------------------------------------------------------------------------

KPLCalendarViewController::KPLCalendarViewController(std::string nibName, std::string bundleName)
    : KPLLoadingViewController(nibName.empty() ? kNibName : std::move(nibName), std::move(bundleName)) {
    // The base class has only been given a nib name so far, with this screen's own for an empty
    // one; the builder behind that name must exist before the view loads.
    registerNibsIfNeeded();
    registerOutlet("gridView", gridView_);
    registerOutlet("matchDayLabel", matchDayLabel_);
    registerOutlet("matchDayDateLabel", matchDayDateLabel_);
    registerOutlet("matchDayLeftButton", matchDayLeftButton_);
    registerOutlet("matchDayRightButton", matchDayRightButton_);
    registerOutlet("matchDayHiddenCentralButton", matchDayHiddenCentralButton_);
    registerOutlet("matchDayJumperPicker", matchDayJumperPicker_);
    registerOutlet("matchDayJumperToolbar", matchDayJumperToolbar_);
    registerOutlet("toolbarJumpToCurrentMatchdayBarButtonItem", toolbarJumpToCurrentMatchdayBarButtonItem_);
    registerOutlet("fullPageCoverView", fullPageCoverView_);
    setTitle(KPLLocalizedString("CALENDAR", "Calendar"));
    // The callback captures a bare this, so the token must not outlive the controller; the
    // destructor resets it before anything else.
    teamIconToken_ = KPLTeam::observeIconUpdates([this](const std::shared_ptr<KPLTeam>& team) { teamIconUpdated_(team); });
}

KPLCalendarViewController::~KPLCalendarViewController() {
    teamIconToken_.reset();
    cancelDownloadAndDecoding_();
    // The grid and picker may outlive the controller if something else still holds them, so their
    // handlers, data source and delegate are cleared here.
    if (auto grid = gridView()) {
        grid->removeAllHandlers();
        grid->cellCreationHandler = nullptr;
    }
    if (auto picker = matchDayJumperPicker()) {
        picker->setDataSource(nullptr);
        picker->setDelegate(nullptr);
    }
    disposeJumperHint();
}

std::shared_ptr<KPLCalendarViewController> KPLCalendarViewController::sharedSelf() {
    return std::static_pointer_cast<KPLCalendarViewController>(sharedController());
}

void KPLCalendarViewController::viewDidLoad() {
    KPLLoadingViewController::viewDidLoad();
    setupGrid_();
    // Grid and arrows start transparent. showLoadedContents brings them in, so no empty page or
    // arrow without a target shows before a calendar has arrived.
    if (auto grid = gridView()) grid->setAlpha(0);
    if (auto title = matchDayLabel()) {
        title->setText("");
        title->setTextColor(KPLAdditions::darkTitleColor());
        title->setShadowColor(KPLAdditions::darkTitleShadowColor());
    }
    if (auto date = matchDayDateLabel()) {
        date->setText("");
        date->setTextColor(KPLAdditions::lightTitleColor());
        date->setShadowColor(KPLAdditions::darkTitleShadowColor());
    }
    setView_(matchDayLeftButton(), false, false);
    setView_(matchDayRightButton(), false, false);
    setMatchDayJumperPickerHidden(true, false);
    if (auto item = toolbarJumpToCurrentMatchdayBarButtonItem_.lock()) {
        item->setTitle(KPLLocalizedString("JUMP_TO_CURRENT_MATCHDAY", "Jump To Current"));
    }
}

void KPLCalendarViewController::setupGrid_() {
    auto grid = gridView();
    if (!grid) return;
    grid->setDirection(JXKGridDirectionHorizontal);
    grid->setPagingEnabled(true);
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setShowsVerticalScrollIndicator(false);
    if (auto content = view()) grid->setBackgroundColor(content->backgroundColor());
    grid->setDetectsLongPressGesture(false);
    grid->setDetectsDoubleTapGesture(false);
    std::weak_ptr<JXKGridView> weakGrid = grid;
    // The size is asked for through a handler, so a page follows the grid's current bounds.
    // shownMatchDayIndex depends on this, as it divides the offset by the grid's width. The
    // capture is weak because the grid holds the size object, and a strong one would make a cycle.
    grid->setCellSize(JXKGridCellSize::initWithSizeHandler([weakGrid](cg::Size) {
        auto g = weakGrid.lock();
        return g ? g->bounds().size : cg::kSizeZero;
    }));
    std::weak_ptr<KPLCalendarViewController> weakSelf = sharedSelf();
    grid->cellCreationHandler = [weakSelf](long index) -> std::shared_ptr<ui::View> {
        auto self = weakSelf.lock();
        return self ? self->newMatchDayViewAtIndex_(index) : nullptr;
    };
    // After a drag this is what brings the title, date and arrows in line with the page; after a
    // scroll started by showCalendarMatchDayAtIndex it at most repeats an update already made.
    grid->scrollCompletionHandler = [weakSelf](JXKGridScrollKind) {
        if (auto self = weakSelf.lock()) self->didShowCalendarMatchDayAtIndex(self->shownMatchDayIndex());
    };
}

std::shared_ptr<ui::View> KPLCalendarViewController::newMatchDayViewAtIndex_(long index) {
    auto grid = gridView();
    if (!grid) return nullptr;
    auto page = std::dynamic_pointer_cast<KPLCalendarMatchDayView>(grid->dequeueViewWithIdentifier(kMatchDayViewRecycleIdentifier));
    if (!page) {
        page = std::make_shared<KPLCalendarMatchDayView>(cg::Rect(0, 0, 200, 200), ui::TableViewStyle::Grouped);
        page->setRecycleIdentifier(kMatchDayViewRecycleIdentifier);
        // Delegate and data source are set only on a new page; a recycled one was given them when
        // it was made.
        page->setDelegate(sharedSelf());
        page->setDataSource(sharedSelf());
    }
    page->setBackgroundView(nullptr);
    page->setBackgroundColor(grid->backgroundColor());
    // The index must be set before reloadData, since the row callbacks find their match day
    // through it.
    page->setMatchDayIndex(index);
    page->reloadData();
    // A recycled page may have been scrolled, so it goes back to the top. The top lies at minus
    // the inset: an inset of 20 gives an offset of -20.
    page->setContentOffset({0, -page->contentInset().top});
    return page;
}

// --- Base screens -------------------------------------------------------------------------------

bool KPLCalendarViewController::isDisplayed() { return isDisplayedInResultsContainer(*this); }

std::shared_ptr<ui::BarButtonItem> KPLCalendarViewController::reloadBarButtonItem() { return resultsContainerReloadBarButtonItem(*this); }

// --- Loading ------------------------------------------------------------------------------------

const std::shared_ptr<ns::OperationQueue>& KPLCalendarViewController::queue() {
    // Made on first use, and made again after applicationDidEnterBackground has dropped it. One
    // operation at a time keeps decodings in order.
    if (!queue_) {
        queue_ = std::make_shared<ns::OperationQueue>();
        queue_->setMaxConcurrentOperationCount(1);
        queue_->setName("KPLCalendarViewController.decoding");
    }
    return queue_;
}

void KPLCalendarViewController::cancelDownloadAndDecoding_() {
    // The generation moves on before anything is cancelled, so a handler that fires because of the
    // cancellation already counts as stale. A load started at generation 4 is ignored once the
    // counter reads 5.
    ++requestGeneration_;
    if (auto operation = downloadOperation_.lock()) operation->cancel();
    downloadOperation_.reset();
    if (queue_) queue_->cancelAllOperations();
}

std::optional<net::URLRequest> KPLCalendarViewController::downloadURLRequestForTournament(KPLTournamentIdentifier tournament,
                                                                                          KPLNationIdentifier nation) {
    ns::Value::Dictionary parameters;
    parameters["method"] = ns::Value("getCalendarioAttuale");
    parameters["naz"] = ns::Value(KPLNation::APIURLValueForNationIdentifier(nation));
    parameters["serie"] = ns::Value(KPLTournament::APIURLValueForTournamentIdentifier(tournament));
    parameters["rest"] = ns::Value(0);
    parameters["thumbsize"] = ns::Value(36);
    return KPLDBQuintaHTTPClient::sharedClient()->requestWithMethod("GET", "calendario/", parameters);
}

void KPLCalendarViewController::willLoadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingViewController::willLoadContentsForReason(reason);
    cancelDownloadAndDecoding_();
    // Without a calendar the table and picker callbacks report no rows, so nothing of the previous
    // tournament can be read while the new one loads.
    calendar_.reset();
}

void KPLCalendarViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingViewController::loadContentsForReason(reason);
    // This must come before the generation is captured below; otherwise the new handlers would
    // carry a number that is already out of date and drop their own answer.
    cancelDownloadAndDecoding_();
    loading_ = true;
    auto container = resultsViewController();
    auto request = downloadURLRequestForTournament(container ? container->tournament() : nullptr,
                                                   container ? container->nation() : nullptr);
    if (!request) {
        // The flag is cleared before the failure is reported, so going to the background
        // afterwards does not count as an interrupted load.
        loading_ = false;
        didFailLoadingContentsWithError(net::makeURLError(ns::kURLErrorBadURL, ""));
        return;
    }
    std::weak_ptr<KPLCalendarViewController> weakSelf = sharedSelf();
    const std::uint64_t generation = requestGeneration_;
    auto client = KPLDBQuintaHTTPClient::sharedClient();
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [weakSelf, generation](net::HTTPRequestOperation&, const ns::Data& body) {
            auto self = weakSelf.lock();
            if (!self || generation != self->requestGeneration_) return;
            if (body.empty()) {
                // Nothing to read: said as the screen says any answer it cannot read, not a bare "Error".
                self->loading_ = false;
                self->didFailLoadingContentsWithError(KPLAdditions::unreadableAnswerError());
                return;
            }
            // loading_ stays true during decoding and is cleared in didDecodeCalendar, so a trip
            // to the background in between still counts as an interruption.
            self->startDecodingCalendarXMLData(body);
        },
        [weakSelf, generation](net::HTTPRequestOperation&, const ns::Error& error) {
            auto self = weakSelf.lock();
            if (!self || generation != self->requestGeneration_) return;
            self->loading_ = false;
            self->didFailLoadingContentsWithError(error);
        });
    // Only a weak reference is kept here, and the client is left to hold the operation while it
    // runs. It is stored before the enqueue so that cancelDownloadAndDecoding_ can reach the
    // operation from the start.
    downloadOperation_ = operation;
    client->enqueueHTTPRequestOperation(operation);
}

void KPLCalendarViewController::startDecodingCalendarXMLData(const ns::Data& data) {
    if (queue_) queue_->cancelAllOperations();
    auto operation = std::make_shared<KPLCalendarOperation>();
    operation->setXMLData(data);
    std::weak_ptr<KPLCalendarViewController> weakSelf = sharedSelf();
    // Decoding does not move the generation on, so this is still the number of the load whose
    // download delivered the data.
    const std::uint64_t generation = requestGeneration_;
    operation->setCompletionHandler([weakSelf, generation](const std::shared_ptr<KPLCalendar>& calendar) {
        auto self = weakSelf.lock();
        if (!self || generation != self->requestGeneration_) return;
        self->didDecodeCalendar(calendar);
    });
    // The handler holds the screen only until it has run.
    std::weak_ptr<KPLCalendarOperation> weakOperation = operation;
    // The operation stores this block, so capturing the operation strongly would keep it alive
    // through itself.
    operation->setCompletionBlock([weakOperation] {
        if (auto finished = weakOperation.lock()) finished->setCompletionHandler(nullptr);
    });
    queue()->addOperation(operation);
}

void KPLCalendarViewController::didDecodeCalendar(const std::shared_ptr<KPLCalendar>& calendar) {
    loading_ = false;
    // A calendar without matches is stored too, which is why matchDayHiddenCentralButtonPressed
    // asks for hasMatches and not just for a calendar.
    calendar_ = calendar;
    if (calendar && calendar->hasMatches()) {
        didFinishLoadingContents();
    } else if (!calendar) {
        // Not the fixtures at all (no XML, another root, a match day that does not read): unlike
        // fixtures without matches, which the tournament has not published.
        didFailLoadingContentsWithError(KPLAdditions::unreadableAnswerError());
    } else {
        didFailLoadingContentsWithError(
            KPLAdditions::genericErrorWithLocalizedMessage(KPLLocalizedString("CALENDAR_NOT_AVAILABLE", "Calendar is not available")));
    }
}

void KPLCalendarViewController::showLoadingContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingViewController::showLoadingContentsForReason(reason);
    if (auto grid = gridView()) {
        setView_(grid, false, false);
        // Setting the count to zero and reloading clears out the old pages, whose match days went
        // with the calendar in willLoadContentsForReason.
        grid->setNumberOfCells(0);
        grid->reloadData();
    }
    if (auto title = matchDayLabel()) title->setText("");
    if (auto date = matchDayDateLabel()) date->setText("");
    if (auto central = matchDayHiddenCentralButton()) central->setTitle("", ui::kControlStateNormal);
    setView_(matchDayLeftButton(), false, false);
    setView_(matchDayRightButton(), false, false);
}

void KPLCalendarViewController::showLoadedContents() {
    KPLLoadingViewController::showLoadedContents();
    auto grid = gridView();
    if (!grid || !calendar_) return;
    // The count and the reload come first, because scrolling needs the pages to exist. The grid is
    // made visible only after the unanimated jump to the current match day, so the first page does
    // not flash by.
    grid->setNumberOfCells(static_cast<long>(calendar_->matchDays().size()));
    grid->reloadData();
    showCalendarMatchDayAtIndex(currentCalendarMatchDayIndex(), false);
    setView_(grid, true, false);
    showJumperHintIfNeeded();
}

void KPLCalendarViewController::showLoadingContentsError(const std::optional<ns::Error>& error) {
    // This screen's own cancellations are no failure to show.
    if (error && error->isCancellation()) return;
    KPLLoadingViewController::showLoadingContentsError(error);
}

// --- Pages --------------------------------------------------------------------------------------

long KPLCalendarViewController::currentCalendarMatchDayIndex() const {
    if (!calendar_) return 0;
    long index = calendar_->nearestMatchDayIndexToDate(ns::Date::now());
    // No nearest day becomes the first page. With an empty calendar 0 is still out of range, and
    // showCalendarMatchDayAtIndex refuses it.
    return index == KPLCalendarMatchDay::NSNotFound ? 0 : index;
}

long KPLCalendarViewController::shownMatchDayIndex() const {
    auto grid = gridView();
    // A grid that has not been laid out has no width to divide by, so it counts as showing the
    // first page.
    if (!grid || grid->bounds().width() <= 0) return 0;
    // With pages 320 wide, an offset of 640 is page 2, and 700, part of the way to the next, is
    // still page 2. Pulled past the first page to -10, the result is -1, so callers must allow for
    // a negative index.
    return static_cast<long>(std::floor(grid->contentOffset().x / grid->bounds().width()));
}

void KPLCalendarViewController::showCalendarMatchDayAtIndex(long index, bool animated) {
    // This check is what stops the arrows at both ends: with 38 match days the valid indexes are 0
    // to 37, so both -1 and 38 leave the screen as it is.
    if (!calendar_ || index < 0 || index >= static_cast<long>(calendar_->matchDays().size())) return;
    if (auto grid = gridView()) grid->scrollToCellAtIndex(index, JXKGridScrollPositionHead, animated);
    // The header changes at once, without waiting for an animated scroll to end.
    didShowCalendarMatchDayAtIndex(index);
}

void KPLCalendarViewController::didShowCalendarMatchDayAtIndex(long index) {
    if (!calendar_) return;
    // A negative index, as shownMatchDayIndex gives while the first page is pulled past its edge,
    // is treated as the first day.
    auto day = calendar_->matchDayAtIndex(static_cast<std::size_t>(std::max(0L, index)));
    if (!day) return;
    std::string title = matchDayTitle(*day);
    if (auto label = matchDayLabel()) label->setText(title);
    if (auto central = matchDayHiddenCentralButton()) central->setTitle(title, ui::kControlStateNormal);
    if (auto label = matchDayDateLabel()) label->setText(day->date() ? matchDayDateFormatter()->stringFromDate(*day->date()) : "");
    const long count = static_cast<long>(calendar_->matchDays().size());
    // With 38 match days, index 0 hides the left arrow and index 37 the right one; with a single
    // match day both are hidden.
    setView_(matchDayLeftButton(), index > 0, true);
    setView_(matchDayRightButton(), index < count - 1, true);
}

void KPLCalendarViewController::matchDayLeftButtonPressed() {
    // From the first day there is no previous one, and nothing moves.
    showCalendarMatchDayAtIndex(shownMatchDayIndex() - 1, true);
}

void KPLCalendarViewController::matchDayRightButtonPressed() { showCalendarMatchDayAtIndex(shownMatchDayIndex() + 1, true); }

void KPLCalendarViewController::matchDayHiddenCentralButtonPressed() {
    if (calendar_ && calendar_->hasMatches()) setMatchDayJumperPickerHidden(false, true);
}

void KPLCalendarViewController::setView_(const std::shared_ptr<ui::View>& view, bool shown, bool animated) {
    // Views are hidden through their alpha and stay in the hierarchy. A null view is skipped, so
    // callers can pass outlets unchecked.
    if (!view) return;
    ui::View::animate(animated ? kAnimationDuration : 0, [view, shown] { view->setAlpha(shown ? 1 : 0); });
}

// --- Rows of a page -----------------------------------------------------------------------------

std::shared_ptr<KPLCalendarMatchDay> KPLCalendarViewController::matchDayOfPage_(const ui::TableView& table) const {
    // The controller is the data source of each page, so the table passed in is what tells them
    // apart: its index picks the match day. The result is null for another kind of table, a
    // negative index or no calendar, and callers then report no rows.
    auto* page = dynamic_cast<const KPLCalendarMatchDayView*>(&table);
    if (!page || !calendar_ || page->matchDayIndex() < 0) return nullptr;
    return calendar_->matchDayAtIndex(static_cast<std::size_t>(page->matchDayIndex()));
}

int KPLCalendarViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int) {
    auto day = matchDayOfPage_(table);
    return day ? static_cast<int>(day->matches().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> KPLCalendarViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                           ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<KPLCalendarMatchCell>(table.dequeueReusableCellWithIdentifier(KPLCalendarMatchCellReuseIdentifier));
    if (!cell) {
        // A new cell comes from the nib, or is made bare if that yields nothing, in which case its
        // outlets may be null; hence the checks on each label. Colours and shadows are set only
        // here, because a reused cell keeps them.
        cell = JXK::objectOfClass<KPLCalendarMatchCell>(std::string("KPLCalendarMatchCell"), ns::Bundle::bundleNamed(kBundle), nullptr,
                                                        ns::Value());
        if (!cell) cell = std::make_shared<KPLCalendarMatchCell>();
        for (const auto& label : {cell->homeLabel(), cell->awayLabel(), cell->scoreLabel()}) {
            if (!label) continue;
            label->setShadowColor(KPLAdditions::lightTitleShadowColor());
            label->setShadowOffset({0, 1});
        }
        if (auto l = cell->homeLabel()) l->setTextColor(KPLAdditions::darkTitleColor());
        if (auto l = cell->awayLabel()) l->setTextColor(KPLAdditions::darkTitleColor());
        if (auto l = cell->scoreLabel()) l->setTextColor(KPLAdditions::lightTitleColor());
    }
    auto day = matchDayOfPage_(table);
    auto match = day ? day->matchAtIndex(static_cast<std::size_t>(indexPath.row)) : nullptr;
    if (!match) return cell;
    const auto& home = match->homeTeam();
    const auto& away = match->awayTeam();
    if (auto l = cell->homeLabel()) l->setText(home ? home->name() : "");
    if (auto l = cell->awayLabel()) l->setText(away ? away->name() : "");
    // If a team's icon changes while the row is on screen, teamIconUpdated_ replaces this image.
    if (auto v = cell->homeImageView()) v->setImage(KPLTeam::iconOrPlaceholder(home));
    if (auto v = cell->awayImageView()) v->setImage(KPLTeam::iconOrPlaceholder(away));
    if (auto score = cell->scoreLabel()) {
        // A valid score reads like "2 - 1" in bold; without one the label shows the match's date
        // and time in smaller type, or nothing if there is no date. Both branches set the font,
        // since a reused cell may come from the other case.
        if (match->hasValidScore()) {
            score->setText(std::to_string(match->homeScore()) + " - " + std::to_string(match->awayScore()));
            score->setFont(ui::Font::boldSystemFontOfSize(15));
        } else {
            score->setText(match->date() ? matchTimeFormatter()->stringFromDate(*match->date()) : "");
            score->setFont(ui::Font::systemFontOfSize(12));
        }
    }
    return cell;
}

void KPLCalendarViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath indexPath) {
    KPLResultsRowSeparator::styleCellForDisplay(cell, indexPath);
}

void KPLCalendarViewController::teamIconUpdated_(const std::shared_ptr<KPLTeam>& team) {
    auto grid = gridView();
    if (!grid || !calendar_ || !calendar_->containsTeam(team)) return;
    // Only visible pages are touched. Other pages are reloaded in newMatchDayViewAtIndex_ when
    // they are next needed, and take the current icon then.
    for (long index : grid->indexesOfVisibleCells()) {
        auto page = std::dynamic_pointer_cast<KPLCalendarMatchDayView>(grid->cellViewAtIndex(index));
        auto day = page ? calendar_->matchDayAtIndex(static_cast<std::size_t>(page->matchDayIndex())) : nullptr;
        if (!day) continue;
        long row = day->matchIndexForTeam(team);
        if (row == KPLCalendarMatchDay::NSNotFound) continue;
        auto cell = std::dynamic_pointer_cast<KPLCalendarMatchCell>(page->cellForRowAtIndexPath({0, static_cast<int>(row)}));
        // A row scrolled out of its page has no cell to update; it asks for the icon when its cell
        // is next filled.
        if (!cell) continue;
        auto icon = KPLTeam::iconOrPlaceholder(team);
        auto match = day->matchAtIndex(static_cast<std::size_t>(row));
        // matchIndexForTeam has found the team in this match, so if it is not the home side it
        // must be the away side.
        auto imageView = ns::objectsEqual(match->homeTeam(), team) ? cell->homeImageView() : cell->awayImageView();
        if (imageView) imageView->setImage(icon);
    }
}

// --- Jumper -------------------------------------------------------------------------------------

void KPLCalendarViewController::setMatchDayJumperPickerHidden(bool hidden, bool animated) {
    auto picker = matchDayJumperPicker();
    auto toolbar = matchDayJumperToolbar();
    auto cover = fullPageCoverView();
    auto content = view();
    // If one of these views is missing nothing changes, jumperHidden_ included.
    if (!picker || !toolbar || !cover || !content) return;
    if (!hidden) {
        // Opening the jumper closes the container's tournaments picker, so the two do not cover
        // each other. The rows are then reloaded before the selection is made, so that the shown
        // match day has a row to select.
        if (auto container = resultsViewController()) container->setTournamentsPickerVisible(false, animated);
        picker->reloadAllComponents();
        picker->selectRow(static_cast<int>(shownMatchDayIndex()), 0, false);
    }
    jumperHidden_ = hidden;
    // The bottom of the screen's content (the advertising strip stays below it).
    cg::Float bottom = cover->superview() ? cover->superview()->bounds().height() : content->bounds().height();
    cg::Rect pickerFrame = picker->frame();
    cg::Rect toolbarFrame = toolbar->frame();
    // Only the y positions change. In content 416 high, with a toolbar of 44 and a picker of 216,
    // the hidden positions are 416 for the toolbar and 460 for the picker; when open, the picker
    // moves to 200 and the toolbar to 156, just above it.
    if (hidden) {
        toolbarFrame.origin.y = std::round(bottom);
        pickerFrame.origin.y = std::round(bottom + toolbarFrame.height());
    } else {
        pickerFrame.origin.y = std::round(bottom - pickerFrame.height());
        toolbarFrame.origin.y = std::round(pickerFrame.origin.y - toolbarFrame.height());
    }
    // The closure copies the views and frames, so it does not depend on this method's locals if it
    // runs later.
    ui::View::animate(animated ? kAnimationDuration : 0, [=] {
        cover->setAlpha(hidden ? 0 : 1);
        picker->setFrame(pickerFrame);
        toolbar->setFrame(toolbarFrame);
    });
}

void KPLCalendarViewController::matchDayJumperToolbarCancelButtonPressed() { setMatchDayJumperPickerHidden(true, true); }

void KPLCalendarViewController::matchDayJumperToolbarJumpToCurrentMatchdayButtonPressed() {
    // This only turns the picker; the page behind stays where it is until Done is pressed, and
    // Cancel leaves it untouched.
    if (auto picker = matchDayJumperPicker()) picker->selectRow(static_cast<int>(currentCalendarMatchDayIndex()), 0, true);
}

void KPLCalendarViewController::matchDayJumperToolbarDoneButtonPressed() {
    if (auto picker = matchDayJumperPicker()) showCalendarMatchDayAtIndex(picker->selectedRowInComponent(0), true);
    setMatchDayJumperPickerHidden(true, true);
}

int KPLCalendarViewController::pickerViewNumberOfRowsInComponent(ui::PickerView&, int) {
    // There is one row per match day, in calendar order, so a picker row number is also a page
    // index.
    return calendar_ ? static_cast<int>(calendar_->matchDays().size()) : 0;
}

std::optional<std::string> KPLCalendarViewController::pickerViewTitleForRow(ui::PickerView&, int row, int) {
    // The sign is checked before the cast, because a negative row turned into a size_t would
    // become a huge index.
    auto day = calendar_ && row >= 0 ? calendar_->matchDayAtIndex(static_cast<std::size_t>(row)) : nullptr;
    if (!day) return std::nullopt;
    std::string title = matchDayTitle(*day);
    // A day with a date gets it in brackets after the title; a day without one shows the title
    // alone.
    if (day->date()) title += " (" + matchDayDateFormatter()->stringFromDate(*day->date()) + ")";
    return title;
}

std::shared_ptr<ui::View> KPLCalendarViewController::pickerViewViewForRow(ui::PickerView&, int row, int,
                                                                          const std::shared_ptr<ui::View>& reusingView) {
    auto rowView = std::dynamic_pointer_cast<KPLCalendarJumperPickerRowView>(reusingView);
    if (!rowView) {
        // A row comes from the view offered for reuse, else from the nib, else it is built
        // directly, so the picker is not left without a view.
        rowView = JXK::objectOfClass<KPLCalendarJumperPickerRowView>(std::string(kRowViewNibName), ns::Bundle::bundleNamed(kBundle),
                                                                     nullptr, ns::Value());
    }
    if (!rowView) rowView = std::make_shared<KPLCalendarJumperPickerRowView>();
    auto day = calendar_ && row >= 0 ? calendar_->matchDayAtIndex(static_cast<std::size_t>(row)) : nullptr;
    if (day) {
        if (auto title = rowView->titleLabel()) title->setText(matchDayTitle(*day));
        if (auto subtitle = rowView->subtitleLabel()) {
            subtitle->setText(day->date() ? matchDayDateFormatter()->stringFromDate(*day->date()) : "");
        }
    }
    return rowView;
}

// --- Hint ---------------------------------------------------------------------------------------

const std::shared_ptr<KPLHintCalloutView>& KPLCalendarViewController::jumperHintCalloutView() {
    // Made on first use, and made afresh if it is asked for after disposeJumperHint.
    if (!jumperHintCalloutView_) {
        jumperHintCalloutView_ = std::make_shared<KPLHintCalloutView>(cg::Rect(110, 25, 180, 90));
        jumperHintCalloutView_->textLabel()->setText(
            KPLLocalizedString("CALENDAR_MATCH_DAY_JUMPER_HINT", "Explain how to use jumper picker"));
    }
    return jumperHintCalloutView_;
}

void KPLCalendarViewController::showJumperHintIfNeeded() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(KPLCalendarViewControllerJumperPickerHintShownKey)) return;
    // The flag is saved before the hint appears, so a hint cut short by leaving the app still
    // counts as shown.
    defaults->setBool(true, KPLCalendarViewControllerJumperPickerHintShownKey);
    const auto& hint = jumperHintCalloutView();
    auto cover = fullPageCoverView();
    if (!hint->superview() && cover && cover->superview()) {
        hint->setAlpha(0);
        // Placed under the cover, the hint is dimmed along with the page when the jumper opens.
        cover->superview()->insertSubviewBelow(hint, cover.get());
    }
    setView_(hint, true, true);
    // A pending hide is replaced by this one.
    const unsigned generation = ++hintGeneration_;
    // The delayed block holds the screen weakly, so waiting for it does not keep the screen alive.
    // It acts only if no later showing or disposal has raised hintGeneration_ in the meantime.
    std::weak_ptr<KPLCalendarViewController> weakSelf = sharedSelf();
    ns::RunLoop::main().performAfter(kHintInterval, [weakSelf, generation] {
        auto self = weakSelf.lock();
        if (!self || generation != self->hintGeneration_ || !self->jumperHintCalloutView_) return;
        self->setView_(self->jumperHintCalloutView_, false, true);
    });
}

void KPLCalendarViewController::disposeJumperHint() {
    // Raised even when there is no callout, so a hide that is still waiting finds itself out of
    // date.
    ++hintGeneration_;
    if (!jumperHintCalloutView_) return;
    jumperHintCalloutView_->setAlpha(0);
    jumperHintCalloutView_->removeFromSuperview();
    jumperHintCalloutView_.reset();
}

// --- Formatters ---------------------------------------------------------------------------------

const std::shared_ptr<ns::DateFormatter>& KPLCalendarViewController::matchTimeFormatter() {
    if (!matchTimeFormatter_) {
        matchTimeFormatter_ = std::make_shared<ns::DateFormatter>();
        // The line break puts the time under the day, as in "21/09" above "20:45". No time zone is
        // set here, unlike in matchDayDateFormatter, so the formatter's default applies.
        matchTimeFormatter_->setDateFormat("dd/MM\nHH:mm");
    }
    return matchTimeFormatter_;
}

// The full date style is used without a time. The fixed zone matters because midnight in a zone
// one hour ahead of UTC, read in UTC, is 23:00 of the previous day.
const std::shared_ptr<ns::DateFormatter>& KPLCalendarViewController::matchDayDateFormatter() {
    if (!matchDayDateFormatter_) {
        matchDayDateFormatter_ = std::make_shared<ns::DateFormatter>();
        matchDayDateFormatter_->setDateStyle(ns::DateFormatter::Style::Full);
        matchDayDateFormatter_->setTimeStyle(ns::DateFormatter::Style::None);
        // A match day is midnight of its date where the database writes it; read in the device's
        // zone that midnight falls on the day before anywhere west of there.
        matchDayDateFormatter_->setTimeZone(KPLCalendarOperation::feedTimeZone());
    }
    return matchDayDateFormatter_;
}

// --- Application events -------------------------------------------------------------------------

void KPLCalendarViewController::didReceiveMemoryWarning() {
    KPLLoadingViewController::didReceiveMemoryWarning();
    // Both formatters are caches and are built again at their next use.
    matchTimeFormatter_.reset();
    matchDayDateFormatter_.reset();
}

void KPLCalendarViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLLoadingViewController::applicationDidEnterBackground(notification);
    // A load cut short here runs again on return, so that no spinner stays without a request.
    if (loading_) loadInterruptedByBackground_ = true;
    // Cleared only after the interruption has been noted above, and before the cancellation, whose
    // generation step keeps the cancelled request's handlers from reporting a failure.
    loading_ = false;
    cancelDownloadAndDecoding_();
    queue_.reset();
    matchTimeFormatter_.reset();
    matchDayDateFormatter_.reset();
    disposeJumperHint();
}

void KPLCalendarViewController::applicationWillEnterForeground(const ns::Notification& notification) {
    // The flag is taken and cleared before the base class runs, so one interruption leads to at
    // most one restart, whatever the base class starts itself.
    const bool interrupted = loadInterruptedByBackground_;
    loadInterruptedByBackground_ = false;
    KPLLoadingViewController::applicationWillEnterForeground(notification);
    // A long stay away has already reloaded (or marked the reload for the next appearance).
    if (!interrupted || loading_ || viewWillAppearFlags().foreground) return;
    // The restart follows the usual order: old work and the calendar are dropped first, then the
    // load runs now or is put off until the screen next appears.
    willLoadContentsForReason(KPLLoadingContentsReasonForeground);
    if (shouldPostponeToViewWillAppearLoadingContentsForReason(KPLLoadingContentsReasonForeground)) {
        postponeLoadingContentsToViewWillAppearForReason(KPLLoadingContentsReasonForeground);
    } else {
        loadContentsForReason(KPLLoadingContentsReasonForeground);
    }
}
