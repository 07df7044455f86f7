/*
 * Shows one row of a classification as table cells of three figures each, between a header with
 * the team's icon and name and a footer with its penalty. The view tree is built in code and
 * registered as a nib, whose outlets the constructor declares by name. Nothing is fetched: a load
 * reports its end in the same call, and the header and footer are then filled from the held row.
 * Stepping up or down swaps that row and its position and goes through the same load path. A
 * reload of the standings drops the source of neighbouring rows, which ends the stepping but
 * leaves the current row on screen.
 */
#include "Classes/controllers/results/KPLClassificationRowDetailTableViewController.h"

#include <array>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/results/KPLClassificationViewController.h"
#include "Classes/controllers/results/KPLResultsRowSeparator.h"
#include "Classes/controllers/results/views/KPLClassificationRowDetailCell.h"
#include "Classes/controllers/results/views/KPLResultsNibs.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenPrinter.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr const char* kNibName = "KPLClassificationRowDetailTableViewController";
constexpr const char* kBundle = "KP&L";

// The clear background lets the header's or footer's colour show through, which is copied from the
// table only later. The flexible width makes the label follow its parent when that is wider than
// the 320 points assumed here.
std::shared_ptr<ui::Label> makeLabel(cg::Rect frame, ui::Font font) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(std::move(font));
    label->setBackgroundColor(cg::Color::clear());
    label->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    return label;
}

// The header and the footer of the table: each reads as one line of what it shows, the icon by name.
class RowDetailTableEndView_ : public ui::View {
public:
    // Keeps the pointer and not a copy, so kind must outlive the view; the callers pass string
    // literals.
    RowDetailTableEndView_(cg::Rect frame, const char* kind) : ui::View(frame), kind_(kind) {}
    void describe(ui::ScreenDescription& out) const override {
        std::string line = kind_;
        // The line is the kind followed by each text found, for example "footer Penalty: 3
        // points." and then the reason.
        for (const auto& text : out.textsIn(*this, true)) line += " " + text;
        out.line(line);
    }

private:
    const char* kind_;
};

// The table screen, with the header (icon and team name) and the footer (the penalty and its
// reason) that the screen puts into its table.
KPLNibs::Objects buildScreen(const std::shared_ptr<ns::Object>& owner) {
    auto objects = KPLNibs::loadingTableScreen(owner, false);
    auto header = std::make_shared<RowDetailTableEndView_>(cg::Rect(0, 0, 320, 70), "header");
    auto icon = std::make_shared<ui::ImageView>(cg::Rect(15, 17, 36, 36));
    auto name = makeLabel({60, 20, 250, 30}, ui::Font::boldSystemFontOfSize(20));
    header->addSubview(icon);
    header->addSubview(name);
    auto footer = std::make_shared<RowDetailTableEndView_>(cg::Rect(0, 0, 320, 70), "footer");
    auto penalty = makeLabel({15, 8, 290, 22}, ui::Font::boldSystemFontOfSize(15));
    auto reason = makeLabel({15, 32, 290, 34}, ui::Font::systemFontOfSize(13));
    reason->setNumberOfLines(2);
    footer->addSubview(penalty);
    footer->addSubview(reason);
    // These names must match the ones the constructor passes to registerOutlet, or the outlet is
    // not filled and the set-up methods skip that view.
    ui::Nib::connectOutlet(owner, "headerView", header);
    ui::Nib::connectOutlet(owner, "footerView", footer);
    ui::Nib::connectOutlet(owner, "iconImageView", icon);
    ui::Nib::connectOutlet(owner, "teamNameLabel", name);
    ui::Nib::connectOutlet(owner, "penaltyLabel", penalty);
    ui::Nib::connectOutlet(owner, "penaltyDescriptionLabel", reason);
    // Neither view has a superview yet: setupHeader_ and setupFooter_ put them into the table.
    // Until then they travel with the other top-level objects.
    objects.push_back(header);
    objects.push_back(footer);
    return objects;
}

// Runs for every controller constructed, so the builder is registered only when no nib of that
// name is found.
void registerNibsIfNeeded() {
    KPLResultsNibs::registerIfNeeded();
    if (ui::Nib::nibWithName(kNibName, kBundle)) return;
    ui::Nib::registerBuilder(kBundle, kNibName, [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        return buildScreen(owner);
    });
}

}  // namespace

