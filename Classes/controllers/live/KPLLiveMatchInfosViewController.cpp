/*
 * Shows a live match's few text facts as a table of captions and values on top of the advertised
 * screen base. Setting the match turns it at once into a list of caption and value pairs, and the
 * table callbacks then read that list, not the match. The constructor registers the nib builders
 * and the table's outlet, and the destructor detaches the table from the controller.
 */
#include "Classes/controllers/live/KPLLiveMatchInfosViewController.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/live/views/KPLLiveMatchInfoCell.h"
#include "Classes/controllers/live/views/KPLLiveNibs.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr const char* kNibName = "KPLLiveMatchInfosViewController";

// Runs at each construction of the screen, so both registrations have to tolerate being repeated.
void registerNibsIfNeeded() {
    KPLLiveNibs::registerIfNeeded();
    KPLNibs::registerScreenIfNeeded(kNibName, [](const std::shared_ptr<ns::Object>& owner) { return KPLNibs::advertisedTableScreen(owner); });
}

}  // namespace

KPLLiveMatchInfosViewController::KPLLiveMatchInfosViewController(std::string nibName, std::string bundleName)
    : KPLAdvertisedViewController(nibName.empty() ? kNibName : std::move(nibName), std::move(bundleName)) {
    registerNibsIfNeeded();
    registerOutlet("tableView", tableView_);
    setTitle(KPLLocalizedString("LIVE_MATCH_MORE_INFOS_TITLE", "Infos"));
}

// The table is held weakly and may outlive the controller, so it must not be left with this object
// as its delegate or data source.
KPLLiveMatchInfosViewController::~KPLLiveMatchInfosViewController() {
    if (auto table = tableView()) {
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
    }
}

// Compares pointers, not contents: passing the current match object again keeps the rows already
// built, even if its texts have changed. A null match empties the list. The table is not asked to
// reload here, so the match is set before the screen is shown.
void KPLLiveMatchInfosViewController::setLiveMatch(const std::shared_ptr<KPLLiveMatch>& liveMatch) {
    if (liveMatch == liveMatch_) return;
    liveMatch_ = liveMatch;
    tableValues_ = liveMatch_ ? newTableValuesFromLiveMatch(*liveMatch_) : std::vector<std::shared_ptr<KPLLiveMatchInfosTableValue_>>{};
}

// The order of the candidates is the order on screen. A match with just a stadium and a status
// gives two rows, Stadium then Status, with no gap for the other facts.
std::vector<std::shared_ptr<KPLLiveMatchInfosTableValue_>> KPLLiveMatchInfosViewController::newTableValuesFromLiveMatch(
    const KPLLiveMatch& liveMatch) {
    struct Row {
        const char* key;
        const char* caption;
        const std::optional<std::string>& value;
    };
    const Row rows[] = {
        {"LIVE_MATCH_REFEREE", "Referee", liveMatch.refereeName()},
        {"LIVE_MATCH_STADIUM", "Stadium", liveMatch.stadiumName()},
        {"LIVE_MATCH_TOURNAMENT", "Tournament", liveMatch.tournamentName()},
        {"LIVE_MATCH_STATUS", "Status", liveMatch.statusDescription()},
    };
    std::vector<std::shared_ptr<KPLLiveMatchInfosTableValue_>> values;
    for (const auto& row : rows) {
        if (!row.value || row.value->empty()) continue;
        values.push_back(std::make_shared<KPLLiveMatchInfosTableValue_>(KPLLocalizedString(row.key, row.caption), *row.value));
    }
    return values;
}

void KPLLiveMatchInfosViewController::viewDidLoad() {
    KPLAdvertisedViewController::viewDidLoad();
    auto table = tableView();
    if (!table) return;
    if (auto content = contentView()) table->setBackgroundColor(content->backgroundColor());
    // A background view would cover the colour set above.
    table->setBackgroundView(nullptr);
    table->setRowHeight(kRowHeight);
}

std::shared_ptr<ui::TableViewCell> KPLLiveMatchInfosViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                                 ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<KPLLiveMatchInfoCell>(table.dequeueReusableCellWithIdentifier(KPLLiveMatchInfoCellReuseIdentifier));
    if (!cell) {
        cell = JXK::objectOfClass<KPLLiveMatchInfoCell>(std::string(KPLLiveMatchInfoCellReuseIdentifier),
                                                        ns::Bundle::bundleNamed(KPLNibs::kBundleName), nullptr, ns::Value());
        if (!cell) cell = std::make_shared<KPLLiveMatchInfoCell>();
        // Colours are set once, when the cell is made; a reused cell still has them and just gets
        // new texts below.
        if (auto label = cell->titleLabel()) label->setTextColor(cg::Color::white(0.48f));
        if (auto label = cell->valueLabel()) label->setTextColor(KPLAdditions::darkTitleColor());
        for (const auto& label : {cell->titleLabel(), cell->valueLabel()}) {
            if (label) label->setShadowColor(KPLAdditions::lightTitleShadowColor());
        }
    }
    // The sign is checked before the row is cast to an unsigned index.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(tableValues_.size())) return cell;
    const auto& value = *tableValues_[static_cast<std::size_t>(indexPath.row)];
    if (auto label = cell->titleLabel()) label->setText(value.key());
    if (auto label = cell->valueLabel()) label->setText(value.value());
    return cell;
}

void KPLLiveMatchInfosViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) {
    cell.setBackgroundColor(KPLAdditions::lightBackgroundColor());
}
