/*
 * Shows the two teams' line-ups as two tables side by side in a paging scroll view, with an arrow
 * button at each edge that fades as the pages move. The first half builds these views in code and
 * registers them as nibs whose outlet names match those the constructor registers. On load the
 * controller styles both pages and sorts the players into four lists, playing and idle for either
 * side, from which the table callbacks answer. One controller serves both tables, so a callback
 * first works out which table is asking.
 */
#include "Classes/controllers/live/KPLLiveMatchLineupsViewController.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/live/views/KPLLiveNibs.h"
#include "Classes/services/KPLTeam.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr const char* kNibName = "KPLLiveMatchLineupsViewController";
constexpr const char* kHeaderNibName = "KPLLiveMatchLineupTableHeaderView";
constexpr cg::Float kArrowWidth = 26;
constexpr cg::Float kHeaderHeight = 60;

// Sets what the labels of the cells and the header have in common. Text and shadow colours are
// left to the controller, which sets them once the cell or header has been loaded.
std::shared_ptr<ui::Label> label(cg::Rect frame, ui::Font font, ui::TextAlignment alignment = ui::TextAlignment::Left) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(std::move(font));
    l->setBackgroundColor(cg::Color::clear());
    l->setShadowOffset({0, 1});
    l->setHighlightedTextColor(cg::Color::white());
    l->setTextAlignment(alignment);
    return l;
}

// `count` icons of `side` points in a row from x, at y.
KPLLiveMatchLineupRowCell::ImageViews addIcons(ui::TableViewCell& cell, cg::Float x, cg::Float y, cg::Float side, int count) {
    KPLLiveMatchLineupRowCell::ImageViews views;
    for (int i = 0; i < count; ++i) {
        // Icons are 4 points apart: three of 16 points from x 232 start at 232, 252 and 272 and
        // end at 288, inside the 300-point cell.
        auto view = std::make_shared<ui::ImageView>(cg::Rect(x + static_cast<cg::Float>(i) * (side + 4), y, side, side));
        view->setContentMode(ui::ContentMode::ScaleAspectFit);
        // The flexible left margin keeps the icons at a fixed distance from the right edge when
        // the cell widens.
        view->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin);
        cell.contentView()->addSubview(view);
        views.push_back(view);
    }
    return views;
}

// Does by hand what loading a nib does for an outlet: puts the view in the cell and assigns it
// under its key. The key must be one the cell knows. The view is returned so that the caller can
// go on setting it up.
template <class V>
std::shared_ptr<V> add(ui::TableViewCell& cell, const char* key, std::shared_ptr<V> view) {
    cell.contentView()->addSubview(view);
    cell.setValueForKey(view, key);
    return view;
}

// Number, name and three icons on one 35-point line.
void addPlayerLine(KPLLiveMatchLineupRowCell& cell) {
    add(cell, "numberLabel", label(cg::Rect(4, 0, 26, 35), ui::Font::boldSystemFontOfSize(13), ui::TextAlignment::Right));
    auto name = add(cell, "titleLabel", label(cg::Rect(36, 0, 190, 35), ui::Font::boldSystemFontOfSize(14)));
    // The name ends at x 226, 6 points before the first icon, and takes up the extra width of a
    // wider cell.
    name->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    cell.setIconImageViews(addIcons(cell, 232, 9, 16, 3));
}

KPLNibs::Objects rowCell() {
    auto cell = std::make_shared<KPLLiveMatchLineupRowCell>();
    cell->setFrame(cg::Rect(0, 0, 300, KPLLiveMatchLineupsViewController::kRowHeight));
    addPlayerLine(*cell);
    // No nib is decoded here, so the wake-up call is made by hand, and last, when the labels and
    // icons are already connected.
    cell->awakeFromNib();
    return {cell};
}

// The player's line, then the one who came on for him below it: number, name, time and two icons.
KPLNibs::Objects substituteRowCell() {
    auto cell = std::make_shared<KPLLiveMatchLineupSubstituteRowCell>();
    cell->setFrame(cg::Rect(0, 0, 300, KPLLiveMatchLineupsViewController::kSubstituteRowHeight));
    addPlayerLine(*cell);
    add(*cell, "substituteNumberLabel", label(cg::Rect(36, 30, 20, 16), ui::Font::systemFontOfSize(12)));
    add(*cell, "substituteNameLabel", label(cg::Rect(60, 30, 140, 16), ui::Font::systemFontOfSize(12)));
    add(*cell, "substitutionTimeLabel", label(cg::Rect(204, 30, 40, 16), ui::Font::systemFontOfSize(12)));
    // Two icons of 14 points, at x 252 and 270, for the substitute's goal and card.
    cell->setSubstituteIconImageViews(addIcons(*cell, 252, 31, 14, 2));
    cell->awakeFromNib();
    return {cell};
}

