/*
 * Builds the results screen in code and runs it. The supported types, a bit mask, decide the
 * segments; the segment index picks a child, which is made on first use, cached and shown as the
 * one child controller. The last index and the chosen tournament are kept in the user defaults, so
 * both survive a restart. Choosing a tournament in the picker stores it, retitles the bar button,
 * reloads the fixtures and standings children that exist and closes the picker. Cached children
 * may be dropped on a memory warning or in the background and are made again when next asked for.
 */
#include "Classes/controllers/results/KPLResultsViewController.h"

#include <bit>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "Classes/controllers/results/KPLCalendarViewController.h"
#include "Classes/controllers/results/KPLClassificationViewController.h"
#include "Classes/controllers/results/views/KPLResultsNibs.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Toolbar.h"

namespace {

constexpr const char* kNibName = "KPLResultsViewController";
constexpr const char* kBundle = "KP&L";
constexpr cg::Float kToolbarHeight = 44;
constexpr cg::Float kPickerHeight = 216;

// The container's view: room for the shown child, and the tournament picker with its toolbar in a
// container that the screen keeps below the bottom edge until the picker is opened.
KPLNibs::Objects buildScreen(const std::shared_ptr<ns::Object>& owner) {
    auto root = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
    root->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    root->setBackgroundColor(KPLAdditions::darkBackgroundColor());
    // The picker waits below the bottom edge, out of sight.
    root->setClipsToBounds(true);
    // Starts at y 460, exactly the root's height, and is 44 + 216 = 260 points tall. The flexible
    // top margin keeps it tied to the bottom edge, so it stays just outside when the root is
    // resized before the first explicit placement.
    auto container = std::make_shared<ui::View>(cg::Rect(0, 460, 320, kToolbarHeight + kPickerHeight));
    container->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);
    auto toolbar = std::make_shared<ui::Toolbar>(cg::Rect(0, 0, 320, kToolbarHeight));
    toolbar->setBarStyle(ui::BarStyle::BlackTranslucent);
    toolbar->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    auto picker = std::make_shared<ui::PickerView>(cg::Rect(0, kToolbarHeight, 320, kPickerHeight));
    picker->setShowsSelectionIndicator(true);
    picker->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    // The toolbar buttons live in the view tree that the screen owns. A strong pointer to the
    // screen in their actions would close a cycle and keep both alive, so each press locks a weak
    // one and does nothing once the screen is gone.
    std::weak_ptr<ns::Object> weakOwner = owner;
    auto call = [weakOwner](void (KPLResultsViewController::*action)()) {
        return [weakOwner, action](ui::BarButtonItem&) {
            if (auto screen = std::dynamic_pointer_cast<KPLResultsViewController>(weakOwner.lock())) ((*screen).*action)();
        };
    };
    toolbar->setItems({
        ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Cancel,
                                                       call(&KPLResultsViewController::tournamentsCancelBarButtonItemPressed)),
        ui::BarButtonItem::flexibleSpace(),
        ui::BarButtonItem::initWithTitle(KPLLocalizedString("CURRENT_TOURNAMENT", "Current"), ui::BarButtonItemStyle::Bordered,
                                         call(&KPLResultsViewController::tournamentsGoToCurrentButtonItemPressed)),
        ui::BarButtonItem::flexibleSpace(),
        ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Done,
                                                       call(&KPLResultsViewController::tournamentsDoneBarButtonItemPressed)),
    });
    container->addSubview(toolbar);
    container->addSubview(picker);
    root->addSubview(container);
    // The owner arrives as a plain object, so its picker roles are found by casting; an owner
    // without them leaves the picker unconnected.
    if (auto source = std::dynamic_pointer_cast<ui::PickerViewDataSource>(owner)) picker->setDataSource(source);
    if (auto delegate = std::dynamic_pointer_cast<ui::PickerViewDelegate>(owner)) picker->setDelegate(delegate);
    // These names must match the outlets: the constructor registers the two tournament ones under
    // the same strings. The screen holds those two weakly, so it is the returned root, through its
    // subviews, that keeps the container and the picker alive.
    ui::Nib::connectOutlet(owner, "view", root);
    ui::Nib::connectOutlet(owner, "tournamentsContainerView", container);
    ui::Nib::connectOutlet(owner, "tournamentsPickerView", picker);
    return {root};
}

