/*
 * Turns the bundled property list into content objects and resolves their titles and icons.
 * customMainContents drives the reading: it finds the file, parses it to an array and passes each
 * dictionary entry to initWithDictionaryRepresentation, which splits it into named properties and
 * leftover userInfo. Failures on the way end as an empty list, not an error. Title and icon are
 * looked up in the bundle when asked for, so an object holds just their names.
 */
#include "Classes/Models/CustomMainContent/KPLCustomMainContent.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/ui/Image.h"

namespace {
std::optional<std::string> stringFor(const ns::Value::Dictionary& dictionary, std::string_view key) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) return std::nullopt;
    // A value of another type counts as missing, so a number under "iconName" gives no icon name.
    if (const std::string* text = found->second.string()) return *text;
    return std::nullopt;
}
}  // namespace

std::shared_ptr<KPLCustomMainContent> KPLCustomMainContent::initWithDictionaryRepresentation(
    const ns::Value::Dictionary& dictionary) {
    auto content = std::make_shared<KPLCustomMainContent>();
    content->kind_ = kindFromDictionary(dictionary);
    content->iconName_ = iconNameFromDictionary(dictionary);
    content->localizedTitleKey_ = localizedTitleKeyFromDictionary(dictionary);
    content->userInfo_ = userInfoFromDictionary(dictionary);
    return content;
}

KPLCustomMainContentKind KPLCustomMainContent::kindFromDictionary(const ns::Value::Dictionary& dictionary) {
    const auto kind = stringFor(dictionary, "kind");
    // A missing kind still yields a content, marked unknown; the entry is not dropped.
    return kind ? kindFromString(*kind) : KPLCustomMainContentKindUnknown;
}

KPLCustomMainContentKind KPLCustomMainContent::kindFromString(std::string_view string) {
    if (string == "web") return KPLCustomMainContentKindWeb;
    if (string == "youtube") return KPLCustomMainContentKindYouTube;
    return KPLCustomMainContentKindUnknown;
}

std::optional<std::string> KPLCustomMainContent::iconNameFromDictionary(const ns::Value::Dictionary& dictionary) {
    return stringFor(dictionary, "iconName");
}

std::optional<std::string> KPLCustomMainContent::localizedTitleKeyFromDictionary(const ns::Value::Dictionary& dictionary) {
    return stringFor(dictionary, "localizedTitleKey");
}

ns::Value::Dictionary KPLCustomMainContent::userInfoFromDictionary(const ns::Value::Dictionary& dictionary) {
    // Works on a copy, leaving the caller's dictionary whole. Erasing an absent key does nothing,
    // so partial entries are fine: "kind" and "URLString" leave just "URLString".
    ns::Value::Dictionary userInfo = dictionary;
    for (const char* key : {"kind", "iconName", "localizedTitleKey"}) userInfo.erase(std::string(key));
    return userInfo;
}

std::optional<std::string> KPLCustomMainContent::customMainContentsPlistPath() {
    return ns::Bundle::mainBundle()->pathForResource("CustomMainContents", "plist");
}

std::optional<ns::Value::Array> KPLCustomMainContent::customMainContentsRawArray() {
    const auto path = customMainContentsPlistPath();
    if (!path) return std::nullopt;
    ns::Result<ns::Value> list = ns::PropertyListSerialization::propertyListWithContentsOfFile(*path);
    // The result must be tested before it is dereferenced, as a failed read holds no value to ask
    // for its type.
    if (!list || !list->isArray()) return std::nullopt;
    // Returns a copy, because the parsed list is local and ends with this call.
    return *list->array();
}

std::vector<std::shared_ptr<KPLCustomMainContent>> KPLCustomMainContent::customMainContents() {
    std::vector<std::shared_ptr<KPLCustomMainContent>> contents;
    const auto raw = customMainContentsRawArray();
    if (!raw) return contents;
    for (const ns::Value& entry : *raw) {
        // Entries that are not dictionaries are skipped, so positions in the result can differ
        // from those in the file.
        if (const ns::Value::Dictionary* dictionary = entry.dictionary()) {
            if (auto content = initWithDictionaryRepresentation(*dictionary)) contents.push_back(std::move(content));
        }
    }
    return contents;
}

std::string KPLCustomMainContent::localizedTitle() const {
    return ns::Bundle::mainBundle()->localizedString(localizedTitleKey_.value_or(""), "");
}

std::shared_ptr<cg::Image> KPLCustomMainContent::icon() const {
    // An empty name is treated like a missing one, and no image lookup is made.
    if (!iconName_ || iconName_->empty()) return nullptr;
    return ui::imageNamed(*iconName_);
}