// Lays out the header 300 points wide, keeping the width of an arrow free at both ends. The texts
// start at 26 + 52 = 78 and are 300 - 78 - 26 = 196 points wide; their three lines end at 56 of
// the 60 points of height.
KPLNibs::Objects headerView() {
    auto header = std::make_shared<KPLLiveMatchLineupTableHeaderView>(cg::Rect(0, 0, 300, kHeaderHeight));
    auto icon = std::make_shared<ui::ImageView>(cg::Rect(kArrowWidth, 8, 44, 44));
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    header->addSubview(icon);
    header->setValueForKey(icon, "iconImageView");
    const cg::Float x = kArrowWidth + 52;
    const cg::Float width = 300 - x - kArrowWidth;
    const std::pair<const char*, std::shared_ptr<ui::Label>> labels[] = {
        {"teamNameLabel", label(cg::Rect(x, 6, width, 22), ui::Font::boldSystemFontOfSize(17))},
        {"formLabel", label(cg::Rect(x, 28, width, 14), ui::Font::systemFontOfSize(12))},
        {"coachLabel", label(cg::Rect(x, 42, width, 14), ui::Font::systemFontOfSize(12))},
    };
    for (const auto& [key, view] : labels) {
        view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
        header->addSubview(view);
        header->setValueForKey(view, key);
    }
    header->awakeFromNib();
    return {header};
}

// One page: the team's table, inset from the page's edges.
std::shared_ptr<KPLLiveMatchLineupView> page(const std::shared_ptr<ns::Object>& owner, cg::Rect frame) {
    auto view = std::make_shared<KPLLiveMatchLineupView>(frame);
    view->setAutoresizingMask(ui::kAutoresizingFlexibleHeight);
    // The inset is 10 points on either side, so a 320-point page holds a 300-point table, the
    // width the cells and the header are laid out for.
    auto table = std::make_shared<ui::TableView>(cg::Rect(10, 0, frame.width() - 20, frame.height()));
    table->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    // The owner is wired up only for the roles it implements; one that is no data source leaves
    // the table without rows.
    if (auto source = std::dynamic_pointer_cast<ui::TableViewDataSource>(owner)) table->setDataSource(source);
    if (auto delegate = std::dynamic_pointer_cast<ui::TableViewDelegate>(owner)) table->setDelegate(delegate);
    view->addSubview(table);
    view->setValueForKey(table, "tableView");
    return view;
}