// Runs from each constructor; the lookup by name keeps the builder from being registered a second
// time when another screen is made.
void registerNibsIfNeeded() {
    KPLResultsNibs::registerIfNeeded();
    if (ui::Nib::nibWithName(kNibName, kBundle)) return;
    ui::Nib::registerBuilder(kBundle, kNibName, [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        return buildScreen(owner);
    });
}

bool typeSupported(const char* key) {
    return KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey(key), true);
}

}  // namespace

// --- Class operations ---------------------------------------------------------------------------

unsigned KPLResultsViewController::supportedResultsTypes() {
    // With the general parameter off the result is 0 whatever the other three say. Otherwise each
    // supported type adds its bit: standings and live matches without fixtures give 1 | 4 = 5,
    // which counts as 2 types.
    if (!typeSupported("KPLResultsSupported")) return 0;
    unsigned types = 0;
    if (typeSupported("KPLClassificationSupported")) types |= KPLResultsTypeClassification;
    if (typeSupported("KPLCalendarSupported")) types |= KPLResultsTypeCalendar;
    if (typeSupported("KPLLiveMatchesSupported")) types |= KPLResultsTypeLiveMatches;
    return types;
}

int KPLResultsViewController::supportedResultsTypesCount() { return std::popcount(supportedResultsTypes()); }

std::optional<std::string> KPLResultsViewController::viewControllerTitleForSupportedTypes(unsigned types) {
    // The cases match a mask with exactly one bit set. A mix such as 1 | 2 = 3 falls to the
    // general title, and 0 has no title at all.
    switch (types) {
    case 0: return std::nullopt;
    case KPLResultsTypeClassification: return KPLLocalizedString("CLASSIFICATION", "Classification");
    case KPLResultsTypeCalendar: return KPLLocalizedString("CALENDAR", "Calendar");
    case KPLResultsTypeLiveMatches: return KPLLocalizedString("LIVE_MATCHES", "Live");
    default: return KPLLocalizedString("MATCHES_RESULTS", "Results");
    }
}

// --- Life ---------------------------------------------------------------------------------------

KPLResultsViewController::KPLResultsViewController(std::string nibName, std::string bundleName)
    : KPLViewController(nibName.empty() ? kNibName : std::move(nibName), bundleName.empty() ? kBundle : std::move(bundleName)) {
    // The builder and the outlets have to be registered before the view is first loaded, since
    // loading looks up the nib by name and then fills the outlets.
    registerNibsIfNeeded();
    registerOutlet("tournamentsContainerView", tournamentsContainerView_);
    registerOutlet("tournamentsPickerView", tournamentsPickerView_);
    // The callback holds a bare this, so the registration must not outlive the screen; the token
    // kept here is what ties the two together.
    notificationBoxToken_ = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLNotificationBoxUpdatedNotification, nullptr, [this](const ns::Notification&) { updateTopSegmentedTitles(); });
    auto title = viewControllerTitleForSupportedTypes(supportedResultsTypes());
    setTitle(title.value_or(""));
    setTabBarItem(ui::TabBarItem::initWithTitle(title.value_or(""),
                                                KPLAdditions::bundledImageNamed("KPLResultsViewControllerTabBarIcon.png"), 0));
}

// The token goes first, while the members that updateTopSegmentedTitles reads still exist.
KPLResultsViewController::~KPLResultsViewController() { notificationBoxToken_.reset(); }

std::shared_ptr<KPLResultsViewController> KPLResultsViewController::sharedSelf() {
    return std::static_pointer_cast<KPLResultsViewController>(sharedController());
}

template <class Child>
void KPLResultsViewController::prepareChild(const std::shared_ptr<Child>& child) {
    child->setResultsViewController(sharedSelf());
}

// Asking for a child creates it. Code that must not create one reads the member itself, or
// hasCalendarViewController.
const std::shared_ptr<KPLCalendarViewController>& KPLResultsViewController::calendarViewController() {
    if (!calendarViewController_) {
        calendarViewController_ = std::make_shared<KPLCalendarViewController>("", kBundle);
        prepareChild(calendarViewController_);
    }
    return calendarViewController_;
}

