#pragma once
// KPLCustomMainContent: an extra top-level content of the build's catalog "CustomMainContents" (main
// bundle, "CustomMainContents.plist": an array of dictionaries in display order): a web page or a
// video list that becomes a tab on the phone and a row of the tablet's master list.
// An entry's "kind", "iconName" and "localizedTitleKey" fill the properties; every other key stays
// in `userInfo` ("URLString", "usesOpenInBrowserButton", "APIKey", "author", "backgroundColor").
// The catalog is read anew at each `customMainContents`. Plain value holders; any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace cg { class Image; }

enum KPLCustomMainContentKind : std::int64_t {
    KPLCustomMainContentKindUnknown = 0,
    KPLCustomMainContentKindWeb = 1,
    KPLCustomMainContentKindYouTube = 2,
};

class KPLCustomMainContent : public ns::Object {
public:
    NS_CLASS_NAME(KPLCustomMainContent)

    static std::shared_ptr<KPLCustomMainContent> initWithDictionaryRepresentation(const ns::Value::Dictionary& dictionary);

    // How an entry is read.
    static KPLCustomMainContentKind kindFromDictionary(const ns::Value::Dictionary& dictionary);
    // "web" and "youtube" exactly (case matters); anything else is unknown.
    static KPLCustomMainContentKind kindFromString(std::string_view string);
    static std::optional<std::string> iconNameFromDictionary(const ns::Value::Dictionary& dictionary);
    static std::optional<std::string> localizedTitleKeyFromDictionary(const ns::Value::Dictionary& dictionary);
    // The entry without "kind", "iconName" and "localizedTitleKey".
    static ns::Value::Dictionary userInfoFromDictionary(const ns::Value::Dictionary& dictionary);

    // The catalog file's path, nil when the build has none.
    static std::optional<std::string> customMainContentsPlistPath();
    // The catalog's array; nil when there is no file or it does not read as an array.
    static std::optional<ns::Value::Array> customMainContentsRawArray();
    // One content per dictionary entry, in order; empty when the catalog is missing, unreadable or
    // empty (the shells then add nothing).
    static std::vector<std::shared_ptr<KPLCustomMainContent>> customMainContents();

    // The main bundle's text for `localizedTitleKey`, default "" (no key: "").
    std::string localizedTitle() const;
    // The main bundle's image named `iconName`; nil when there is none.
    std::shared_ptr<cg::Image> icon() const;

    KPLCustomMainContentKind kind() const { return kind_; }
    void setKind(KPLCustomMainContentKind kind) { kind_ = kind; }
    const std::optional<std::string>& iconName() const { return iconName_; }
    void setIconName(std::optional<std::string> name) { iconName_ = std::move(name); }
    const std::optional<std::string>& localizedTitleKey() const { return localizedTitleKey_; }
    void setLocalizedTitleKey(std::optional<std::string> key) { localizedTitleKey_ = std::move(key); }
    const ns::Value::Dictionary& userInfo() const { return userInfo_; }
    void setUserInfo(ns::Value::Dictionary userInfo) { userInfo_ = std::move(userInfo); }

private:
    KPLCustomMainContentKind kind_ = KPLCustomMainContentKindUnknown;
    std::optional<std::string> iconName_;
    std::optional<std::string> localizedTitleKey_;
    ns::Value::Dictionary userInfo_;
};