// Extends the standard advertised screen, whose first object is taken to be the root view and
// whose first subview the content area. Both casts and lookups rely on that shape, so a change to
// the advertised screen's layout must be matched here.
KPLNibs::Objects screen(const std::shared_ptr<ns::Object>& owner) {
    auto objects = KPLNibs::advertisedScreen(owner);
    auto root = std::static_pointer_cast<ui::View>(objects.front());
    auto content = root->subviews().front();
    const cg::Rect bounds = content->bounds();
    auto scroll = std::make_shared<ui::ScrollView>(bounds);
    scroll->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    scroll->setPagingEnabled(true);
    scroll->setClipsToBounds(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    if (auto delegate = std::dynamic_pointer_cast<ui::ScrollViewDelegate>(owner)) scroll->setDelegate(delegate);
    auto home = page(owner, cg::Rect(0, 0, bounds.width(), bounds.height()));
    // The away page starts one page width to the right, which is the offset the right arrow
    // scrolls to.
    auto away = page(owner, cg::Rect(bounds.width(), 0, bounds.width(), bounds.height()));
    scroll->addSubview(home);
    scroll->addSubview(away);
    content->addSubview(scroll);
    ui::Nib::connectOutlet(owner, "scrollView", scroll);
    ui::Nib::connectOutlet(owner, "homeLineupView", home);
    ui::Nib::connectOutlet(owner, "awayLineupView", away);
    const std::pair<const char*, const char*> arrows[] = {
        {"leftArrowButton", "JXCommonImages_backToolbarArrow.png"},
        {"rightArrowButton", "JXCommonImages_forwardToolbarArrow.png"},
    };
    // The first pass puts the left arrow at x 0; the end of the pass moves x to the right edge,
    // 294 for a 320-point content view. The test for x being 0 thus tells the two arrows apart
    // when the resizing mask is chosen.
    cg::Float x = 0;
    for (const auto& [key, image] : arrows) {
        auto button = std::make_shared<ui::Button>(cg::Rect(x, 14, kArrowWidth, 32));
        button->setImage(KPLAdditions::bundledImageNamed(image), ui::kControlStateNormal);
        button->setAutoresizingMask(x == 0 ? ui::kAutoresizingFlexibleRightMargin : ui::kAutoresizingFlexibleLeftMargin);
        // Added after the scroll view, so the arrows lie above the pages and receive the touches.
        content->addSubview(button);
        ui::Nib::connectOutlet(owner, key, button);
        x = bounds.width() - kArrowWidth;
    }
    return objects;
}

// The screen's own nib stands for the whole group: once it is found, the other three builders are
// taken to be registered as well. The cell builders use the reuse identifiers as nib names, which
// lets a cell be loaded with the same string it is dequeued by.
void registerNibsIfNeeded() {
    KPLLiveNibs::registerIfNeeded();
    if (ui::Nib::nibWithName(kNibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, kNibName,
                             [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) { return screen(owner); });
    ui::Nib::registerBuilder(KPLNibs::kBundleName, kHeaderNibName,
                             [](const std::shared_ptr<ns::Object>&, const ns::Value&) { return headerView(); });
    ui::Nib::registerBuilder(KPLNibs::kBundleName, KPLLiveMatchLineupRowCellReuseIdentifier,
                             [](const std::shared_ptr<ns::Object>&, const ns::Value&) { return rowCell(); });
    ui::Nib::registerBuilder(KPLNibs::kBundleName, KPLLiveMatchLineupSubstituteRowCellReuseIdentifier,
                             [](const std::shared_ptr<ns::Object>&, const ns::Value&) { return substituteRowCell(); });
}

// An unknown number becomes an empty text, so the placeholder value is not shown as if it were a
// shirt number.
std::string numberText(int number) { return number == KPLLiveMatchPlayerUndefinedNumber ? "" : std::to_string(number); }

std::shared_ptr<cg::Image> iconOf(const std::shared_ptr<KPLLiveMatchCommentaryEvent>& event) {
    return event ? event->icon() : nullptr;
}

// Fills the views from the first with the icons given, skipping missing ones; empties the rest.
void fillIcons(const KPLLiveMatchLineupRowCell::ImageViews& views, std::initializer_list<std::shared_ptr<cg::Image>> icons) {
    std::size_t next = 0;
    for (const auto& icon : icons) {
        // Skipping a missing icon closes the gap: with a goal, no own goal and a yellow card, the
        // first view shows the goal, the second the card, and the third is emptied.
        if (!icon || next >= views.size()) continue;
        views[next++]->setImage(icon);
    }
    // Cells are reused, so views left over must be cleared or they would show the previous
    // player's icons.
    for (; next < views.size(); ++next) views[next]->setImage(nullptr);
}

// A red card takes precedence, so a player who has both cards shows just the red one.
std::shared_ptr<cg::Image> cardIcon(const KPLLiveMatchEnrichedPlayer& player) {
    return player.redCardCommentaryEvent() ? iconOf(player.redCardCommentaryEvent()) : iconOf(player.yellowCardCommentaryEvent());
}

// One icon stands for the whole list: a player with two goals shows a single goal icon.
std::shared_ptr<cg::Image> firstIcon(const KPLLiveMatchEnrichedPlayer::Events& events) {
    return events.empty() ? nullptr : iconOf(events.front());
}

}  // namespace

// An empty nib name selects this screen's own nib. The outlet names must equal those the screen
// builder connects, or the members stay unset.
KPLLiveMatchLineupsViewController::KPLLiveMatchLineupsViewController(std::string nibName, std::string bundleName)
    : KPLAdvertisedViewController(nibName.empty() ? kNibName : std::move(nibName), std::move(bundleName)) {
    registerNibsIfNeeded();
    registerOutlet("scrollView", scrollView_);
    registerOutlet("homeLineupView", homeLineupView_);
    registerOutlet("awayLineupView", awayLineupView_);
    registerOutlet("leftArrowButton", leftArrowButton_);
    registerOutlet("rightArrowButton", rightArrowButton_);
    setTitle(KPLLocalizedString("LIVE_MATCH_LINEUPS", "Lineups"));
    // The handler captures a bare this, so the token must not outlive the controller. An update
    // that comes before the view is loaded finds no header and is dropped; the header takes the
    // team's icon when it is built.
    teamIconToken_ = KPLTeam::observeIconUpdates([this](const std::shared_ptr<KPLTeam>& team) { teamIconUpdatedNotification(team); });
}

// The icon observation ends first, so no update can reach a controller that is being torn down.
// The scroll view and both tables are then detached, since views still held elsewhere would
// otherwise keep a delegate that is gone.
KPLLiveMatchLineupsViewController::~KPLLiveMatchLineupsViewController() {
    teamIconToken_.reset();
    if (auto scroll = scrollView()) scroll->setDelegate(nullptr);
    for (const auto& page : {homeLineupView(), awayLineupView()}) {
        auto table = page ? page->tableView() : nullptr;
        if (!table) continue;
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
    }
}

// --- Life cycle -----------------------------------------------------------------------------------

void KPLLiveMatchLineupsViewController::viewDidLoad() {
    KPLAdvertisedViewController::viewDidLoad();
    if (auto scroll = scrollView()) {
        // Must come before the pages are configured: they and their headers copy the scroll view's
        // colour.
        if (auto content = contentView()) scroll->setBackgroundColor(content->backgroundColor());
        // The pager gives up scroll-to-top so that it does not compete with the tables; in UIKit
        // the status bar tap works only when a single scroll view on screen accepts it.
        scroll->setScrollsToTop(false);
    }
    // The handler is stored in a button inside the controller's own view. A strong pointer there
    // would form a cycle and keep the controller alive, so it holds a weak one and does nothing if
    // the controller has gone.
    std::weak_ptr<KPLLiveMatchLineupsViewController> weakSelf =
        std::static_pointer_cast<KPLLiveMatchLineupsViewController>(sharedController());
    for (const auto& button : {leftArrowButton(), rightArrowButton()}) {
        if (!button) continue;
        button->addTarget(
            weakSelf.lock(),
            [weakSelf](ui::Control& sender) {
                if (auto self = weakSelf.lock()) self->arrowButtonPressed(static_cast<ui::Button&>(sender));
            },
            ui::kControlEventTouchUpInside);
    }
    // Without a match both calls get a null team, for which no page is found, and the pages stay
    // unstyled.
    configureLineupViewForTeam(liveMatch_ ? liveMatch_->homeTeam() : nullptr);
    configureLineupViewForTeam(liveMatch_ ? liveMatch_->awayTeam() : nullptr);
    prepareEnrichedPlayers();
}

// Brings the arrows into line with the current page before any scrolling has taken place.
void KPLLiveMatchLineupsViewController::viewWillAppear(bool animated) {
    KPLAdvertisedViewController::viewWillAppear(animated);
    adjustArrowButtonsAlpha();
}

// The content size depends on the scroll view's bounds, so it is worked out again after each
// layout pass.
void KPLLiveMatchLineupsViewController::viewDidLayoutSubviews() {
    KPLAdvertisedViewController::viewDidLayoutSubviews();
    configureScrollViewContentSize();
}

// Rebuilds the four lists behind the tables from the current match. They are cleared first, so
// without a match both tables are empty. The tables are not reloaded here.
void KPLLiveMatchLineupsViewController::prepareEnrichedPlayers() {
    homeEnrichedPlayingPlayers_.clear();
    homeEnrichedIdlePlayers_.clear();
    awayEnrichedPlayingPlayers_.clear();
    awayEnrichedIdlePlayers_.clear();
    if (!liveMatch_) return;
    EnrichedPlayers home;
    EnrichedPlayers away;
    KPLLiveMatchEnrichedPlayer::enrichPlayersInLiveMatch(*liveMatch_, &home, &away);
    auto split = [](const EnrichedPlayers& players, EnrichedPlayers& playing, EnrichedPlayers& idle) {
        // Keeps the order in which the players were delivered within each group; section 0 shows
        // the first group and section 1 the second.
        for (const auto& player : players) (player->hasPlayed() ? playing : idle).push_back(player);
    };
    split(home, homeEnrichedPlayingPlayers_, homeEnrichedIdlePlayers_);
    split(away, awayEnrichedPlayingPlayers_, awayEnrichedIdlePlayers_);
}

// --- Pages and headers ----------------------------------------------------------------------------

void KPLLiveMatchLineupsViewController::configureLineupViewForTeam(const std::shared_ptr<KPLTeam>& team) {
    auto page = lineupViewForTeam(team.get());
    auto scroll = scrollView();
    if (!page) return;
    if (scroll) page->setBackgroundColor(scroll->backgroundColor());
    configureLineupTableViewForTeam(team);
}

// Gives the team's table a newly built header each time. A null team, or one not in this match,
// has no table and is ignored.
void KPLLiveMatchLineupsViewController::configureLineupTableViewForTeam(const std::shared_ptr<KPLTeam>& team) {
    auto table = lineupTableViewForTeam(team.get());
    if (!table) return;
    table->setTableHeaderView(newLineupTableHeaderViewForTeam(team));
    table->setBackgroundView(nullptr);
    if (auto content = contentView()) table->setBackgroundColor(content->backgroundColor());
}

// Loads a separate header for each call, since the two tables cannot share one view. Returns null
// if the nib yields no header, and the table is then left without one.
std::shared_ptr<KPLLiveMatchLineupTableHeaderView> KPLLiveMatchLineupsViewController::newLineupTableHeaderViewForTeam(
    const std::shared_ptr<KPLTeam>& team) {
    auto header = JXK::objectOfClass<KPLLiveMatchLineupTableHeaderView>(std::string(kHeaderNibName),
                                                                        ns::Bundle::bundleNamed(KPLNibs::kBundleName), nullptr, ns::Value());
    if (!header) return nullptr;
    configureLineupTableHeaderView(*header, team);
    return header;
}

// Fills in every text even when there is nothing to show: a missing line-up, formation or coach
// gives an empty label rather than whatever the nib left there.
void KPLLiveMatchLineupsViewController::configureLineupTableHeaderView(KPLLiveMatchLineupTableHeaderView& header,
                                                                     const std::shared_ptr<KPLTeam>& team) {
    if (auto scroll = scrollView()) header.setBackgroundColor(scroll->backgroundColor());
    auto lineup = lineupForTeam(team.get());
    if (auto icon = header.iconImageView()) icon->setImage(KPLTeam::iconOrPlaceholder(team));
    if (auto l = header.teamNameLabel()) {
        l->setText(team ? team->name() : "");
        l->setTextColor(KPLAdditions::darkTitleColor());
    }
    if (auto l = header.formLabel()) {
        l->setText(lineup && lineup->formDescription() ? *lineup->formDescription() : "");
        l->setTextColor(cg::Color::white(0.5f));
    }
    if (auto l = header.coachLabel()) {
        l->setText(lineup && lineup->coachName() ? *lineup->coachName() : "");
        l->setTextColor(KPLAdditions::lightTitleColor());
    }
    for (const auto& l : {header.teamNameLabel(), header.formLabel(), header.coachLabel()}) {
        if (l) l->setShadowColor(KPLAdditions::darkTitleShadowColor());
    }
}

// Two pages side by side: bounds 320 points wide give a content width of 640. The height equals
// the bounds, so the pager moves sideways only and the tables do the vertical scrolling.
void KPLLiveMatchLineupsViewController::configureScrollViewContentSize() {
    auto scroll = scrollView();
    if (!scroll) return;
    const cg::Size size = scroll->bounds().size;
    scroll->setContentSize(cg::Size{2 * size.width, size.height});
}

void KPLLiveMatchLineupsViewController::teamIconUpdatedNotification(const std::shared_ptr<KPLTeam>& team) {
    auto header = lineupTableHeaderViewForTeam(team.get());
    // Updates arrive for teams that are not in this match too; they have no header here. A null
    // team also stops at this check, before it is dereferenced below.
    if (!header) return;
    if (auto icon = header->iconImageView()) icon->setImage(team->icon());
}

// --- Team lookups ---------------------------------------------------------------------------------

std::shared_ptr<KPLLiveMatchLineup> KPLLiveMatchLineupsViewController::lineupForTeam(const KPLTeam* team) const {
    // Teams are matched with ns::objectsEqual, not by pointer, so another object that counts as
    // equal finds the same line-up. Home is tested first and wins if both sides compare equal.
    if (!liveMatch_ || !team) return nullptr;
    if (ns::objectsEqual(team, liveMatch_->homeTeam().get())) return liveMatch_->homeLineup();
    if (ns::objectsEqual(team, liveMatch_->awayTeam().get())) return liveMatch_->awayLineup();
    return nullptr;
}

// Must pick sides in the same way as lineupForTeam, or a page would show the other team's
// formation and coach.
std::shared_ptr<KPLLiveMatchLineupView> KPLLiveMatchLineupsViewController::lineupViewForTeam(const KPLTeam* team) const {
    if (!liveMatch_ || !team) return nullptr;
    if (ns::objectsEqual(team, liveMatch_->homeTeam().get())) return homeLineupView();
    if (ns::objectsEqual(team, liveMatch_->awayTeam().get())) return awayLineupView();
    return nullptr;
}

std::shared_ptr<ui::TableView> KPLLiveMatchLineupsViewController::lineupTableViewForTeam(const KPLTeam* team) const {
    auto page = lineupViewForTeam(team);
    return page ? page->tableView() : nullptr;
}

// The cast gives null when the table has no header or one of another class, so callers have one
// case to check.
std::shared_ptr<KPLLiveMatchLineupTableHeaderView> KPLLiveMatchLineupsViewController::lineupTableHeaderViewForTeam(
    const KPLTeam* team) const {
    auto table = lineupTableViewForTeam(team);
    return table ? std::dynamic_pointer_cast<KPLLiveMatchLineupTableHeaderView>(table->tableHeaderView()) : nullptr;
}

// Compares addresses, because the same data source and delegate methods serve both tables.
bool KPLLiveMatchLineupsViewController::isHomeLineupTableView(const ui::TableView& table) const {
    auto page = homeLineupView();
    return page && page->tableView().get() == &table;
}

// --- Table ----------------------------------------------------------------------------------------

const KPLLiveMatchLineupsViewController::EnrichedPlayers* KPLLiveMatchLineupsViewController::enrichedPlayersInSection(
    int section, const ui::TableView& table) const {
    // A table that is not the home one is treated as the away table; there is no third case.
    const bool home = isHomeLineupTableView(table);
    if (section == 0) return home ? &homeEnrichedPlayingPlayers_ : &awayEnrichedPlayingPlayers_;
    if (section == 1) return home ? &homeEnrichedIdlePlayers_ : &awayEnrichedIdlePlayers_;
    return nullptr;
}

// The one bounds check for the rows: cell and height callbacks both come through here, and a path
// outside the lists gives null.
std::shared_ptr<KPLLiveMatchEnrichedPlayer> KPLLiveMatchLineupsViewController::enrichedPlayerAtIndexPath(
    ui::IndexPath indexPath, const ui::TableView& table) const {
    const auto* players = enrichedPlayersInSection(indexPath.section, table);
    if (!players || indexPath.row < 0 || indexPath.row >= static_cast<int>(players->size())) return nullptr;
    return (*players)[static_cast<std::size_t>(indexPath.row)];
}

int KPLLiveMatchLineupsViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int section) {
    const auto* players = enrichedPlayersInSection(section, table);
    return players ? static_cast<int>(players->size()) : 0;
}

