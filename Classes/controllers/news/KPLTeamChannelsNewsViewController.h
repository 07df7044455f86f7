#pragma once
// KPLTeamChannelsNewsViewController: the team channels, a news list per football club. A grouped
// news list whose groups are 37 clubs (KPLTeam); the chosen club's name, lower-cased without
// blanks, is the feed category. Until a club is chosen (stored index -1, or one outside the clubs)
// the list loads nothing and presents the club picker (KPLTeamChannelPickerViewController) each time
// it is shown; afterwards the club changes through the grouped list's picker, from a button of the
// navigation bar that shows the club's crest. A phone tab, and a list the tablet's master pushes.
//
// Main thread only. The team icon notification is observed from creation to destruction; crests of
// the change-team button are drawn once per club and kept until a memory warning or an icon update.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Classes/controllers/news/KPLGroupedNewsViewController.h"
#include "Classes/controllers/news/KPLTeamChannelPickerViewController.h"
#include "Classes/services/KPLTeam.h"

inline constexpr const char* KPLTeamChannelsLastUsedSectionIndexUserDefaultsKey =
    "it.kpl.KPLTeamChannelsNewsViewController.LastUsedSectionIndex";
inline constexpr const char* KPLTeamChannelsDidShowSectionsHintUserDefaultsKey =
    "it.kpl.KPLTeamChannelsNewsViewController.DidShowSectionsHint";

class KPLTeamChannelsNewsViewController;

class KPLTeamChannelsNewsViewControllerDelegate {
public:
    virtual ~KPLTeamChannelsNewsViewControllerDelegate() = default;
    // The user chose another club (nil: an index that matched none).
    virtual void teamChannelsNewsViewControllerDidChangeSelectedTeam(KPLTeamChannelsNewsViewController& list,
                                                                     const std::shared_ptr<KPLTeam>& team) = 0;
};

class KPLTeamChannelsNewsViewController : public KPLGroupedNewsViewController, public KPLTeamChannelPickerViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLTeamChannelsNewsViewController)
    static constexpr const char* kTabBarIconName = "KPLTeamChannelsNewsViewControllerTabBarIcon.png";
    static constexpr float kCrestSize = 24;

    // `init`: the 37 clubs, the stored last used index (none: -1, no club).
    static std::shared_ptr<KPLTeamChannelsNewsViewController> init();
    using KPLGroupedNewsViewController::KPLGroupedNewsViewController;
    ~KPLTeamChannelsNewsViewController() override;

    std::shared_ptr<KPLTeamChannelsNewsViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLTeamChannelsNewsViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // The picker presented now, if any.
    std::shared_ptr<KPLTeamChannelPickerViewController> teamPicker() const { return teamPicker_.lock(); }
    const std::map<std::string, std::shared_ptr<cg::Image>>& barButtonItemIcons() const { return barButtonItemIcons_; }

    // --- What the class answers, also without a list (the tablet's master labels its row with them) ---
    // The clubs in their fixed order, the shared KPLTeam of each name.
    static Groups teams();
    // The club at the stored last used index; nil when none was chosen or the index is outside.
    static std::shared_ptr<KPLTeam> lastUsedTeam();
    // The club's name; without a club, "TEAM_CHANNELS" ("Channels").
    static std::string titleForTeam(const std::shared_ptr<KPLTeam>& team);
    static std::shared_ptr<cg::Image> tabBarIcon();
    // The club's name lower-cased with every blank removed; nil without a club.
    static std::optional<std::string> categoryForTeam(const std::shared_ptr<KPLTeam>& team);
    static std::shared_ptr<KPLTeam> teamOfGroup(const Group& group) { return std::dynamic_pointer_cast<KPLTeam>(group); }

    // --- The club picker ---
    void showTeamPickerViewControllerAnimated(bool animated);
    void hideTeamPickerViewController(KPLTeamChannelPickerViewController& picker, bool animated);
    void teamChannelPickerViewControllerDidFinishWithTeamAtIndex(KPLTeamChannelPickerViewController& picker, int index) override;

    // --- Crests of the change-team button ---
    void teamIconUpdatedNotification(const std::shared_ptr<KPLTeam>& team);
    std::shared_ptr<cg::Image> scaledBarButtonItemIconForTeam(const std::shared_ptr<KPLTeam>& team);
    std::shared_ptr<cg::Image> newScaledBarButtonItemIconForTeam(const std::shared_ptr<KPLTeam>& team);
    void removeScaledBarButtonItemIconForTeam(const std::shared_ptr<KPLTeam>& team);

    // --- Grouped list's template operations ---
    Groups allGroups() override { return teams(); }
    std::optional<std::string> sectionForGroup(const Group&) override { return std::nullopt; }
    std::optional<std::string> categoryForGroup(const Group& group) override { return categoryForTeam(teamOfGroup(group)); }
    std::optional<std::string> filterForGroup(const Group&) override { return std::nullopt; }
    std::optional<std::string> viewControllerTitleForGroup(const Group& group) override { return titleForTeam(teamOfGroup(group)); }
    std::shared_ptr<cg::Image> viewControllerIconForGroup(const Group&) override { return tabBarIcon(); }
    std::string viewControllerIconNameForGroup(const Group&) override { return kTabBarIconName; }
    std::optional<std::string> pickerLocalizedNameForGroup(const Group& group) override;
    std::shared_ptr<cg::Image> pickerIconForGroup(const Group& group) override;
    std::optional<std::string> barButtonItemLocalizedNameForGroup(const Group&) override { return std::nullopt; }
    std::shared_ptr<cg::Image> barButtonItemIconForGroup(const Group& group) override {
        return scaledBarButtonItemIconForTeam(teamOfGroup(group));
    }
    std::optional<std::string> hintShownUserDefaultsKey() override { return std::string(KPLTeamChannelsDidShowSectionsHintUserDefaultsKey); }
    std::optional<std::string> lastUsedGroupIndexUserDefaultsKey() override {
        return std::string(KPLTeamChannelsLastUsedSectionIndexUserDefaultsKey);
    }
    int defaultLastUsedGroupIndex() override { return -1; }
    bool usesImagesInChangeGroupBarButtonItem() override { return true; }
    float changeGroupBarButtonItemMaxWidth() override { return 44; }
    bool shouldShowHintAtStart() override { return false; }
    // NO while no club is chosen.
    bool shouldInsertChangeGroupButton() override;
    float applicationLogoBarButtonItemMaxWidth() override { return KPLGroupedNewsViewController::applicationLogoBarButtonItemMaxWidth() - 10; }

    // --- Hooks ---
    // NO while no club is chosen.
    bool shouldStartLoadingNewsForReason(KPLLoadingContentsReason reason) override;
    // The grouped list's, then the delegate hears of the club.
    void didChangePickedGroup(const Group& group) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return std::string("News Channels"); }
    std::string crashReportScreenName() override { return "News Channels"; }

protected:
    // Starts observing the team icons once the list is owned.
    void observeTeamIcons();

private:
    std::weak_ptr<KPLTeamChannelsNewsViewControllerDelegate> delegate_;
    std::weak_ptr<KPLTeamChannelPickerViewController> teamPicker_;
    std::map<std::string, std::shared_ptr<cg::Image>> barButtonItemIcons_;
    ns::ObserverToken teamIconObserver_;
};
