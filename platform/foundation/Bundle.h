#pragma once
// ns::Bundle: a folder of resources. The main bundle is the folder resources/main of the repository
// unless the program or a test names another (`setMainBundlePath`) or the environment variable
// KPL_MAIN_BUNDLE does; resource bundles are folders "<name>.bundle" inside the main bundle.
// Keeps of the original: resource lookup by name, type and subdirectory, first in the folder itself
// and then in its "en.lproj"; strings tables "<table>.strings" (default "Localizable") whose key is
// answered by its text, else by the default value, else by the key itself; the information
// dictionary of "Info.plist"; image files by name with the "@2x" rule (a scale above 1.1 looks for
// "name@2x" first; a name without extension means "png"). A bundle is made once per folder.
// Differs: strings tables are XML property lists (a dictionary of strings), not the old text
// format; only the "en" localization exists; names with a ".." component or an absolute path find
// nothing. Left out: executable code, principal classes, preferred localizations, nib loading
// (see ui::Nib), device modifiers such as "~ipad".
// Thread-safe; tables and the information dictionary are read once and then kept.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace ns {

class Bundle : public Object {
public:
    NS_CLASS_NAME(NSBundle)

    // Use `bundleWithPath` or `mainBundle`; public only for std::make_shared.
    explicit Bundle(std::string path);

    // Never nil, even when its folder is missing (lookups then find nothing).
    static std::shared_ptr<Bundle> mainBundle();
    // The folder of the main bundle; empty `path` puts the default back.
    static void setMainBundlePath(std::string path);
    static std::string mainBundlePath();
    // The resource bundle "<name>.bundle" of the main bundle; nil when there is no such folder.
    static std::shared_ptr<Bundle> bundleNamed(std::string_view name);
    // The bundle of a folder; nil when the folder does not exist.
    static std::shared_ptr<Bundle> bundleWithPath(std::string_view path);

    const std::string& bundlePath() const { return path_; }
    // "CFBundleName" of the information dictionary, else the folder's name without extension.
    std::string bundleName() const;

    // The path of "name.type" (of "name" when the type is empty) in the subdirectory, or nil.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type = {},
                                               std::string_view subdirectory = {}) const;
    std::optional<URL> URLForResource(std::string_view name, std::string_view type = {},
                                      std::string_view subdirectory = {}) const;
    // The text of the key in the table (empty: "Localizable"); else `value` when not empty; else
    // the key. An empty key gives `value`.
    std::string localizedString(std::string_view key, std::string_view value = {}, std::string_view table = {}) const;
    // The property list of the resource "name.type"; a missing resource is error 4.
    Result<Value> propertyListResource(std::string_view name, std::string_view type = "plist") const;
    // The contents of "Info.plist" at the top of the bundle; empty when missing or unreadable.
    Value::Dictionary infoDictionary() const;
    Value objectForInfoDictionaryKey(std::string_view key) const;
    // The image file of a name for a screen scale (see the rule above), or nil.
    std::optional<std::string> pathForImageNamed(std::string_view name, double scale) const;

private:
    const Value::Dictionary& stringsTable(const std::string& table) const;  // with mutex_ held

    const std::string path_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Value::Dictionary, std::less<>> tables_;
    mutable std::optional<Value::Dictionary> info_;
};

}  // namespace ns