// The player decides which kind of cell is fetched, and the cell is then filled in completely,
// whether it is new or reused.
std::shared_ptr<ui::TableViewCell> KPLLiveMatchLineupsViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                                   ui::IndexPath indexPath) {
    auto player = enrichedPlayerAtIndexPath(indexPath, table);
    // The table must be given a cell, so a path without a player gets a blank one.
    if (!player) return std::make_shared<KPLLiveMatchLineupRowCell>();
    auto cell = createOrDequeueTableViewCellForPlayer(*player, table);
    configureTableViewCell(*cell, *player);
    return cell;
}

void KPLLiveMatchLineupsViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) {
    cell.setBackgroundColor(KPLAdditions::lightBackgroundColor());
}

// Tests for a substitute just as the choice of cell does. The two must agree, or a two-line cell
// would be cut to the height of a single line.
std::optional<cg::Float> KPLLiveMatchLineupsViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                                           ui::IndexPath indexPath) {
    auto player = enrichedPlayerAtIndexPath(indexPath, table);
    return player && player->substitute() ? kSubstituteRowHeight : kRowHeight;
}

// Reuses a cell of the right kind if the table has one, else loads it from its nib and colours it.
// Colours do not depend on the player, so setting them once per cell is enough.
std::shared_ptr<KPLLiveMatchLineupRowCell> KPLLiveMatchLineupsViewController::createOrDequeueTableViewCellForPlayer(
    const KPLLiveMatchEnrichedPlayer& player, ui::TableView& table) {
    const bool substituted = player.substitute() != nullptr;
    // One identifier for each layout, so a single-line cell is not reused for a player who was
    // replaced.
    const std::string identifier =
        substituted ? KPLLiveMatchLineupSubstituteRowCellReuseIdentifier : KPLLiveMatchLineupRowCellReuseIdentifier;
    if (auto reused = std::dynamic_pointer_cast<KPLLiveMatchLineupRowCell>(table.dequeueReusableCellWithIdentifier(identifier))) {
        return reused;
    }
    auto bundle = ns::Bundle::bundleNamed(KPLNibs::kBundleName);
    std::shared_ptr<KPLLiveMatchLineupRowCell> cell;
    if (substituted) {
        cell = JXK::objectOfClass<KPLLiveMatchLineupSubstituteRowCell>(identifier, bundle, nullptr, ns::Value());
        // If the nib gives no cell, a bare one of the same class takes its place; its labels may
        // be missing, hence the null checks from here on.
        if (!cell) cell = std::make_shared<KPLLiveMatchLineupSubstituteRowCell>();
    } else {
        cell = JXK::objectOfClass<KPLLiveMatchLineupRowCell>(identifier, bundle, nullptr, ns::Value());
        if (!cell) cell = std::make_shared<KPLLiveMatchLineupRowCell>();
    }
    std::vector<std::shared_ptr<ui::Label>> labels = {cell->titleLabel(), cell->numberLabel()};
    if (auto l = cell->titleLabel()) l->setTextColor(KPLAdditions::darkTitleColor());
    if (auto l = cell->numberLabel()) l->setTextColor(cg::Color::white(0.48f));
    // The extra labels exist only in the two-line cell; they are added to the list so that the
    // shadow loop below covers them as well.
    if (auto* sub = dynamic_cast<KPLLiveMatchLineupSubstituteRowCell*>(cell.get())) {
        if (auto l = sub->substituteNameLabel()) l->setTextColor(KPLAdditions::darkTitleColor());
        for (const auto& l : {sub->substituteNumberLabel(), sub->substitutionTimeLabel()}) {
            if (l) l->setTextColor(cg::Color::white(0.48f));
        }
        labels.insert(labels.end(), {sub->substituteNameLabel(), sub->substituteNumberLabel(), sub->substitutionTimeLabel()});
    }
    for (const auto& l : labels) {
        if (l) l->setShadowColor(KPLAdditions::lightTitleShadowColor());
    }
    return cell;
}