const std::shared_ptr<KPLClassificationViewController>& KPLResultsViewController::classificationViewController() {
    if (!classificationViewController_) {
        classificationViewController_ = std::make_shared<KPLClassificationViewController>("", kBundle);
        prepareChild(classificationViewController_);
    }
    return classificationViewController_;
}

// The live child is fully set up before it is cached. It receives the notification box at this
// moment only, so setNotificationBox has to be called before the first use of this method.
std::shared_ptr<ui::ViewController> KPLResultsViewController::liveMatchesViewController() {
    if (!liveMatchesViewController_) {
        auto live = std::make_shared<KPLLiveMatchesViewController>("", kBundle);
        prepareChild(live);
        live->setNotificationBox(notificationBox_);
        live->setDelegate(sharedSelf());
        liveMatchesViewController_ = live;
    }
    return liveMatchesViewController_;
}

void KPLResultsViewController::viewDidLoad() {
    KPLViewController::viewDidLoad();
    // The reload button comes before the child, because children look up their reload button as
    // this screen's right bar button and would find none if they asked while being shown.
    setupReloadButton();
    restoreViewController();
    if (shouldInsertTopSegmentedControl()) navigationItem()->setTitleView(topSegmentedControl());
    // Places the picker container for the real height of the view, which may differ from the 460
    // points it was built with, and does so without animation.
    setTournamentsPickerVisible(false, false);
    configureTournamentsBarButtonItem();
}

void KPLResultsViewController::viewWillAppear(bool animated) {
    KPLViewController::viewWillAppear(animated);
    if (shouldInsertTournamentsBarButtonItem()) insertTournamentsBarButtonItemAnimated(animated);
    else removeTournamentsBarButtonItemAnimated(animated);
    // didReceiveMemoryWarning sets this flag when it takes the child off an undisplayed screen.
    // Clearing it makes the restore happen once for each such removal.
    if (shouldRestoreViewControllerInViewWillAppear_) {
        restoreViewController();
        shouldRestoreViewControllerInViewWillAppear_ = false;
    }
}

bool KPLResultsViewController::isDisplayed() {
    if (!KPLViewController::isDisplayed()) return false;
    // The delegate can only narrow the answer: it is asked after the base class has said yes, and
    // a missing delegate or nullopt leaves that yes standing.
    if (auto d = delegate()) {
        if (auto presenting = d->isPresentingResultsViewController(*this)) return *presenting;
    }
    return true;
}

// --- Children -----------------------------------------------------------------------------------

std::shared_ptr<ui::ViewController> KPLResultsViewController::shownViewController() const {
    // The first child is the shown one because showViewController removes the current child before
    // adding another, so there is at most one.
    const auto& children = childViewControllers();
    return children.empty() ? nullptr : children.front();
}

void KPLResultsViewController::showViewController(const std::shared_ptr<ui::ViewController>& child) {
    // A null child leaves the current one in place, and showing the current child again does
    // nothing, which spares it a needless disappearance and reappearance.
    if (!child || child == shownViewController()) return;
    if (auto shown = shownViewController()) hideViewController(shown);
    addChildViewController(child);
    const auto& root = view();
    const auto& childView = child->view();
    childView->setFrame(root->bounds());
    childView->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    // On screen already, the child appears as its view comes in (before it, the container's own
    // appearance reaches it).
    const bool onScreen = isAppeared();
    // The state is read once, so that the begin and end calls always come as a pair.
    if (onScreen) child->beginAppearanceTransition(true, false);
    // The child goes under the picker container; added on top, it would cover the picker when that
    // slides up.
    if (auto container = tournamentsContainerView()) root->insertSubviewBelow(childView, container.get());
    else root->addSubview(childView);
    if (onScreen) child->endAppearanceTransition();
    child->didMoveToParentViewController(this);
}

void KPLResultsViewController::hideViewController(const std::shared_ptr<ui::ViewController>& child) {
    if (!child) return;
    // The child is told before its view goes and is detached after, the order that view controller
    // containment expects.
    child->willMoveToParentViewController(nullptr);
    const bool onScreen = isAppeared() && child->isAppeared();
    if (onScreen) child->beginAppearanceTransition(false, false);
    // Asking for view() would load it, so a child whose view was never loaded is not made to build
    // one just to remove it.
    if (child->isViewLoaded()) child->view()->removeFromSuperview();
    if (onScreen) child->endAppearanceTransition();
    child->removeFromParentViewController();
}

