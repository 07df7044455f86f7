/*
 * Shows the news of one club at a time and asks for a club when none is chosen. The groups come
 * from a fixed list of names, whose positions serve as the stored index, the picker's row and the
 * argument of groupAtIndex, so they must stay in step. Choosing a club in the modal picker informs
 * the delegate, loads the news, lays out the navigation bar and closes the picker; later changes
 * arrive through didChangePickedGroup. Scaled crests are cached by folded club name and dropped
 * when an icon changes or memory runs low.
 */
#include "Classes/controllers/news/KPLTeamChannelsNewsViewController.h"

#include <algorithm>
#include <cctype>

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "toolkit/utilities/JXK.h"

namespace {

// Two alphabetical runs: the first division, then the second. The index is what the user defaults store.
constexpr const char* kTeamNames[] = {
    "Atalanta", "Bologna",  "Cagliari",   "Catania",       "Chievo",      "Fiorentina", "Genoa",   "Inter",
    "Juventus", "Lazio",    "Milan",      "Napoli",        "Palermo",     "Parma",      "Pescara", "Roma",
    "Sampdoria", "Siena",   "Torino",     "Udinese",       "Albinoleffe", "Avellino",   "Bari",    "Cesena",
    "Hellas Verona", "Juve Stabia", "Lecce", "Livorno",    "Mantova",     "Modena",     "Monza",   "Nocerina",
    "Novara",   "Padova",   "Pro Vercelli", "Reggina",     "Sassuolo"};

}  // namespace

std::shared_ptr<KPLTeamChannelsNewsViewController> KPLTeamChannelsNewsViewController::init() {
    auto list = initWithGroups<KPLTeamChannelsNewsViewController>(std::nullopt, KPLGroupedNewsLastUsedGroupIndex);
    // Observing is a separate step after creation because sharedAs needs a list that a shared
    // pointer already owns, which is not so inside a constructor.
    list->observeTeamIcons();
    return list;
}

KPLTeamChannelsNewsViewController::~KPLTeamChannelsNewsViewController() = default;

void KPLTeamChannelsNewsViewController::observeTeamIcons() {
    // The observer is stored in the list itself, so the callback holds the list weakly to avoid
    // keeping it alive.
    std::weak_ptr<KPLTeamChannelsNewsViewController> weak = sharedAs<KPLTeamChannelsNewsViewController>();
    teamIconObserver_ = KPLTeam::observeIconUpdates([weak](const std::shared_ptr<KPLTeam>& team) {
        if (auto self = weak.lock()) self->teamIconUpdatedNotification(team);
    });
}

// --- Class answers ---

KPLGroupedNewsViewController::Groups KPLTeamChannelsNewsViewController::teams() {
    Groups teams;
    // The order of kTeamNames is part of the stored data: index 8 means Juventus and 24 Hellas
    // Verona. Inserting or moving a name would make saved indexes point to another club.
    for (const char* name : kTeamNames) teams.push_back(KPLTeam::teamNamed(name));
    return teams;
}

std::shared_ptr<KPLTeam> KPLTeamChannelsNewsViewController::lastUsedTeam() {
    const ns::Value stored = ns::UserDefaults::standardUserDefaults()->objectForKey(KPLTeamChannelsLastUsedSectionIndexUserDefaultsKey);
    // A missing or non-numeric value becomes -1. With 37 names, 36 is the last index accepted, and
    // 37 gives nil. The comparison is made in 64 bits, so a large stored number is rejected and
    // not truncated into range.
    const std::int64_t index = stored.isNumber() ? stored.toInteger(-1) : -1;
    const Groups all = teams();
    if (index < 0 || index >= static_cast<std::int64_t>(all.size())) return nullptr;
    return teamOfGroup(all[static_cast<std::size_t>(index)]);
}

std::string KPLTeamChannelsNewsViewController::titleForTeam(const std::shared_ptr<KPLTeam>& team) {
    if (team) return team->name();
    return KPLLocalizedString("TEAM_CHANNELS", "Channels");
}

std::shared_ptr<cg::Image> KPLTeamChannelsNewsViewController::tabBarIcon() { return KPLAdditions::bundledImageNamed(kTabBarIconName); }

