#pragma once
// KPLSection: a news section of the build's catalog "Sections" (main bundle, "Sections.plist": an
// array of dictionaries in display order with "code", "category", "localizedNameKey" and "icon"):
// its feed code and category, the filter a news screen sets, its name key and icon.
//
// The catalog is read anew at each `allSections` (no cache). A catalog that is missing, unreadable
// or not an array is a configuration error of the build: `allSections` then gives no sections and
// reports the error once (on standard error, and through `catalogError`), from whatever thread asked.
// Sections are plain value holders; only `filter` changes after creation, on its owner's thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace cg { class Image; }

inline constexpr const char* KPLSectionsCatalogMissingMessage =
    "Could not find sections. Please insert a Sections.plist file in the main bundle.";

class KPLSection : public ns::Object {
public:
    NS_CLASS_NAME(KPLSection)

    // A section from a catalog entry (see `code` for how the code is read; the other fields are
    // taken as they stand: a string, or a number's text; anything else gives nil).
    static std::shared_ptr<KPLSection> initWithDictionaryRepresentation(const ns::Value::Dictionary& dictionary);
    static std::shared_ptr<KPLSection> sectionWithDictionaryRepresentation(const ns::Value::Dictionary& dictionary);

    // The catalog's sections in order; entries that are not dictionaries are skipped.
    static std::vector<std::shared_ptr<KPLSection>> allSections();
    // The configuration error reported by `allSections`, once one was (cleared with the shared instances).
    static std::optional<ns::Error> catalogError();

    // {"code", "localizedNameKey", "icon"}; an unset name key or icon gives ""; no code leaves "code" out.
    ns::Value::Dictionary dictionaryRepresentation() const;
    // The main bundle's text for `localizedNameKey`, default "" (no key: "").
    std::string localizedName() const;
    // The main bundle's image named `iconName`; nil when there is none.
    std::shared_ptr<cg::Image> icon() const;

    // The feed's "s": the entry's string trimmed of white space and new lines; for a number above 0,
    // the lower-cased parameter "KPLBaseHost", "-" and the integer; nil otherwise (and for a number
    // when the build has no base host).
    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    const std::optional<std::string>& category() const { return category_; }
    void setCategory(std::optional<std::string> category) { category_ = std::move(category); }
    const std::optional<std::string>& filter() const { return filter_; }
    void setFilter(std::optional<std::string> filter) { filter_ = std::move(filter); }
    const std::optional<std::string>& localizedNameKey() const { return localizedNameKey_; }
    void setLocalizedNameKey(std::optional<std::string> key) { localizedNameKey_ = std::move(key); }
    const std::optional<std::string>& iconName() const { return iconName_; }
    void setIconName(std::optional<std::string> name) { iconName_ = std::move(name); }

private:
    std::optional<std::string> code_;
    std::optional<std::string> category_;
    std::optional<std::string> filter_;
    std::optional<std::string> localizedNameKey_;
    std::optional<std::string> iconName_;
};