std::shared_ptr<ui::ViewController> KPLResultsViewController::childForSegmentIndex(int index) {
    // Unsupported types have index -1, so a negative index must be turned away here; otherwise it
    // would match the first unsupported type and create its child.
    if (index < 0) return nullptr;
    if (index == topSegmentedControlIndexForResultType(KPLResultsTypeClassification)) return classificationViewController();
    if (index == topSegmentedControlIndexForResultType(KPLResultsTypeCalendar)) return calendarViewController();
    if (index == topSegmentedControlIndexForResultType(KPLResultsTypeLiveMatches)) return liveMatchesViewController();
    return nullptr;
}

void KPLResultsViewController::restoreViewController() {
    // A single type has no segmented control, so its child is shown directly and the stored index
    // is not consulted. The default case covers several types and also none: with none, index 0
    // matches no type, the child is null and nothing is shown.
    switch (supportedResultsTypes()) {
    case KPLResultsTypeLiveMatches: showViewController(liveMatchesViewController()); break;
    case KPLResultsTypeCalendar: showViewController(calendarViewController()); break;
    case KPLResultsTypeClassification: showViewController(classificationViewController()); break;
    default: restoreLastDisplayedViewController(); break;
    }
}

void KPLResultsViewController::restoreLastDisplayedViewController() {
    showViewController(childForSegmentIndex(lastSelectedSegmentIndex()));
}

// Keeps the child of the last selected segment and lets go of the others. A dropped child comes
// back as a new object, so nothing held only inside it survives.
void KPLResultsViewController::flushViewControllersCache() {
    int last = lastSelectedSegmentIndex();
    if (last != topSegmentedControlIndexForResultType(KPLResultsTypeClassification)) classificationViewController_.reset();
    if (last != topSegmentedControlIndexForResultType(KPLResultsTypeCalendar)) calendarViewController_.reset();
    if (last != topSegmentedControlIndexForResultType(KPLResultsTypeLiveMatches)) liveMatchesViewController_.reset();
}

void KPLResultsViewController::didReceiveMemoryWarning() {
    KPLViewController::didReceiveMemoryWarning();
    // With one type there is nothing to spare, as the single child is the one in use.
    if (supportedResultsTypesCount() <= 1) return;
    // A child still shown is kept alive by the container's children until it is hidden.
    flushViewControllersCache();
    // The child removed here is normally the last selected one, which the flush has just kept, so
    // viewWillAppear can put the same object back.
    if (!ui::Device::currentDevice()->hasCollectionViewClass() && !isDisplayed()) {
        if (auto shown = shownViewController()) hideViewController(shown);
        shouldRestoreViewControllerInViewWillAppear_ = true;
    }
}

void KPLResultsViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLViewController::applicationDidEnterBackground(notification);
    if (supportedResultsTypesCount() > 1) flushViewControllersCache();
}

// --- Segments -----------------------------------------------------------------------------------

int KPLResultsViewController::topSegmentedControlIndexForResultType(unsigned type) const {
    unsigned types = supportedResultsTypes();
    // The argument must be a single type bit; an unsupported one gives -1, which callers test for.
    if (!(types & type)) return -1;
    // type - 1 masks the lower bits, so the index is the number of supported types before this
    // one. With types 5 (standings and live), live is 4: 5 & 3 = 1, one bit set, so index 1. With
    // all three types, 7 & 3 = 3 gives index 2.
    return std::popcount(types & (type - 1));
}

// Titles must be added in rising bit order, because topSegmentedControlIndexForResultType works
// out each position from the bits and never looks at this list.
std::vector<std::string> KPLResultsViewController::newTopSegmentedControlItems() {
    std::vector<std::string> items;
    unsigned types = supportedResultsTypes();
    if (types & KPLResultsTypeClassification) items.push_back(KPLLocalizedString("CLASSIFICATION", "Classification"));
    if (types & KPLResultsTypeCalendar) items.push_back(KPLLocalizedString("CALENDAR", "Calendar"));
    if (types & KPLResultsTypeLiveMatches) items.push_back(liveMatchSegmentTitle());
    return items;
}

