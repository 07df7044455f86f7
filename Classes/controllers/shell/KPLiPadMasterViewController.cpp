/*
 * Turns three lists of rows into a table of contents and a tap into either a pushed list or a
 * request to the delegate. A tap runs through a didSelect method to a show method, which pushes
 * first and then reports the new title and news source; the row restored on the first load enters
 * at the show methods directly. The lists are built on demand and dropped to free memory, so rows
 * are looked up with a range check. Two flags carry over between taps and appearances: whether the
 * highlight is cleared on return, and whether a web content still holds the detail pane.
 */
#include "Classes/controllers/shell/KPLiPadMasterViewController.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/media/KPLYouTubeVideosViewController.h"
#include "Classes/controllers/news/KPLSearchNewsViewController.h"
#include "Classes/controllers/news/KPLSectionNewsViewController.h"
#include "Classes/controllers/shell/KPLCachesArchive.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/Coding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"

namespace {

// The saved row as the archive holds it: an index path (section and row).
class KPLSavedIndexPath : public ns::Object, public ns::Coding {
public:
    // The class goes by this name in the class registry, not by its C++ name, so a rename here
    // would cut the link to selections already saved under it.
    NS_CLASS_NAME(NSIndexPath)
    KPLSavedIndexPath() = default;
    explicit KPLSavedIndexPath(ui::IndexPath path) : path_(path) {}
    ui::IndexPath path() const { return path_; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override {
        coder.encodeInteger(path_.section, "section");
        coder.encodeInteger(path_.row, "row");
    }
    bool initWithCoder(ns::KeyedUnarchiver& coder) override {
        // Both keys have to be present. An archive with just one of them is refused, rather than
        // opened as a row nobody tapped.
        if (!coder.containsValueForKey("section") || !coder.containsValueForKey("row")) return false;
        path_ = ui::IndexPath{static_cast<int>(coder.decodeInteger("section")), static_cast<int>(coder.decodeInteger("row"))};
        return true;
    }

private:
    ui::IndexPath path_;
};

// Registers the class during static initialisation, before any controller can ask the archive for
// a saved row.
const ns::ClassRegistrar<KPLSavedIndexPath> gIndexPathRegistrar;

// The advertised screen's views with a plain table filling the content view.
void registerNibIfNeeded() {
    // A nib already known under this name wins, which also makes repeated calls from each new
    // controller harmless.
    if (ui::Nib::nibWithName(KPLiPadMasterViewController::kNibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, KPLiPadMasterViewController::kNibName,
                             [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        KPLNibs::Objects objects = KPLNibs::advertisedTableScreen(owner);
        // The owner arrives as a plain object, so it is cast first. The row height can be set here
        // because advertisedTableScreen has had its chance to connect the table by now; without a
        // table the step is skipped.
        if (auto screen = std::dynamic_pointer_cast<KPLiPadMasterViewController>(owner); screen && screen->tableView()) {
            screen->tableView()->setRowHeight(44);
        }
        return objects;
    });
}

// Gives null for a row outside the list instead of reading past its end. With two items, rows 0
// and 1 give an item, rows -1 and 2 give null, and the show methods treat null as nothing to open.
template <class T>
std::shared_ptr<T> itemAt(const std::vector<std::shared_ptr<T>>& items, int row) {
    if (row < 0 || row >= static_cast<int>(items.size())) return nullptr;
    return items[static_cast<std::size_t>(row)];
}

}  // namespace

KPLiPadMasterViewController::KPLiPadMasterViewController() : KPLAdvertisedViewController(kNibName, KPLNibs::kBundleName) {
    // The builder has to be in place before the view is first loaded, since the base class was
    // given just the nib's name.
    registerNibIfNeeded();
    registerOutlet("tableView", tableView_);
}

KPLiPadMasterViewController::~KPLiPadMasterViewController() {
    // The table may outlive this controller if something else still holds it, so its links back
    // are cut here. The member is weak, hence the lock.
    if (auto table = tableView_.lock()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

// --- Lists ---

const std::vector<std::shared_ptr<KPLiPadExtraItem>>& KPLiPadMasterViewController::extraItems() {
    // An unset optional means not built yet, which is different from built and empty: an empty
    // list is kept and not built again at each call. Search comes first, so it is row 0 and the
    // team channels are row 1 when present.
    if (!extraItems_) {
        extraItems_.emplace();
        extraItems_->push_back(std::make_shared<KPLiPadExtraItem>(
            KPLLocalizedString("Search", "Search"), KPLAdditions::bundledImageNamed("KPLSearchNewsViewControllerIcon.png"),
            KPLiPadExtraItemTagSearch));
        // The default is false, so a build without this parameter shows the search row alone.
        if (KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLTeamChannelsNewsSupported"), false)) {
            // The row is named after the last used team at the moment the list is built. Later
            // changes of team rename the item in place, in
            // teamChannelsNewsViewControllerDidChangeSelectedTeam.
            extraItems_->push_back(std::make_shared<KPLiPadExtraItem>(
                KPLTeamChannelsNewsViewController::titleForTeam(KPLTeamChannelsNewsViewController::lastUsedTeam()),
                KPLTeamChannelsNewsViewController::tabBarIcon(), KPLiPadExtraItemTagTeamChannels));
        }
    }
    return *extraItems_;
}

const std::vector<std::shared_ptr<KPLSection>>& KPLiPadMasterViewController::sections() {
    if (!sections_) sections_ = KPLSection::allSections();
    return *sections_;
}

const std::vector<std::shared_ptr<KPLCustomMainContent>>& KPLiPadMasterViewController::customMainContents() {
    if (!customMainContents_) customMainContents_ = KPLCustomMainContent::customMainContents();
    return *customMainContents_;
}

// The next call to an accessor builds its list again. References handed out by the accessors end
// here, so no caller may keep one across a call that can lead to this method.
void KPLiPadMasterViewController::dropLists() {
    extraItems_.reset();
    sections_.reset();
    customMainContents_.reset();
}

// --- Saved selection ---

std::string KPLiPadMasterViewController::lastSelectedIndexPathCachePath() {
    return KPLCachesArchive::pathOfFile(kSavedSelectionFileName);
}

std::optional<ui::IndexPath> KPLiPadMasterViewController::lastSelectedCachedIndexPath() {
    // The cast gives null both when nothing could be read and when the file holds an object of
    // another class, so the two cases end the same way.
    auto saved = std::dynamic_pointer_cast<KPLSavedIndexPath>(KPLCachesArchive::read(kSavedSelectionFileName));
    if (!saved) return std::nullopt;
    return saved->path();
}

void KPLiPadMasterViewController::setLastSelectedCachedIndexPath(ui::IndexPath indexPath) {
    // A failed write keeps the earlier file; the selection is a convenience, not data to report.
    (void)KPLCachesArchive::write(std::make_shared<KPLSavedIndexPath>(indexPath), kSavedSelectionFileName);
}

// Checks against the lists as they are now, building them if needed, because a saved row can come
// from a run with other sections or features. With two extra items, section 0 row 1 passes and row
// 2 fails; a negative row or an unknown section fails too.
bool KPLiPadMasterViewController::isValidIndexPath(const std::optional<ui::IndexPath>& indexPath) {
    if (!indexPath || indexPath->row < 0) return false;
    switch (indexPath->section) {
        case KPLiPadMasterTableSectionExtraItems: return indexPath->row < static_cast<int>(extraItems().size());
        case KPLiPadMasterTableSectionNewsSections: return indexPath->row < static_cast<int>(sections().size());
        case KPLiPadMasterTableSectionCustomMainContents: return indexPath->row < static_cast<int>(customMainContents().size());
        default: return false;
    }
}

// --- Rows ---

void KPLiPadMasterViewController::push(const std::shared_ptr<ui::ViewController>& controller, bool animated) {
    // A null controller leaves the web content flag alone, since nothing replaces the page.
    // Otherwise the flag is cleared before the push, so that viewDidAppear reports the contents
    // again when the user comes back.
    if (!controller) return;
    showsWebContentOfItsOwn_ = false;
    if (ui::NavigationController* navigation = navigationController()) navigation->pushViewController(controller, animated);
}

std::shared_ptr<ui::ViewController> KPLiPadMasterViewController::viewControllerToPushForExtraItem(const std::shared_ptr<KPLiPadExtraItem>& item) {
    if (!item) return nullptr;
    if (item->tag() == KPLiPadExtraItemTagSearch) return KPLSearchNewsViewController::init();
    if (item->tag() == KPLiPadExtraItemTagTeamChannels) {
        auto list = KPLTeamChannelsNewsViewController::init();
        // Makes this object hear about a change of team, so that the row's name and the reported
        // title follow it. sharedAs needs the controller to be held by a shared pointer already.
        list->setDelegate(sharedAs<KPLiPadMasterViewController>());
        return list;
    }
    return nullptr;
}

std::shared_ptr<ui::ViewController> KPLiPadMasterViewController::viewControllerToPushForCustomMainContent(
    const std::shared_ptr<KPLCustomMainContent>& content) {
    // Null here means the content is not for the master to show; showCustomMainContent sends such
    // contents to the delegate.
    if (!content || !shouldPushViewControllerForCustomMainContent(*content)) return nullptr;
    const auto& info = content->userInfo();
    auto list = std::make_shared<KPLYouTubeVideosViewController>("", KPLNibs::kBundleName);
    // Both entries are optional. One that is absent or not a string is passed over, and the list
    // keeps its own setting.
    if (auto key = info.find("APIKey"); key != info.end() && key->second.string()) list->setAPIKey(*key->second.string());
    if (auto author = info.find("author"); author != info.end() && author->second.string()) list->setAuthor(*author->second.string());
    list->setShowsApplicationLogo(false);
    list->setTitle(content->localizedTitle());
    return list;
}

bool KPLiPadMasterViewController::shouldPushViewControllerForCustomMainContent(const KPLCustomMainContent& content) {
    return content.kind() == KPLCustomMainContentKindYouTube;
}

std::optional<std::string> KPLiPadMasterViewController::newsCategoryForSection(const KPLSection& section) {
    // The section's own category comes first, and an empty one counts as none. Next comes the
    // app-wide parameter, and if that is not a string either, the list is made without a category.
    if (section.category() && !section.category()->empty()) return section.category();
    const ns::Value category = KPLParameters::parameterForKey("KPLAppNewsCategory");
    return category.string() ? std::optional<std::string>(*category.string()) : std::nullopt;
}

std::string KPLiPadMasterViewController::nameOfSection(const KPLSection& section) { return section.localizedName(); }

void KPLiPadMasterViewController::showExtraItem(const std::shared_ptr<KPLiPadExtraItem>& item, bool animated) {
    // Null covers both a null item and a tag without a screen; in either case nothing is pushed or
    // reported.
    auto list = viewControllerToPushForExtraItem(item);
    if (!list) return;
    auto news = std::dynamic_pointer_cast<KPLNewsViewController>(list);
    if (news) {
        // Keeps the chosen article highlighted when the pushed list appears again.
        news->setClearsSelectionOnViewWillAppear(false);
        news->setShowsDisclosureIndicators(false);
    }
    // The push comes before the reports, so the delegate hears of the new title and source when
    // the web content flag is already cleared.
    push(list, animated);
    didChangeToSectionTitled(list->title());
    // Just these two kinds of list are handed on as a news source. An extra item with another kind
    // of screen would change the title but leave the source as it was, unless it is added here.
    const bool isNewsSource = std::dynamic_pointer_cast<KPLSearchNewsViewController>(list) ||
                              std::dynamic_pointer_cast<KPLTeamChannelsNewsViewController>(list);
    if (isNewsSource) didChangeValidNewsSource(news);
}

void KPLiPadMasterViewController::showSection(const std::shared_ptr<KPLSection>& section, bool animated) {
    if (!section) return;
    // Code, category and filter together decide which news the list loads; the title is set
    // separately because the same name is also reported to the delegate.
    auto list = KPLSectionNewsViewController::initWithSectionCode(section->code(), newsCategoryForSection(*section), section->filter());
    const std::string name = nameOfSection(*section);
    list->setTitle(name);
    list->setClearsSelectionOnViewWillAppear(false);
    list->setShowsDisclosureIndicators(false);
    push(list, animated);
    didChangeToSectionTitled(name);
    didChangeValidNewsSource(list);
}

// Splits on the kind of content. A video list is pushed here like a news list, while anything else
// goes to the delegate and leaves the master's own stack unchanged.
void KPLiPadMasterViewController::showCustomMainContent(const std::shared_ptr<KPLCustomMainContent>& content, bool animated) {
    if (!content) return;
    if (shouldPushViewControllerForCustomMainContent(*content)) {
        auto list = viewControllerToPushForCustomMainContent(content);
        if (!list) return;
        push(list, animated);
        // Set in this method rather than in didSelectCustomMainContent, because the right value
        // depends on which branch was taken.
        clearsSelectionOnViewWillAppear_ = true;
        didChangeToSectionTitled(list->title());
        // Null tells the delegate that no news list is in front now, so a source reported earlier
        // must not stay in use.
        didChangeValidNewsSource(nullptr);
        return;
    }
    if (auto d = delegate()) d->masterViewControllerDidSelectMainCustomContent(*this, content);
    // Set after the delegate has been told. From here until the next push, viewDidAppear stays
    // silent, and the row keeps its highlight because its page is still on view.
    showsWebContentOfItsOwn_ = true;
    clearsSelectionOnViewWillAppear_ = false;
}

void KPLiPadMasterViewController::didSelectExtraItem(const std::shared_ptr<KPLiPadExtraItem>& item, ui::IndexPath) {
    showExtraItem(item, true);
    // Undoes the false that an earlier web content row may have left, so the highlight fades on
    // the way back from the pushed list.
    clearsSelectionOnViewWillAppear_ = true;
}

void KPLiPadMasterViewController::didSelectSection(const std::shared_ptr<KPLSection>& section, ui::IndexPath) {
    showSection(section, true);
    clearsSelectionOnViewWillAppear_ = true;
}

void KPLiPadMasterViewController::didSelectCustomMainContent(const std::shared_ptr<KPLCustomMainContent>& content, ui::IndexPath) {
    showCustomMainContent(content, true);
}

void KPLiPadMasterViewController::didChangeToSectionTitled(const std::string& title) {
    // The delegate is held weakly; once it is gone, reports are dropped without any effect on the
    // list itself.
    if (auto d = delegate()) d->masterViewControllerDidChangeToSectionTitled(*this, title);
}

void KPLiPadMasterViewController::didChangeValidNewsSource(const std::shared_ptr<KPLBrowsing>& source) {
    if (auto d = delegate()) d->masterViewControllerDidChangeValidNewsSource(*this, source);
}

void KPLiPadMasterViewController::teamChannelsNewsViewControllerDidChangeSelectedTeam(KPLTeamChannelsNewsViewController& list,
                                                                                      const std::shared_ptr<KPLTeam>& team) {
    const std::string title = KPLTeamChannelsNewsViewController::titleForTeam(team);
    didChangeToSectionTitled(title);
    // Renames the cached item instead of rebuilding the list. The reload below then brings the new
    // name into the visible cell.
    for (const auto& item : extraItems()) {
        if (item->tag() == KPLiPadExtraItemTagTeamChannels) item->setName(title);
    }
    if (auto table = tableView()) table->reloadData();
    // Reported again although the list is the same object, since its news now belong to another
    // team.
    didChangeValidNewsSource(list.sharedAs<KPLTeamChannelsNewsViewController>());
}

// --- Table ---

int KPLiPadMasterViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
        case KPLiPadMasterTableSectionExtraItems: return static_cast<int>(extraItems().size());
        case KPLiPadMasterTableSectionNewsSections: return static_cast<int>(sections().size());
        case KPLiPadMasterTableSectionCustomMainContents: return static_cast<int>(customMainContents().size());
        default: return 0;
    }
}

// Cells are reused, so every property that differs between rows is written each time: the
// accessory goes back to none, and text and image start empty. A row that no longer exists, after
// a list was dropped and came back shorter, therefore shows blank and not the last row's content.
void KPLiPadMasterViewController::configureCell(KPLiPadMasterCell& cell, ui::IndexPath indexPath) {
    auto label = cell.label();
    auto icon = cell.iconImageView();
    if (label) {
        label->setTextColor(KPLAdditions::darkTitleColor());
        label->setShadowColor(KPLAdditions::lightTitleShadowColor());
    }
    if (icon) icon->setBackgroundColor(KPLAdditions::lightBackgroundColor());
    cell.setAccessoryType(ui::TableViewCellAccessoryType::None);
    std::string text;
    std::shared_ptr<cg::Image> image;
    if (indexPath.section == KPLiPadMasterTableSectionExtraItems) {
        if (auto item = itemAt(extraItems(), indexPath.row)) {
            text = item->name();
            image = item->icon();
        }
    } else if (indexPath.section == KPLiPadMasterTableSectionNewsSections) {
        if (auto section = itemAt(sections(), indexPath.row)) {
            text = nameOfSection(*section);
            image = section->icon();
        }
    } else if (indexPath.section == KPLiPadMasterTableSectionCustomMainContents) {
        if (auto content = itemAt(customMainContents(), indexPath.row)) {
            // The arrow marks contents that open a list in this pane; contents for the detail pane
            // go without it.
            if (shouldPushViewControllerForCustomMainContent(*content)) {
                cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
            }
            text = content->localizedTitle();
            image = content->icon();
        }
    }
    if (label) label->setText(text);
    if (icon) icon->setImage(image);
}

std::shared_ptr<ui::TableViewCell> KPLiPadMasterViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                              ui::IndexPath indexPath) {
    // Tries a cell from the reuse queue, then a fresh one from newCell, then a bare one. The table
    // always gets a cell, and configureCell checks label and icon for null to cope with a bare
    // one.
    auto cell = std::dynamic_pointer_cast<KPLiPadMasterCell>(tableView.dequeueReusableCellWithIdentifier(KPLiPadMasterCell::kReuseIdentifier));
    if (!cell) cell = KPLiPadMasterCell::newCell();
    if (!cell) cell = std::make_shared<KPLiPadMasterCell>();
    configureCell(*cell, indexPath);
    return cell;
}

void KPLiPadMasterViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) {
    // Done just before display, as is the custom in UIKit, where a background set while the cell
    // is being made can be replaced by the table.
    cell.setBackgroundColor(KPLAdditions::lightBackgroundColor());
}

void KPLiPadMasterViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // Saved before the row is opened, and for all three sections, so web contents are restored on
    // the next launch as well.
    setLastSelectedCachedIndexPath(indexPath);
    switch (indexPath.section) {
        case KPLiPadMasterTableSectionExtraItems: didSelectExtraItem(itemAt(extraItems(), indexPath.row), indexPath); break;
        case KPLiPadMasterTableSectionNewsSections: didSelectSection(itemAt(sections(), indexPath.row), indexPath); break;
        case KPLiPadMasterTableSectionCustomMainContents:
            didSelectCustomMainContent(itemAt(customMainContents(), indexPath.row), indexPath);
            break;
        default: break;
    }
}

// --- Base-chain hooks ---

void KPLiPadMasterViewController::viewDidLoad() {
    KPLAdvertisedViewController::viewDidLoad();
    setTitle(KPLLocalizedString("CONTENTS", "CONTENTS"));
    auto table = tableView();
    if (table) {
        table->setBackgroundColor(KPLAdditions::darkBackgroundColor());
        table->setBackgroundView(nullptr);
    }
    if (alreadyTestedCachedIndexPath_) return;
    // Set before the saved row is checked, so a missing or unusable one is not tried again either.
    // Without the flag, a view loaded a second time would push the saved list once more.
    alreadyTestedCachedIndexPath_ = true;
    const std::optional<ui::IndexPath> saved = lastSelectedCachedIndexPath();
    // Also covers the case of no saved row, which makes the dereferences below valid.
    if (!isValidIndexPath(saved)) return;
    // Selecting by code does not run the didSelect method in UIKit, so the row is opened by hand
    // below. That path neither writes the file again nor animates.
    if (table) table->selectRowAtIndexPath(saved, false, ui::TableViewScrollPosition::None);
    switch (saved->section) {
        case KPLiPadMasterTableSectionExtraItems: showExtraItem(itemAt(extraItems(), saved->row), false); break;
        case KPLiPadMasterTableSectionNewsSections: showSection(itemAt(sections(), saved->row), false); break;
        case KPLiPadMasterTableSectionCustomMainContents: showCustomMainContent(itemAt(customMainContents(), saved->row), false); break;
        default: break;
    }
}

