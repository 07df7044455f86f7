#pragma once
// KPLGroupedSectionsNewsViewController: the grouped news list whose groups are the sections of the
// build's catalog "Sections" (KPLSection): the first tab of the phone. The chosen section is saved
// under "LastUsedSectionIndex", the hint under "DidShowSectionsHint". A build without a readable
// catalog has no sections: the list then loads the news of no section, with no change button.
// Main thread only.
#include <memory>

#include "Classes/Models/Section/KPLSection.h"
#include "Classes/controllers/news/KPLGroupedNewsViewController.h"

inline constexpr const char* KPLLastUsedSectionIndexUserDefaultsKey = "LastUsedSectionIndex";
inline constexpr const char* KPLDidShowSectionsHintUserDefaultsKey = "DidShowSectionsHint";

class KPLGroupedSectionsNewsViewController : public KPLGroupedNewsViewController {
public:
    NS_CLASS_NAME(KPLGroupedSectionsNewsViewController)
    static constexpr const char* kTabBarIconName = "KPLGroupedSectionsNewsViewControllerTabBarIcon.png";

    // `init`: every section, the last used one selected.
    static std::shared_ptr<KPLGroupedSectionsNewsViewController> init();
    using KPLGroupedNewsViewController::KPLGroupedNewsViewController;

    // `+allSections`, as groups.
    Groups allGroups() override;
    std::optional<std::string> sectionForGroup(const Group& group) override;
    // The section's category when it is not empty, else the parameter "KPLAppNewsCategory" (also
    // for no section).
    std::optional<std::string> categoryForGroup(const Group& group) override;
    std::optional<std::string> filterForGroup(const Group& group) override;
    std::shared_ptr<ui::BarButtonItem> backBarButtonItemForGroup(const Group& group) override;
    std::optional<std::string> viewControllerTitleForGroup(const Group& group) override;
    std::shared_ptr<cg::Image> viewControllerIconForGroup(const Group& group) override;
    std::string viewControllerIconNameForGroup(const Group&) override { return kTabBarIconName; }
    std::optional<std::string> pickerLocalizedNameForGroup(const Group& group) override;
    std::shared_ptr<cg::Image> pickerIconForGroup(const Group& group) override;
    std::optional<std::string> barButtonItemLocalizedNameForGroup(const Group& group) override;
    std::shared_ptr<cg::Image> barButtonItemIconForGroup(const Group&) override { return nullptr; }
    std::optional<std::string> hintShownUserDefaultsKey() override { return std::string(KPLDidShowSectionsHintUserDefaultsKey); }
    std::optional<std::string> localizedHintText() override;
    std::optional<std::string> lastUsedGroupIndexUserDefaultsKey() override {
        return std::string(KPLLastUsedSectionIndexUserDefaultsKey);
    }

    static std::shared_ptr<KPLSection> sectionOfGroup(const Group& group) { return std::dynamic_pointer_cast<KPLSection>(group); }
};