KPLClassificationRowDetailTableViewController::KPLClassificationRowDetailTableViewController(std::string nibName,
                                                                                           std::string bundleName)
    : KPLLoadingTableViewController(nibName.empty() ? kNibName : std::move(nibName), std::move(bundleName)) {
    // Done in the constructor so that the builder exists before the view is loaded by that nib
    // name.
    registerNibsIfNeeded();
    registerOutlet("headerView", headerView_);
    registerOutlet("footerView", footerView_);
    registerOutlet("iconImageView", iconImageView_);
    registerOutlet("teamNameLabel", teamNameLabel_);
    registerOutlet("penaltyLabel", penaltyLabel_);
    registerOutlet("penaltyDescriptionLabel", penaltyDescriptionLabel_);
    setTitle(KPLLocalizedString("Detail", "Detail"));
}

// Both observers call back through a raw this, so they are let go before the members they use are
// destroyed. The arrows control is shared with the navigation item's button and may outlive this
// screen, hence the cleared delegate.
KPLClassificationRowDetailTableViewController::~KPLClassificationRowDetailTableViewController() {
    standingsToken_.reset();
    teamIconToken_.reset();
    if (pageUpDown_) pageUpDown_->setDelegate(nullptr);
}

// The position is passed in because it is shown as given and not read from the row. Both are set
// before the view is needed, since the header, the footer and the cells stay empty without a row.
std::shared_ptr<KPLClassificationRowDetailTableViewController> KPLClassificationRowDetailTableViewController::initWithClassificationRow(
    std::shared_ptr<KPLClassificationRow> row, int position) {
    auto detail = std::make_shared<KPLClassificationRowDetailTableViewController>();
    detail->classificationRow_ = std::move(row);
    detail->position_ = position;
    return detail;
}

// Call this before the view loads: viewDidLoad reads the screen once, to subscribe to its loads,
// and a later change would not move the subscription.
void KPLClassificationRowDetailTableViewController::setClassificationViewController(
    const std::shared_ptr<KPLClassificationViewController>& screen) {
    classificationViewController_ = screen;
}

void KPLClassificationRowDetailTableViewController::viewDidLoad() {
    KPLLoadingTableViewController::viewDidLoad();
    if (auto standings = classificationViewController()) {
        // Passing the standings screen as the sender limits this to its own loads, so those of
        // other loading screens, this one included, do not drop the rows source.
        standingsToken_ = ns::NotificationCenter::defaultCenter()->addObserver(
            KPLLoadingViewControllerWillLoadContentsNotification, standings,
            [this](const ns::Notification& n) { standingsWillLoad_(n); });
    }
    teamIconToken_ = KPLTeam::observeIconUpdates([this](const std::shared_ptr<KPLTeam>& team) { teamIconUpdated_(team); });
    if (auto table = tableView()) {
        // A background view would cover the background colour set next, which the header and
        // footer also copy.
        table->setBackgroundView(nullptr);
        if (auto content = view()) table->setBackgroundColor(content->backgroundColor());
        table->setRowHeight(90);
    }
    // The arrows are created only here, so the source of rows has to be set before the view loads
    // for them to appear.
    if (rowsSource()) {
        pageUpDown_ = std::make_shared<JXPageUpDownView>();
        pageUpDown_->setDelegate(std::static_pointer_cast<KPLClassificationRowDetailTableViewController>(sharedController()));
        // The delegate must be in place first, because the state of each arrow comes from
        // pageUpDownViewShouldEnableSegment.
        pageUpDown_->reloadSegmentsStatus();
        if (ui::isPad()) {
            pageUpDown_->setTintColor(KPLAdditions::iPadPopoverNavigationBarDefaultColor());
        } else if (auto* navigation = navigationController()) {
            pageUpDown_->setTintColor(navigation->navigationBar()->tintColor());
        }
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::initWithCustomView(pageUpDown_));
    }
}

void KPLClassificationRowDetailTableViewController::standingsWillLoad_(const ns::Notification& notification) {
    auto reason = notification.userInfo.find(KPLLoadingViewControllerLoadingContentsReasonKey);
    if (reason == notification.userInfo.end()) return;
    auto value = reason->second.integerValue();
    // Loading more keeps the source, as does a notification without a readable reason. Any other
    // reason means the list is being replaced, so its neighbours can no longer be relied on.
    if (!value || *value == KPLLoadingContentsReasonMore) return;
    rowsSource_.reset();
    // With the source gone both arrows are answered with false, so this refresh disables them.
    if (pageUpDown_) pageUpDown_->reloadSegmentsStatus();
}

void KPLClassificationRowDetailTableViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingTableViewController::loadContentsForReason(reason);
    // The row is already in memory, so there is nothing to wait for.
    didFinishLoadingContents();
}

void KPLClassificationRowDetailTableViewController::showLoadedContents() {
    KPLLoadingTableViewController::showLoadedContents();
    setupFooter_();
    setupHeader_();
}

