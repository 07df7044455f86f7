/*
 * Builds a news list bound to a section, category and filter, and reports it under a separate
 * screen name on the tablet.
 */
#include "Classes/controllers/news/KPLSectionNewsViewController.h"

#include "platform/ui/Device.h"

// The three values are plain state read back when a request is built, so they must be set before
// the first load.
std::shared_ptr<KPLSectionNewsViewController> KPLSectionNewsViewController::initWithSectionCode(
    std::optional<std::string> section, std::optional<std::string> category, std::optional<std::string> filter) {
    auto list = std::make_shared<KPLSectionNewsViewController>();
    list->setSection(std::move(section));
    list->setCategory(std::move(category));
    list->setFilter(std::move(filter));
    return list;
}

std::optional<std::string> KPLSectionNewsViewController::viewWillAppearAnalyticsEventName() {
    if (ui::isPad()) return std::string("Pad News List");
    return KPLNewsViewController::viewWillAppearAnalyticsEventName();
}

std::string KPLSectionNewsViewController::crashReportScreenName() {
    if (ui::isPad()) return "Pad News List";
    return KPLNewsViewController::crashReportScreenName();
}