std::shared_ptr<ui::SegmentedControl> KPLResultsViewController::newTopSegmentedControl() {
    std::vector<ui::SegmentedControl::Item> items;
    for (auto& title : newTopSegmentedControlItems()) items.emplace_back(std::move(title));
    auto control = std::make_shared<ui::SegmentedControl>(items);
    control->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    control->setTintColor(KPLAdditions::navigationBarTintColor());
    control->setSelectedSegmentIndex(lastSelectedSegmentIndex());
    // The screen owns the control, so the action holds the screen weakly to avoid a cycle.
    std::weak_ptr<KPLResultsViewController> weakSelf = sharedSelf();
    control->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) self->topSegmentedControlDidChangeValue();
        },
        ui::kControlEventValueChanged);
    return control;
}

const std::shared_ptr<ui::SegmentedControl>& KPLResultsViewController::topSegmentedControl() {
    if (!topSegmentedControl_) topSegmentedControl_ = newTopSegmentedControl();
    return topSegmentedControl_;
}

void KPLResultsViewController::topSegmentedControlDidChangeValue() {
    int index = topSegmentedControl()->selectedSegmentIndex();
    // The child is switched first, because whether the tournaments button belongs in the bar
    // depends on the child now shown.
    showViewController(childForSegmentIndex(index));
    setLastSelectedSegmentIndex(index);
    if (shouldInsertTournamentsBarButtonItem()) {
        insertTournamentsBarButtonItemAnimated(true);
    } else {
        removeTournamentsBarButtonItemAnimated(true);
        // A child without tournament choice must not be left with an open picker whose button has
        // gone.
        setTournamentsPickerVisible(false, true);
    }
}

int KPLResultsViewController::lastSelectedSegmentIndex() const {
    auto stored = ns::UserDefaults::standardUserDefaults()->integerForKey(KPLResultsViewControllerLastSelectedSegmentIndexKey);
    // Compared without sign, so a negative value is out of range too.
    auto last = static_cast<std::uint64_t>(std::max(0, supportedResultsTypesCount() - 1));
    return static_cast<std::uint64_t>(stored) > last ? 0 : static_cast<int>(stored);
}

void KPLResultsViewController::setLastSelectedSegmentIndex(int index) {
    ns::UserDefaults::standardUserDefaults()->setInteger(index, KPLResultsViewControllerLastSelectedSegmentIndexKey);
}

std::string KPLResultsViewController::liveMatchSegmentTitle() const {
    std::string title = KPLLocalizedString("LIVE_MATCHES", "Live");
    if (notificationBox_) {
        auto unread = notificationBox_->unreadNotificationsOfKind(4);
        // With three unread notifications the default title becomes "Live (3)"; with none, or
        // without a box, it stays bare.
        if (unread && !unread->empty()) title += " (" + std::to_string(unread->size()) + ")";
    }
    return title;
}

void KPLResultsViewController::updateTopSegmentedTitles() {
    int index = topSegmentedControlIndexForResultType(KPLResultsTypeLiveMatches);
    // Tests the member instead of calling topSegmentedControl(), so a notification does not build
    // the control early. A control made later reads the current count itself.
    if (index < 0 || !topSegmentedControl_) return;
    topSegmentedControl_->setTitle(liveMatchSegmentTitle(), index);
}

void KPLResultsViewController::liveMatchesViewControllerDidEmptyNotifications(KPLLiveMatchesViewController&) {
    updateTopSegmentedTitles();
    if (auto d = delegate()) d->resultsViewControllerDidEmptyNotifications(*this);
}

// --- Reload -------------------------------------------------------------------------------------

void KPLResultsViewController::setupReloadButton() {
    std::weak_ptr<KPLResultsViewController> weakSelf = sharedSelf();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Refresh, [weakSelf](ui::BarButtonItem&) {
            if (auto self = weakSelf.lock()) self->reloadButtonPressed();
        }));
}

// Reloads whatever child is shown, in two steps with the same reason: first the announcement, then
// the load. Without a child, or with one that is not a loading controller, the press does nothing.
void KPLResultsViewController::reloadButtonPressed() {
    auto loading = std::dynamic_pointer_cast<KPLLoadingViewController>(shownViewController());
    if (!loading) return;
    loading->willLoadContentsForReason(KPLLoadingContentsReasonReload);
    loading->loadContentsForReason(KPLLoadingContentsReasonReload);
}

// --- Tournaments --------------------------------------------------------------------------------