// Overwrites everything a reused cell may still show from another player, writing an empty text
// where a name, number or time is unknown.
void KPLLiveMatchLineupsViewController::configureTableViewCell(KPLLiveMatchLineupRowCell& cell, const KPLLiveMatchEnrichedPlayer& player) {
    if (auto l = cell.titleLabel()) l->setText(player.name().value_or(""));
    if (auto l = cell.numberLabel()) l->setText(numberText(player.number()));
    // The order sets the priority from left to right: goal, own goal, card.
    fillIcons(cell.iconImageViews(),
              {firstIcon(player.goalCommentaryEvents()), firstIcon(player.ownGoalCommentaryEvents()), cardIcon(player)});
    auto* sub = dynamic_cast<KPLLiveMatchLineupSubstituteRowCell*>(&cell);
    const auto& substitute = player.substitute();
    // The lower line needs both the two-line cell and a substitute; a cell or player without it is
    // finished here.
    if (!sub || !substitute) return;
    if (auto l = sub->substituteNameLabel()) l->setText(substitute->name().value_or(""));
    if (auto l = sub->substituteNumberLabel()) l->setText(numberText(substitute->number()));
    if (auto l = sub->substitutionTimeLabel()) {
        const auto& event = player.substitutionCommentaryEvent();
        const std::string time = event && event->formattedTime() ? *event->formattedTime() : "";
        // A time of 63' is shown as (63'); without a time the label is left empty rather than
        // showing a bare pair of brackets.
        l->setText(time.empty() ? "" : "(" + time + ")");
    }
    // Comes after the three texts are set, because the fitting has to work on this player's words
    // and not on those of the row shown before.
    sub->sizeSubstituteLabelsToFit();
    fillIcons(sub->substituteIconImageViews(), {firstIcon(substitute->goalCommentaryEvents()), cardIcon(*substitute)});
}

