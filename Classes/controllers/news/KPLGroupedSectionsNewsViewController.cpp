/*
 * Answers the base list's questions about a group when the groups are catalog sections. The base
 * holds groups as plain objects, so the lookups that read one cast it back to a section first; a
 * null group or one of another type then gives no value or a fallback. The name for the picker
 * also serves the back button and the bar button.
 */
#include "Classes/controllers/news/KPLGroupedSectionsNewsViewController.h"

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"

std::shared_ptr<KPLGroupedSectionsNewsViewController> KPLGroupedSectionsNewsViewController::init() {
    // The template argument creates this class before the set-up runs, so the base's virtual
    // questions reach the overrides below; with the base type, the list of groups would be empty.
    return initWithGroups<KPLGroupedSectionsNewsViewController>(std::nullopt, KPLGroupedNewsLastUsedGroupIndex);
}

KPLGroupedNewsViewController::Groups KPLGroupedSectionsNewsViewController::allGroups() {
    Groups groups;
    // Order matters beyond the picker: the last used section is stored as an index, so after a
    // reordering a saved 2 selects whichever section is then third.
    for (auto& section : KPLSection::allSections()) groups.push_back(std::move(section));
    return groups;
}

std::optional<std::string> KPLGroupedSectionsNewsViewController::sectionForGroup(const Group& group) {
    auto section = sectionOfGroup(group);
    return section ? section->code() : std::nullopt;
}

std::optional<std::string> KPLGroupedSectionsNewsViewController::categoryForGroup(const Group& group) {
    auto section = sectionOfGroup(group);
    // An empty category counts as missing and falls through to the parameter, which counts only if
    // it holds a string.
    if (section && section->category() && !section->category()->empty()) return section->category();
    const ns::Value parameter = KPLParameters::parameterForKey("KPLAppNewsCategory");
    if (const auto* category = parameter.string()) return *category;
    return std::nullopt;
}

std::optional<std::string> KPLGroupedSectionsNewsViewController::filterForGroup(const Group& group) {
    auto section = sectionOfGroup(group);
    return section ? section->filter() : std::nullopt;
}

std::shared_ptr<ui::BarButtonItem> KPLGroupedSectionsNewsViewController::backBarButtonItemForGroup(const Group& group) {
    return ui::BarButtonItem::initWithTitle(pickerLocalizedNameForGroup(group).value_or(""), ui::BarButtonItemStyle::Bordered);
}

std::optional<std::string> KPLGroupedSectionsNewsViewController::viewControllerTitleForGroup(const Group&) {
    // The group is ignored, so the title stays the same whichever section is picked.
    return KPLLocalizedString("NEWS_PLURAL", "News (plural)");
}

std::shared_ptr<cg::Image> KPLGroupedSectionsNewsViewController::viewControllerIconForGroup(const Group&) {
    return KPLAdditions::bundledImageNamed(kTabBarIconName);
}

std::optional<std::string> KPLGroupedSectionsNewsViewController::pickerLocalizedNameForGroup(const Group& group) {
    auto section = sectionOfGroup(group);
    return section ? std::optional<std::string>(section->localizedName()) : std::nullopt;
}

std::shared_ptr<cg::Image> KPLGroupedSectionsNewsViewController::pickerIconForGroup(const Group& group) {
    auto section = sectionOfGroup(group);
    return section ? section->icon() : nullptr;
}

std::optional<std::string> KPLGroupedSectionsNewsViewController::barButtonItemLocalizedNameForGroup(const Group& group) {
    return pickerLocalizedNameForGroup(group);
}

std::optional<std::string> KPLGroupedSectionsNewsViewController::localizedHintText() {
    return KPLLocalizedString("SECTIONS_HINT", "Where are the sections?");
}