// Runs again after each step to another row, on the same header view, so everything that depends
// on the row is set anew. A row without a team gets an empty name.
void KPLClassificationRowDetailTableViewController::setupHeader_() {
    auto table = tableView();
    auto header = headerView();
    if (!table || !header || !classificationRow_) return;
    header->setBackgroundColor(table->backgroundColor());
    const auto& team = classificationRow_->team();
    if (auto icon = iconImageView()) icon->setImage(KPLTeam::iconOrPlaceholder(team));
    if (auto name = teamNameLabel()) {
        name->setText(team ? team->name() : "");
        name->setTextColor(KPLAdditions::darkTitleColor());
        name->setShadowColor(KPLAdditions::darkTitleShadowColor());
    }
    // Handed to the table last, once its contents are set.
    table->setTableHeaderView(header);
}

void KPLClassificationRowDetailTableViewController::teamIconUpdated_(const std::shared_ptr<KPLTeam>& team) {
    // Updates arrive for any team. Comparing with the current row's team also discards an icon
    // that arrives late for a row already stepped away from.
    if (!classificationRow_ || !ns::objectsEqual(classificationRow_->team(), team)) return;
    if (auto icon = iconImageView()) icon->setImage(KPLTeam::iconOrPlaceholder(team));
}

// With the default English texts, 1 gives "Penalty: 1 point." and 3 gives "Penalty: 3 points.";
// zero or less gives an empty string.
std::string KPLClassificationRowDetailTableViewController::penaltyText(int penalty) {
    if (penalty <= 0) return "";
    std::string unit = penalty == 1 ? KPLLocalizedString("POINT", "Point") : KPLLocalizedString("POINTS", "Points");
    return KPLLocalizedString("PENALTY", "Penalty") + ": " + std::to_string(penalty) + " " + ns::lowercase(unit) + ".";
}

void KPLClassificationRowDetailTableViewController::setupFooter_() {
    auto table = tableView();
    auto footer = footerView();
    if (!table || !footer || !classificationRow_) return;
    auto penalty = penaltyLabel();
    auto reason = penaltyDescriptionLabel();
    if (classificationRow_->penalty() > 0) {
        footer->setBackgroundColor(table->backgroundColor());
        if (penalty) {
            penalty->setText(penaltyText(classificationRow_->penalty()));
            penalty->setTextColor(KPLAdditions::darkTitleColor());
            penalty->setShadowColor(KPLAdditions::darkTitleShadowColor());
        }
        if (reason) {
            reason->setText(JXK::string(classificationRow_->penaltyDescription(), JXKStringTransformCapitalizeFirstLetter).value_or(""));
            reason->setTextColor(KPLAdditions::lightTitleColor());
            reason->setShadowColor(KPLAdditions::darkTitleShadowColor());
        }
        table->setTableFooterView(footer);
    } else {
        // The same labels serve every row stepped through, so the penalty of the previous team has
        // to be wiped.
        if (penalty) penalty->setText("");
        if (reason) reason->setText("");
    }
}

// With signedDifference, 5 becomes "+5" and -5 stays "-5". The dash that stands for a missing
// value also starts with "-", so it never gets a plus.
std::string KPLClassificationRowDetailTableViewController::textOfValue(int value, bool signedDifference) {
    std::string text = value == kMissingValue ? "-" : std::to_string(value);
    if (signedDifference && !text.starts_with("-")) text = "+" + text;
    return text;
}