// --- Paging ---------------------------------------------------------------------------------------

void KPLLiveMatchLineupsViewController::arrowButtonPressed(ui::Button& sender) {
    auto scroll = scrollView();
    if (!scroll) return;
    // The animated move reports its steps to scrollViewDidScroll, which fades the arrows, and its
    // end to scrollViewDidEndScrollingAnimation, which switches the prominent table.
    if (&sender == leftArrowButton().get()) scroll->setContentOffset(cg::Point{0, 0}, true);
    else if (&sender == rightArrowButton().get()) scroll->setContentOffset(cg::Point{scroll->bounds().width(), 0}, true);
}

// Fades the arrows with the position p, 0 on the home page and 1 on the away page. The right arrow
// fades out over the first third, both are hidden in the middle third, and the left one fades in
// over the last.
void KPLLiveMatchLineupsViewController::adjustArrowButtonsAlpha() {
    auto scroll = scrollView();
    auto left = leftArrowButton();
    auto right = rightArrowButton();
    if (!scroll || !left || !right) return;
    // The content is two pages wide, so doubling the ratio gives the offset in pages: 80 points of
    // a 640-point content is p = 0.25.
    const double p = 2.0 * scroll->contentOffset().x / scroll->contentSize().width;
    double leftAlpha = 0;
    double rightAlpha = 0;
    // Written as a negated test so that it also catches NaN, which 0 / 0 gives while the content
    // size is still zero. That case and a pull beyond the left edge both show the right arrow in
    // full.
    if (!(p >= 0)) {
        rightAlpha = 0.8;
    } else if (p < 1.0 / 3.0) {
        // Falls from 0.8 at p = 0 to 0 at one third; p = 0.25 gives 0.2.
        rightAlpha = 0.8 - 2.4 * p;
    } else if (p < 2.0 / 3.0) {
    } else if (p < 1) {
        // The mirror image: 0 at two thirds, 0.8 at p = 1, and 0.2 at p = 0.75.
        leftAlpha = 2.4 * p - 1.6;
    } else {
        leftAlpha = 0.8;
    }
    left->setAlpha(static_cast<cg::Float>(leftAlpha));
    right->setAlpha(static_cast<cg::Float>(rightAlpha));
}