std::optional<std::string> KPLTeamChannelsNewsViewController::categoryForTeam(const std::shared_ptr<KPLTeam>& team) {
    if (!team) return std::nullopt;
    std::string category;
    // "Hellas Verona" becomes "hellasverona". The casts to unsigned char are required because
    // isspace and tolower are undefined for negative char values.
    for (char c : team->name()) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        category += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return category;
}

// --- Picker rows ---

std::optional<std::string> KPLTeamChannelsNewsViewController::pickerLocalizedNameForGroup(const Group& group) {
    auto team = teamOfGroup(group);
    if (!team) return std::nullopt;
    return team->name();
}

std::shared_ptr<cg::Image> KPLTeamChannelsNewsViewController::pickerIconForGroup(const Group& group) {
    return KPLTeam::iconOrPlaceholder(teamOfGroup(group));
}

bool KPLTeamChannelsNewsViewController::shouldInsertChangeGroupButton() {
    // Without a club there is no crest to put on the button, and the modal picker does the asking.
    // With one, the grouped list decides.
    if (!selectedGroup()) return false;
    return KPLGroupedNewsViewController::shouldInsertChangeGroupButton();
}

// --- The club picker ---

void KPLTeamChannelsNewsViewController::showTeamPickerViewControllerAnimated(bool animated) {
    // Each appearance without a club calls this, so a picker that is already up must not be
    // presented twice. The reference is weak and empties itself once the picker is gone.
    if (teamPicker()) return;
    auto picker = std::make_shared<KPLTeamChannelPickerViewController>();
    // The picker reports a bare index, which is resolved with groupAtIndex later. Passing groups()
    // keeps both sides on the same order.
    picker->setTeams(groups());
    picker->setDelegate(sharedAs<KPLTeamChannelsNewsViewController>());
    auto navigation = KPLNavigationController::initWithRootViewController(picker);
    if (ui::isPad()) {
        picker->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
        navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    }
    // The list keeps just a weak reference; the navigation controller being presented is what
    // keeps the picker alive.
    teamPicker_ = picker;
    presentViewController(navigation, animated);
}

void KPLTeamChannelsNewsViewController::hideTeamPickerViewController(KPLTeamChannelPickerViewController& picker, bool animated) {
    // The picker can remain on screen during the dismissal animation. Without a delegate, another
    // press of Done in that time has no effect here, and resetting teamPicker_ allows a new picker
    // to be shown.
    picker.setDelegate(nullptr);
    teamPicker_.reset();
    dismissViewControllerAnimated(animated);
}

void KPLTeamChannelsNewsViewController::teamChannelPickerViewControllerDidFinishWithTeamAtIndex(KPLTeamChannelPickerViewController& picker,
                                                                                              int index) {
    // An index that matches no club gives nil. The delegate is still told, nothing is loaded, and
    // the picker closes all the same.
    auto team = teamOfGroup(groupAtIndex(index));
    if (auto d = delegate()) d->teamChannelsNewsViewControllerDidChangeSelectedTeam(*this, team);
    if (team) loadNewsForGroup(team);
    // The change-team button comes with the first club.
    layoutNavigationBarButtonItems();
    // Hiding comes last, because it drops the picker's link to this list.
    hideTeamPickerViewController(picker, true);
}

// --- Crests ---

void KPLTeamChannelsNewsViewController::teamIconUpdatedNotification(const std::shared_ptr<KPLTeam>& team) {
    auto selected = teamOfGroup(selectedGroup());
    if (selected && team->isEqual(*selected)) {
        // The cached crest has to go before the update, since updating asks for the button's icon
        // and would otherwise get the old drawing back from the cache.
        removeScaledBarButtonItemIconForTeam(selected);
        updateTitlesAndIconsForGroup(selected);
    }
    // This runs for whichever club changed, as the picker's rows show the icons of other clubs
    // too.
    if (const auto& picker = groupPicker()) picker->reloadAllComponents();
}

