/*
 * Presents a list of teams, keeps the index of the tapped one and passes that index to the
 * delegate when Done is pressed. The constructor names the screen's nib and registers the outlets;
 * viewDidLoad adds the button and the icon observer, and the first viewWillAppear sizes the table
 * header. The row index is the common currency: row, position in teams_ and reported index are the
 * same number, so the order of teams_ must match what the delegate expects. A tap moves the
 * checkmark through checkmarkedCell, which reads selectedTeamIndex_, while icon updates touch the
 * cells in place without reloading the table.
 */
#include "Classes/controllers/news/KPLTeamChannelPickerViewController.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/news/views/KPLNewsNibs.h"
#include "Classes/views/KPLIconCell.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"

namespace {

// The advertised screen's views with a table filling the content view (the owner its data source
// and delegate) and a header label for the table's header.
void registerNibIfNeeded() {
    // The lookup makes this idempotent: every picker's constructor calls it, and the builder is
    // registered the first time alone.
    if (ui::Nib::nibWithName(KPLTeamChannelPickerViewController::kNibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, KPLTeamChannelPickerViewController::kNibName,
                             [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        KPLNibs::Objects objects = KPLNibs::advertisedTableScreen(owner);
        // This frame is provisional, as viewWillAppear sets the final margins and width. Zero
        // lines means no limit, which lets sizeToFit wrap the text there.
        auto header = std::make_shared<ui::Label>(cg::Rect(0, 0, 296, 40));
        header->setNumberOfLines(0);
        header->setFont(ui::Font::systemFontOfSize(15));
        header->setBackgroundColor(cg::Color::clear());
        header->setShadowOffset({0, -1});
        // The outlet name must match the one given to registerOutlet in the constructor, or
        // headerLabel_ stays empty and viewWillAppear leaves the table without a header.
        ui::Nib::connectOutlet(owner, "headerLabel", header);
        return objects;
    });
}

}  // namespace

KPLTeamChannelPickerViewController::KPLTeamChannelPickerViewController() : KPLAdvertisedViewController(kNibName, KPLNibs::kBundleName) {
    // The base class was given just the nib's name, so the builder has to exist, and both outlets
    // have to be registered, before the view is first loaded.
    registerNibIfNeeded();
    registerOutlet("tableView", tableView_);
    registerOutlet("headerLabel", headerLabel_);
    setShowsApplicationLogo(false);
    setTitle(KPLLocalizedString("TEAM_CHANNEL_PICK", "Pick a Channel"));
}

// The table is held weakly and may outlive the picker if something else retains it. Clearing both
// links keeps it from calling into a destroyed object.
KPLTeamChannelPickerViewController::~KPLTeamChannelPickerViewController() {
    if (auto table = tableView_.lock()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

void KPLTeamChannelPickerViewController::doneBarButtonItemPressed() {
    // The index is -1 if no row was tapped. The disabled button prevents that for the user, but a
    // direct call still passes -1 on, so the delegate has to cope with it.
    if (auto d = delegate()) d->teamChannelPickerViewControllerDidFinishWithTeamAtIndex(*this, selectedTeamIndex_);
}

std::shared_ptr<KPLTeam> KPLTeamChannelPickerViewController::teamAtIndex(int index) const {
    // The sign is tested before the cast, since -1 as a size_t would become a huge index. An
    // element that is not a KPLTeam also gives nil, through the dynamic cast.
    if (index < 0 || index >= static_cast<int>(teams_.size())) return nullptr;
    return std::dynamic_pointer_cast<KPLTeam>(teams_[static_cast<std::size_t>(index)]);
}

std::shared_ptr<ui::TableViewCell> KPLTeamChannelPickerViewController::checkmarkedCell() const {
    auto table = tableView();
    // The single section is 0. Callers test the result for nil, as the chosen row need not have a
    // cell at the moment.
    if (selectedTeamIndex_ < 0 || !table) return nullptr;
    return table->cellForRowAtIndexPath(ui::IndexPath{0, selectedTeamIndex_});
}

std::shared_ptr<ui::TableViewCell> KPLTeamChannelPickerViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                                     ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<KPLIconCell>(tableView.dequeueReusableCellWithIdentifier(KPLIconCellReuseIdentifier));
    if (!cell) {
        // The cell's nib has to be registered before objectOfClass looks it up by name.
        KPLNewsNibs::registerIfNeeded();
        cell = JXK::objectOfClass<KPLIconCell>(std::string(KPLIconCellNibName), ns::Bundle::bundleNamed(KPLNibs::kBundleName),
                                               nullptr, ns::Value());
        // If the nib yields no cell, a plain one stands in, so the table gets a cell in either
        // case. The label is tested separately because such a cell may lack it.
        if (!cell) cell = std::make_shared<KPLIconCell>();
        if (auto title = cell->titleLabel()) {
            title->setTextColor(KPLAdditions::darkTitleColor());
            title->setShadowColor(KPLAdditions::lightTitleShadowColor());
        }
    }
    // A reused cell still shows its previous row, so the text, icon and checkmark are each set
    // again, including the empty name and the None accessory.
    auto team = teamAtIndexPath(indexPath);
    if (auto title = cell->titleLabel()) title->setText(team ? team->name() : "");
    if (auto icon = cell->iconImageView()) icon->setImage(KPLTeam::iconOrPlaceholder(team));
    cell->setAccessoryType(indexPath.row == selectedTeamIndex_ ? ui::TableViewCellAccessoryType::Checkmark
                                                               : ui::TableViewCellAccessoryType::None);
    return cell;
}

void KPLTeamChannelPickerViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) {
    cell.setBackgroundColor(KPLAdditions::lightBackgroundColor());
}

void KPLTeamChannelPickerViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) {
    // The order matters because checkmarkedCell looks up selectedTeamIndex_. Going from row 3 to
    // row 7, the first call finds row 3 and clears it, then the index becomes 7 and the second
    // call finds row 7. On the first tap the index is -1, so there is no old cell. Tapping the
    // chosen row again changes nothing here.
    if (indexPath.row != selectedTeamIndex_) {
        if (auto old = checkmarkedCell()) old->setAccessoryType(ui::TableViewCellAccessoryType::None);
        selectedTeamIndex_ = indexPath.row;
        if (auto chosen = checkmarkedCell()) chosen->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    }
    std::weak_ptr<ui::TableView> weakTable = std::static_pointer_cast<ui::TableView>(tableView.shared_from_this());
    // The row stays highlighted for kDeselectionDelay seconds before it fades. The weak reference
    // lets the table go in the meantime, and the block then does nothing.
    dispatch::Queue::main()->after(kDeselectionDelay, [weakTable, indexPath] {
        if (auto table = weakTable.lock()) table->deselectRowAtIndexPath(indexPath, true);
    });
    if (doneBarButtonItem_) doneBarButtonItem_->setEnabled(true);
}