// Meant for a pager at rest. Half the content width is one full page, so with 320-point pages
// offset 0 means home and offset 320 means away, while a position in between still counts as home.
bool KPLLiveMatchLineupsViewController::isHomeLineupTableViewProminent() const {
    auto scroll = scrollView();
    return scroll && scroll->contentOffset().x < scroll->contentSize().width / 2;
}

void KPLLiveMatchLineupsViewController::scrollViewDidScroll(ui::ScrollView& scroll) {
    if (&scroll == scrollView().get()) adjustArrowButtonsAlpha();
}

void KPLLiveMatchLineupsViewController::scrollViewDidEndDragging(ui::ScrollView& scroll, bool willDecelerate) {
    // With deceleration to follow, the pager is still moving and scrollViewDidEndDecelerating
    // reports the end; without it this is the last call.
    if (!willDecelerate) scrollViewDidFinishScrolling(scroll);
}

void KPLLiveMatchLineupsViewController::scrollViewDidEndDecelerating(ui::ScrollView& scroll) { scrollViewDidFinishScrolling(scroll); }

// Covers the moves started by the arrow buttons, which involve neither dragging nor deceleration.
void KPLLiveMatchLineupsViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scroll) {
    scrollViewDidFinishScrolling(scroll);
}

// Every way of ending a scroll meets here. The table now in view takes over scroll-to-top, and the
// hidden one gives it up and goes back to its first row.
void KPLLiveMatchLineupsViewController::scrollViewDidFinishScrolling(ui::ScrollView& scroll) {
    // Ignores any scroll view but the pager, so that scrolling a table up or down does not switch
    // or reset the pages.
    if (&scroll != scrollView().get()) return;
    auto homePage = homeLineupView();
    auto awayPage = awayLineupView();
    auto home = homePage ? homePage->tableView() : nullptr;
    auto away = awayPage ? awayPage->tableView() : nullptr;
    const bool homeProminent = isHomeLineupTableViewProminent();
    auto prominent = homeProminent ? home : away;
    auto other = homeProminent ? away : home;
    if (prominent) prominent->setScrollsToTop(true);
    if (other) {
        other->setScrollsToTop(false);
        // Done without animation, as this page is out of sight; it starts from the top when the
        // user returns to it.
        other->setContentOffset(cg::Point{0, 0});
    }
}