KPLNationIdentifier KPLResultsViewController::nation() {
    if (!nation_) nation_ = KPLNation::appNationIdentifier();
    return nation_;
}

KPLTournamentIdentifier KPLResultsViewController::tournament() {
    // Looked up once: the saved choice first, then the default. After that only
    // didSelectTournament changes it. A default found here is not saved, so a later start works it
    // out afresh until the user chooses.
    if (!tournament_) {
        tournament_ = lastSelectedTournament();
        if (!tournament_) tournament_ = defaultTournament();
    }
    return tournament_;
}

KPLTournamentIdentifier KPLResultsViewController::lastSelectedTournament() const {
    auto stored = ns::UserDefaults::standardUserDefaults()->stringForKey(KPLCalendarAndClassificationTournamentLastSelectedKey);
    // Null when nothing is stored, which sends tournament() on to the default.
    return stored ? KPLTournament::tournamentIdentifierForString(std::string_view(*stored)) : nullptr;
}

void KPLResultsViewController::saveLastSelectedTournament(KPLTournamentIdentifier tournament) {
    // A null choice must not overwrite the remembered one.
    if (!tournament) return;
    (void)ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(std::string(tournament)),
                                                              KPLCalendarAndClassificationTournamentLastSelectedKey);
}

KPLTournamentIdentifier KPLResultsViewController::defaultTournament() {
    auto value = KPLParameters::parameterForKey("KPLResultsTournamentDefault");
    KPLTournamentIdentifier found =
        value.string() ? KPLTournament::tournamentIdentifierForString(std::string_view(*value.string())) : nullptr;
    // A tournament named by the build's parameter wins. Failing that the nation decides: Spain
    // gets KPLTournamentLigaBBVA, any other nation KPLTournamentSerieA.
    if (found) return found;
    return nation() == KPLNationSpain ? KPLTournamentLigaBBVA : KPLTournamentSerieA;
}

const std::shared_ptr<ui::BarButtonItem>& KPLResultsViewController::tournamentsBarButtonItem() {
    if (!tournamentsBarButtonItem_) {
        std::weak_ptr<KPLResultsViewController> weakSelf = sharedSelf();
        tournamentsBarButtonItem_ = ui::BarButtonItem::initWithTitle("", ui::BarButtonItemStyle::Bordered, [weakSelf](ui::BarButtonItem&) {
            if (auto self = weakSelf.lock()) self->tournamentsBarButtonItemPressed();
        });
    }
    return tournamentsBarButtonItem_;
}

void KPLResultsViewController::configureTournamentsBarButtonItem() {
    // The button is created with an empty title, so this has to run after creation and again after
    // each change of tournament.
    tournamentsBarButtonItem()->setTitle(KPLTournament::localizedShortNameOfTournamentIdentifier(tournament()).value_or(""));
}

bool KPLResultsViewController::shouldInsertTournamentsBarButtonItem() const {
    // No child, or one that does not take part in the results container's protocol, gives false. A
    // single tournament also gives false, as there would be nothing to choose.
    auto child = std::dynamic_pointer_cast<KPLResultsChildViewController>(shownViewController());
    return child && child->supportsTournamentsPicker() && KPLTournament::allTournamentIdentifiers().size() > 1;
}

void KPLResultsViewController::insertTournamentsBarButtonItemAnimated(bool animated) {
    const auto& item = tournamentsBarButtonItem();
    // Switching segments can insert the button while the picker is open, so its enabled state is
    // taken from the picker again.
    item->setEnabled(!isTournamentsPickerViewVisible_);
    navigationItem()->setLeftBarButtonItem(item, animated);
}

void KPLResultsViewController::removeTournamentsBarButtonItemAnimated(bool animated) {
    navigationItem()->setLeftBarButtonItem(nullptr, animated);
}