std::shared_ptr<cg::Image> KPLTeamChannelsNewsViewController::scaledBarButtonItemIconForTeam(const std::shared_ptr<KPLTeam>& team) {
    if (!team || team->name().empty()) return nullptr;
    // The folded name is the cache key, and removeScaledBarButtonItemIconForTeam must fold in the
    // same way to find the entry.
    auto key = JXK::string(team->name(), JXKStringTransformFoldForSearch);
    if (!key) return nullptr;
    if (auto found = barButtonItemIcons_.find(*key); found != barButtonItemIcons_.end()) return found->second;
    auto icon = newScaledBarButtonItemIconForTeam(team);
    // A failed drawing is not stored, so the next request tries again. A crest drawn from the
    // placeholder is stored like any other and stays until the icon update removes it.
    if (icon) barButtonItemIcons_[*key] = icon;
    return icon;
}

std::shared_ptr<cg::Image> KPLTeamChannelsNewsViewController::newScaledBarButtonItemIconForTeam(const std::shared_ptr<KPLTeam>& team) {
    auto icon = KPLTeam::iconOrPlaceholder(team);
    if (!icon) return nullptr;
    const cg::Size size = icon->size();
    // The proportions are kept: an icon of 48 by 96 fits the 24 point square as 12 by 24. Just the
    // fitted size is used below, so the bitmap has no empty bands and the drawing starts at 0, 0.
    const cg::Rect fitted = JXK::rect(cg::Rect(0, 0, size.width, size.height), JXKGeometricTransformAspectFit,
                                      cg::Rect(0, 0, kCrestSize, kCrestSize));
    cg::BitmapContext context(fitted.size, static_cast<float>(ui::Screen::mainScreen().scale()));
    context.drawImage(*icon, cg::Rect(cg::Point{0, 0}, fitted.size));
    // The crest goes by the name of the icon it shows.
    auto crest = context.makeImage();
    ui::setNameOfImage(crest, ui::nameOfImage(icon.get()));
    return crest;
}

void KPLTeamChannelsNewsViewController::removeScaledBarButtonItemIconForTeam(const std::shared_ptr<KPLTeam>& team) {
    if (!team) return;
    if (auto key = JXK::string(team->name(), JXKStringTransformFoldForSearch)) barButtonItemIcons_.erase(*key);
}

// --- Hooks ---

bool KPLTeamChannelsNewsViewController::shouldStartLoadingNewsForReason(KPLLoadingContentsReason reason) {
    // The category is derived from the chosen club, so its absence means there is no feed to ask
    // for. The grouped list's own conditions are consulted after that.
    if (!categoryForFetchingNews()) return false;
    return KPLGroupedNewsViewController::shouldStartLoadingNewsForReason(reason);
}

void KPLTeamChannelsNewsViewController::didChangePickedGroup(const Group& group) {
    // The grouped list goes first so that it has handled the change by the time the delegate is
    // called.
    KPLGroupedNewsViewController::didChangePickedGroup(group);
    if (auto d = delegate()) d->teamChannelsNewsViewControllerDidChangeSelectedTeam(*this, teamOfGroup(group));
}

void KPLTeamChannelsNewsViewController::viewWillAppear(bool animated) {
    // The two appearance methods test opposite devices, so one of them presents the picker on a
    // given device. A club restored from the stored index gives a category, and then neither does.
    KPLGroupedNewsViewController::viewWillAppear(animated);
    // The phone asks as the list is about to show; the tablet once it is shown (a form sheet).
    if (!ui::isPad() && !categoryForFetchingNews()) showTeamPickerViewControllerAnimated(true);
}

void KPLTeamChannelsNewsViewController::viewDidAppear(bool animated) {
    KPLGroupedNewsViewController::viewDidAppear(animated);
    if (ui::isPad() && !categoryForFetchingNews()) showTeamPickerViewControllerAnimated(true);
}

void KPLTeamChannelsNewsViewController::didReceiveMemoryWarning() {
    KPLGroupedNewsViewController::didReceiveMemoryWarning();
    // Crests are redrawn on demand by scaledBarButtonItemIconForTeam, so emptying the cache costs
    // time and loses nothing.
    barButtonItemIcons_.clear();
}