std::shared_ptr<ui::TableViewCell> KPLClassificationRowDetailTableViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<KPLClassificationRowDetailCell>(
        table.dequeueReusableCellWithIdentifier(KPLClassificationRowDetailCellReuseIdentifier));
    // Colours do not depend on the row, so they are set once, when a cell is created, and survive
    // reuse. Texts and the first value's font do depend on it and are set on every call below.
    if (!cell) {
        cell = JXK::objectOfClass<KPLClassificationRowDetailCell>(std::string("KPLClassificationRowDetailCell"),
                                                                  ns::Bundle::bundleNamed(kBundle), nullptr, ns::Value());
        // Falls back to a bare cell when the nib yields none; the null checks that follow cover
        // labels and stripes it may lack.
        if (!cell) cell = std::make_shared<KPLClassificationRowDetailCell>();
        for (const auto& stripe : {cell->verticalDarkRow1(), cell->verticalDarkRow2()}) {
            if (stripe) stripe->setBackgroundColor(table.separatorColor());
        }
        for (const auto& stripe : {cell->verticalLightRow1(), cell->verticalLightRow2()}) {
            if (stripe) stripe->setBackgroundColor(KPLAdditions::darkTitleShadowColor());
        }
        for (const auto& title : {cell->titleLabel1(), cell->titleLabel2(), cell->titleLabel3()}) {
            if (title) title->setTextColor(KPLAdditions::lightTitleColor());
        }
        for (const auto& value : {cell->captionLabel1(), cell->captionLabel2(), cell->captionLabel3()}) {
            if (value) value->setTextColor(KPLAdditions::darkTitleColor());
        }
        for (const auto& label : {cell->titleLabel1(), cell->titleLabel2(), cell->titleLabel3(), cell->captionLabel1(),
                                  cell->captionLabel2(), cell->captionLabel3()}) {
            if (label) label->setShadowColor(KPLAdditions::lightTitleShadowColor());
        }
    }
    // Without a row the cell is returned styled but with its texts untouched.
    if (!classificationRow_) return cell;
    const auto& r = *classificationRow_;
    struct Column {
        const char* key;
        const char* title;
        int value;
    };
    std::array<Column, 3> columns;
    switch (indexPath.row) {
    case 0:
        columns = {{{"POSITION", "Position", position_}, {"POINTS", "Points", r.points()}, {"MATCHES_PLAYED", "Matches Played", r.playedMatches()}}};
        break;
    case 1:
        columns = {{{"MATCHES_WON", "Matches Won", r.wins()}, {"MATCHES_DRAWN", "Matches Drawn", r.draws()},
                    {"MATCHES_LOST", "Matches Lost", r.losses()}}};
        break;
    // Takes row 2 and any later one. The difference is computed here: 12 scored and 7 suffered
    // give 5.
    default:
        columns = {{{"GOALS_SCORED", "Goals Scored", r.goalsScored()}, {"GOALS_SUFFERED", "Goals Suffered", r.goalsSuffered()},
                    {"GOALS_DIFFERENCE", "Goals Difference", r.goalsScored() - r.goalsSuffered()}}};
        break;
    }
    const std::array<std::shared_ptr<ui::Label>, 3> titles{cell->titleLabel1(), cell->titleLabel2(), cell->titleLabel3()};
    const std::array<std::shared_ptr<ui::Label>, 3> values{cell->captionLabel1(), cell->captionLabel2(), cell->captionLabel3()};
    for (std::size_t i = 0; i < 3; ++i) {
        if (titles[i]) titles[i]->setText(KPLLocalizedString(columns[i].key, columns[i].title));
        // Only the third column of row 2, the goals difference, carries an explicit sign, so 5 is
        // shown there as "+5" and elsewhere as "5".
        if (values[i]) values[i]->setText(textOfValue(columns[i].value, indexPath.row == 2 && i == 2));
    }
    // Only the position is bold. The regular font must be set again for other rows, because a
    // reused cell may come from row 0.
    if (auto first = values[0]) {
        cg::Float size = first->font().pointSize;
        first->setFont(indexPath.row == 0 ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size));
    }
    return cell;
}

void KPLClassificationRowDetailTableViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                                            ui::IndexPath indexPath) {
    KPLResultsRowSeparator::styleCellForDisplay(cell, indexPath);
}

// Moves to the neighbouring row. Position is stepped and not looked up, so it relies on the source
// being in standings order: from 4, up gives 3 and down gives 5.
void KPLClassificationRowDetailTableViewController::pageUpDownViewDidSelectSegment(JXPageUpDownView& view, int segment) {
    auto source = rowsSource();
    if (!source || !classificationRow_) return;
    auto item = segment == JXPageUpDownViewSegmentUp ? source->itemPrecedingItem(classificationRow_)
                                                     : source->itemFollowingItem(classificationRow_);
    auto row = std::dynamic_pointer_cast<KPLClassificationRow>(item);
    // No neighbour, or an item of another type, leaves both the row and the position as they were,
    // keeping the two in step.
    if (!row) return;
    classificationRow_ = row;
    position_ += segment == JXPageUpDownViewSegmentUp ? -1 : 1;
    // The page curls over the whole view while the new row shows (no curl is drawn here).
    willLoadContentsForReason(KPLLoadingContentsReasonReload);
    loadContentsForReason(KPLLoadingContentsReasonReload);
    // The load path refreshes only the header and footer; the figures in the cells, position
    // included, need this reload.
    if (auto table = tableView()) table->reloadData();
    // The new row may be the first or the last, which changes the arrows that apply.
    view.reloadSegmentsStatus();
}

// Up is off on the first row and down on the last, so a source with a single row disables both.
// The same two conditions that make a tap do nothing, no source or no row, also disable both.
std::optional<bool> KPLClassificationRowDetailTableViewController::pageUpDownViewShouldEnableSegment(JXPageUpDownView&, int segment) {
    auto source = rowsSource();
    if (!source || !classificationRow_) return false;
    if (segment == JXPageUpDownViewSegmentUp) return !source->isFirstItem(classificationRow_);
    return !source->isLastItem(classificationRow_);
}
