/*
 * Turns the entries of the bundled sections list into section objects and remembers the first
 * failure to read that list. Loading runs from the property list through the dictionary
 * initialiser, where the field readers accept or drop each value. A list that cannot be used ends
 * in an empty result plus a report kept in shared state behind a mutex. Names and icons are not
 * resolved at load; they are looked up in the main bundle when asked for.
 */
#include "Classes/Models/Section/KPLSection.h"

#include <cstdio>
#include <mutex>

#include "Classes/services/KPLParameters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Image.h"

namespace {

// The one report of a broken catalog; a reset of the shared instances (tests) forgets it.
struct CatalogReport {
    std::mutex mutex;
    std::optional<ns::Error> error;
};
ns::SharedInstance<CatalogReport> gReport;

// Keeps the first error only: later ones return before printing, so repeated loads do not flood
// standard error. Check, print and store happen under one lock, so two threads failing together
// still give one line. The print must come before the move, which empties the error it reads.
void reportCatalogError(ns::Error error) {
    auto report = gReport.get();
    std::lock_guard lock(report->mutex);
    if (report->error) return;
    std::fprintf(stderr, "%s (%s)\n", KPLSectionsCatalogMissingMessage, error.localizedDescription().c_str());
    report->error = std::move(error);
}

std::optional<std::string> textOf(const ns::Value& value) {
    if (value.isString() || value.isNumber()) return value.toString();
    return std::nullopt;
}

// A string is taken trimmed and can therefore be empty; a number needs the base host. With
// "KPLBaseHost" set to "News", the number 12 gives "news-12".
std::optional<std::string> codeOf(const ns::Value& value) {
    if (const std::string* text = value.string()) return ns::trimmingWhitespaceAndNewlines(*text);
    if (!value.isNumber()) return std::nullopt;
    // A number with no integer value becomes 0 here and is refused by the next check.
    const std::int64_t number = value.integerValue().value_or(0);
    if (number <= 0) return std::nullopt;
    const ns::Value hostValue = KPLParameters::parameterForKey("KPLBaseHost");
    const std::string* host = hostValue.string();
    if (!host || host->empty()) return std::nullopt;
    return ns::lowercase(*host) + "-" + std::to_string(number);
}

}  // namespace

std::shared_ptr<KPLSection> KPLSection::initWithDictionaryRepresentation(const ns::Value::Dictionary& dictionary) {
    auto section = std::make_shared<KPLSection>();
    const ns::Value entry(dictionary);
    section->code_ = codeOf(entry["code"]);
    section->category_ = textOf(entry["category"]);
    section->localizedNameKey_ = textOf(entry["localizedNameKey"]);
    section->iconName_ = textOf(entry["icon"]);
    return section;
}

std::shared_ptr<KPLSection> KPLSection::sectionWithDictionaryRepresentation(const ns::Value::Dictionary& dictionary) {
    return initWithDictionaryRepresentation(dictionary);
}

std::vector<std::shared_ptr<KPLSection>> KPLSection::allSections() {
    std::vector<std::shared_ptr<KPLSection>> sections;
    ns::Result<ns::Value> catalog = ns::Bundle::mainBundle()->propertyListResource("Sections", "plist");
    if (!catalog) {
        reportCatalogError(catalog.error());
        return sections;
    }
    // An empty array is a valid catalog: it gives no sections and no report, unlike a root of
    // another type.
    const ns::Value::Array* entries = catalog->array();
    if (!entries) {
        reportCatalogError(ns::Error::withDescription(ns::kCocoaErrorDomain, ns::kFileReadCorruptFileError,
                                                      "The sections catalog holds no array."));
        return sections;
    }
    for (const ns::Value& entry : *entries) {
        if (const ns::Value::Dictionary* dictionary = entry.dictionary()) {
            sections.push_back(sectionWithDictionaryRepresentation(*dictionary));
        }
    }
    return sections;
}

std::optional<ns::Error> KPLSection::catalogError() {
    auto report = gReport.get();
    std::lock_guard lock(report->mutex);
    return report->error;
}

// Category and filter are not written, so a section rebuilt from this has neither. A code composed
// from a number goes out as text, which is read back as a string without a second host prefix.
ns::Value::Dictionary KPLSection::dictionaryRepresentation() const {
    ns::Value::Dictionary dictionary{{"localizedNameKey", localizedNameKey_.value_or("")},
                                     {"icon", iconName_.value_or("")}};
    if (code_) dictionary["code"] = *code_;
    return dictionary;
}

std::string KPLSection::localizedName() const {
    return ns::Bundle::mainBundle()->localizedString(localizedNameKey_.value_or(""), "");
}

std::shared_ptr<cg::Image> KPLSection::icon() const {
    if (!iconName_ || iconName_->empty()) return nullptr;
    return ui::imageNamed(*iconName_);
}
