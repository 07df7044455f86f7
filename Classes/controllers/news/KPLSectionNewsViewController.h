#pragma once
// KPLSectionNewsViewController: the news list of one section of the outlet: it sends its section
// code, category and filter with every request ("s", "c", "q"). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Classes/controllers/news/KPLNewsViewController.h"

class KPLSectionNewsViewController : public KPLNewsViewController {
public:
    NS_CLASS_NAME(KPLSectionNewsViewController)

    // The nib "KPLNewsViewController" of the "KP&L" bundle; each value may be nil.
    static std::shared_ptr<KPLSectionNewsViewController> initWithSectionCode(std::optional<std::string> section,
                                                                             std::optional<std::string> category,
                                                                             std::optional<std::string> filter);
    // `init`: no section, category or filter.
    static std::shared_ptr<KPLSectionNewsViewController> init() { return initWithSectionCode(std::nullopt, std::nullopt, std::nullopt); }
    using KPLNewsViewController::KPLNewsViewController;

    const std::optional<std::string>& section() const { return section_; }
    void setSection(std::optional<std::string> section) { section_ = std::move(section); }
    const std::optional<std::string>& category() const { return category_; }
    void setCategory(std::optional<std::string> category) { category_ = std::move(category); }
    const std::optional<std::string>& filter() const { return filter_; }
    void setFilter(std::optional<std::string> filter) { filter_ = std::move(filter); }

    std::optional<std::string> sectionForFetchingNews() override { return section_; }
    std::optional<std::string> categoryForFetchingNews() override { return category_; }
    std::optional<std::string> filterForFetchingNews() override { return filter_; }

    // "Pad News List" on the tablet; the news list's names elsewhere.
    std::optional<std::string> viewWillAppearAnalyticsEventName() override;
    std::string crashReportScreenName() override;

private:
    std::optional<std::string> section_;
    std::optional<std::string> category_;
    std::optional<std::string> filter_;
};