void KPLTeamChannelPickerViewController::viewDidLoad() {
    KPLAdvertisedViewController::viewDidLoad();
    std::weak_ptr<KPLTeamChannelPickerViewController> weak = sharedAs<KPLTeamChannelPickerViewController>();
    // The picker owns the button and the button owns this block, so a strong reference to the
    // picker would form a cycle and neither would be freed.
    doneBarButtonItem_ = ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->doneBarButtonItemPressed();
    });
    doneBarButtonItem_->setEnabled(false);
    navigationItem()->setRightBarButtonItem(doneBarButtonItem_);
    // The token is kept in a member so that the observation lasts as long as the picker does.
    teamIconToken_ = KPLTeam::observeIconUpdates([weak](const std::shared_ptr<KPLTeam>& team) {
        if (auto self = weak.lock()) self->teamIconUpdated(team);
    });
    if (auto table = tableView()) {
        table->setBackgroundView(nullptr);
        if (auto content = contentView()) table->setBackgroundColor(content->backgroundColor());
    }
}

void KPLTeamChannelPickerViewController::teamIconUpdated(const std::shared_ptr<KPLTeam>& team) {
    auto table = tableView();
    if (!table) return;
    // The loop does not stop at a match, so a team listed twice gets its icon in both rows. Rows
    // without a cell are skipped, and pick up the current icon when tableViewCellForRowAtIndexPath
    // builds them.
    for (std::size_t i = 0; i < teams_.size(); ++i) {
        if (!ns::objectsEqual(teams_[i], team)) continue;
        auto cell = std::dynamic_pointer_cast<KPLIconCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, static_cast<int>(i)}));
        if (auto icon = cell ? cell->iconImageView() : nullptr) icon->setImage(KPLTeam::iconOrPlaceholder(team));
    }
}

void KPLTeamChannelPickerViewController::viewWillAppear(bool animated) {
    KPLAdvertisedViewController::viewWillAppear(animated);
    auto table = tableView();
    // The header is built once. The flag is set after the checks, so an appearance without a table
    // or label leaves the work to a later one.
    if (headerLaidOut_ || !table || !headerLabel_) return;
    headerLaidOut_ = true;
    const bool pad = ui::isPad();
    headerLabel_->setText(pad ? KPLLocalizedString("TEAM_CHANNEL_PICKER_EXPLAINATION_PAD", "Explain user is saving a preference on a team")
                              : KPLLocalizedString("TEAM_CHANNEL_PICKER_EXPLAINATION", "Explain user is saving a preference on a team"));
    headerLabel_->setTextColor(KPLAdditions::lightTitleColor());
    headerLabel_->setShadowColor(KPLAdditions::darkTitleShadowColor());
    auto header = std::make_shared<ui::View>(table->bounds());
    header->setBackgroundColor(table->backgroundColor());
    // The margin applies on both sides: on a phone table 320 points wide the label gets 320 - 2 *
    // 12 = 296.
    const float margin = pad ? 36 : 12;
    headerLabel_->setFrame(cg::Rect(margin, 7, header->bounds().width() - 2 * margin, headerLabel_->frame().height()));
    // The text and the width must be in place by now, because the wrapped height depends on both.
    headerLabel_->sizeToFit();
    cg::Rect frame = header->frame();
    // The header ends right under the label: with the label at y 7 and 40 high, it becomes 47
    // high.
    frame.size.height = headerLabel_->frame().origin.y + headerLabel_->frame().height();
    header->setFrame(frame);
    // The mask is set and the label added after the header has shrunk from the table's full
    // height. Added earlier, the flexible label would be resized along with it.
    headerLabel_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    header->addSubview(headerLabel_);
    // The header is handed over last, with its final height, as the table places its rows below
    // it.
    table->setTableHeaderView(header);
}