void KPLResultsViewController::setTournamentsPickerVisible(bool visible, bool animated) {
    if (visible) {
        // Reads the members, not the accessors, so opening the picker creates no child. The live
        // child is stored as a plain view controller and has to be cast to receive the warning.
        if (calendarViewController_) calendarViewController_->willShowTournamentsPickerAnimated(animated);
        if (classificationViewController_) classificationViewController_->willShowTournamentsPickerAnimated(animated);
        if (auto live = std::dynamic_pointer_cast<KPLResultsChildViewController>(liveMatchesViewController_)) {
            live->willShowTournamentsPickerAnimated(animated);
        }
        // Rows are reloaded before the selection, because selectTournament checks the row against
        // the picker's row count. Each opening starts at the tournament in force, dropping a wheel
        // position left by a cancelled choice.
        if (auto picker = tournamentsPickerView()) picker->reloadAllComponents();
        selectTournament(tournament(), false);
    }
    if (auto container = tournamentsContainerView(); container && isViewLoaded()) {
        cg::Rect frame = container->frame();
        const cg::Float height = view()->bounds().height();
        // For a view 460 points high and a container of 260, open means y = 200 and closed means y
        // = 460, just past the bottom edge.
        frame.origin.y = visible ? height - frame.height() : height;
        ui::View::animate(animated ? kPickerAnimationDuration : 0, [container, frame] { container->setFrame(frame); });
    }
    tournamentsBarButtonItem()->setEnabled(!visible);
    // The flag and the button are updated even when the view is not loaded and no frame was moved.
    isTournamentsPickerViewVisible_ = visible;
}

void KPLResultsViewController::selectTournament(KPLTournamentIdentifier tournament, bool animated) {
    if (!tournament) return;
    const auto& all = KPLTournament::allTournamentIdentifiers();
    auto picker = tournamentsPickerView();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] != tournament) continue;
        // A tournament's row is its position in the list of all tournaments, the same mapping the
        // row titles and the Done button use. The count check avoids selecting a row that the
        // picker does not have yet.
        if (picker && static_cast<int>(i) < picker->numberOfRowsInComponent(0)) picker->selectRow(static_cast<int>(i), 0, animated);
        return;
    }
}

void KPLResultsViewController::didSelectTournament(KPLTournamentIdentifier tournament) {
    // Null or the tournament already in force changes nothing and reloads nothing; the picker
    // still closes below.
    if (tournament && tournament != this->tournament()) {
        // Set before the children reload, so that a child asking the container while it loads gets
        // the new tournament.
        tournament_ = tournament;
        saveLastSelectedTournament(tournament);
        configureTournamentsBarButtonItem();
        // Both children are reloaded if they exist, shown or not, so the hidden one does not keep
        // the old tournament's contents. The live child is not touched.
        for (std::shared_ptr<KPLLoadingViewController> child :
             {std::static_pointer_cast<KPLLoadingViewController>(calendarViewController_),
              std::static_pointer_cast<KPLLoadingViewController>(classificationViewController_)}) {
            if (!child) continue;
            child->willLoadContentsForReason(KPLLoadingContentsReasonReload);
            child->loadContentsForReason(KPLLoadingContentsReasonReload);
        }
    }
    setTournamentsPickerVisible(false, true);
}

void KPLResultsViewController::tournamentsBarButtonItemPressed() {
    setTournamentsPickerVisible(!isTournamentsPickerViewVisible_, true);
}

void KPLResultsViewController::tournamentsCancelBarButtonItemPressed() { setTournamentsPickerVisible(false, true); }

void KPLResultsViewController::tournamentsDoneBarButtonItemPressed() {
    auto picker = tournamentsPickerView();
    const auto& all = KPLTournament::allTournamentIdentifiers();
    // Without a picker the row is -1, which becomes a null choice below and only closes the
    // picker.
    int row = picker ? picker->selectedRowInComponent(0) : -1;
    didSelectTournament(row >= 0 && row < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(row)] : nullptr);
}

// Turns the wheel back to the tournament in force; nothing is chosen or saved until Done is
// pressed.
void KPLResultsViewController::tournamentsGoToCurrentButtonItemPressed() { selectTournament(tournament(), true); }

int KPLResultsViewController::pickerViewNumberOfRowsInComponent(ui::PickerView&, int) {
    return static_cast<int>(KPLTournament::allTournamentIdentifiers().size());
}

std::optional<std::string> KPLResultsViewController::pickerViewTitleForRow(ui::PickerView&, int row, int) {
    const auto& all = KPLTournament::allTournamentIdentifiers();
    // The row is checked before the conversion to size_t, where a negative one would turn into a
    // huge index.
    if (row < 0 || row >= static_cast<int>(all.size())) return std::nullopt;
    return KPLTournament::localizedNameOfTournamentIdentifier(all[static_cast<std::size_t>(row)]);
}