void KPLiPadMasterViewController::viewWillAppear(bool animated) {
    KPLAdvertisedViewController::viewWillAppear(animated);
    auto table = tableView();
    if (clearsSelectionOnViewWillAppear_ && table) {
        // Fades the highlight of the row whose list was just left. After a web content the flag is
        // false and the row stays marked.
        if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, animated);
    }
}

void KPLiPadMasterViewController::viewDidAppear(bool animated) {
    KPLAdvertisedViewController::viewDidAppear(animated);
    if (auto table = tableView()) table->flashScrollIndicators();
    // Coming back to the contents from a list makes them the section again. A web content chosen
    // here stays the section while the contents only show again (the split view turning to
    // landscape, its popover opening): its page is still in the detail pane, and the master button
    // keeps its title.
    if (showsWebContentOfItsOwn_) return;
    // The null source goes with the title: while the contents are in front there is no news list
    // to page through.
    didChangeToSectionTitled(title());
    didChangeValidNewsSource(nullptr);
}

void KPLiPadMasterViewController::didReceiveMemoryWarning() {
    KPLAdvertisedViewController::didReceiveMemoryWarning();
    // The table is not reloaded here; the next question it asks builds the lists again.
    dropLists();
}

void KPLiPadMasterViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLAdvertisedViewController::applicationDidEnterBackground(notification);
    // After a return to the foreground the lists are rebuilt from the parameters as they are then.
    dropLists();
}
