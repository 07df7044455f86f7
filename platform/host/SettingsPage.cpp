/*
 * Turns a property list of preference specifiers into typed preferences, then uses them to read
 * the text a person types or to say what may be typed. `ofBundle` finds and parses the file, and
 * `fromPropertyList` builds the list from it. `valueFor` and `description` work on the finished
 * list and spell values the same way, so the values named in the help or in an error are ones
 * `valueFor` takes.
 */
#include "platform/host/SettingsPage.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/host/DemoFeeds.h"

namespace host {
namespace {

ns::Error pageError(const std::string& what) { return ns::Error::withDescription(kHostErrorDomain, 7, what); }

// Booleans are asked first so that they read "true" or "false"; a value with no text form gives an
// empty string.
std::string textOf(const ns::Value& value) {
    if (value.isBool()) return value.boolValue().value_or(false) ? "true" : "false";
    return value.toString().value_or("");
}

// The values a preference takes, as a person types them.
std::string valuesTaken(const Preference& preference) {
    switch (preference.kind) {
        case Preference::Kind::Switch: return "true|false";
        case Preference::Kind::Text: return "TEXT";
        case Preference::Kind::Choice: {
            std::vector<std::string> values;
            for (std::size_t i = 0; i < preference.values.size(); ++i) {
                std::string value = textOf(preference.values[i]);
                // The title is added only when it says more than the value: 5 titled "Five" gives
                // "5 (Five)", "Blue" titled "Blue" gives "Blue".
                if (i < preference.titles.size() && preference.titles[i] != value) value += " (" + preference.titles[i] + ")";
                values.push_back(value);
            }
            return ns::join(values, ", ");
        }
    }
    return "";
}

}  // namespace

ns::Result<SettingsPage> SettingsPage::ofBundle(const ns::Bundle& bundle) {
    auto path = bundle.pathForResource("Root", "plist", "Settings.bundle");
    if (!path) return SettingsPage();
    auto root = ns::PropertyListSerialization::propertyListWithContentsOfFile(*path);
    if (!root) return pageError("the settings page " + *path + " cannot be read: " + root.error().localizedDescription());
    return fromPropertyList(*root);
}

ns::Result<SettingsPage> SettingsPage::fromPropertyList(const ns::Value& root) {
    const auto* specifiers = root["PreferenceSpecifiers"].array();
    if (!specifiers) return pageError("the settings page lists no preference specifiers");
    SettingsPage page;
    for (const auto& specifier : *specifiers) {
        const auto* type = specifier["Type"].string();
        const auto* key = specifier["Key"].string();
        // Without a type and a non-empty key there is no user default to set, so the entry is
        // passed over and the page still loads.
        if (!type || !key || key->empty()) continue;
        Preference preference;
        preference.key = *key;
        if (const auto* title = specifier["Title"].string()) preference.title = *title;
        if (*type == "PSToggleSwitchSpecifier") {
            preference.kind = Preference::Kind::Switch;
        } else if (*type == "PSTextFieldSpecifier") {
            preference.kind = Preference::Kind::Text;
        } else if (*type == "PSMultiValueSpecifier") {
            preference.kind = Preference::Kind::Choice;
            const auto* values = specifier["Values"].array();
            const auto* titles = specifier["Titles"].array();
            // A choice without values could accept no text, so it fails the whole page instead of
            // being skipped.
            if (!values || values->empty()) return pageError("the choice " + *key + " lists no values");
            preference.values = *values;
            for (std::size_t i = 0; i < values->size(); ++i) {
                // A missing or non-string title falls back to the value's own text. This keeps
                // `titles` as long as `values`, which `valueFor` needs because it indexes both
                // with the same number.
                const std::string* title = titles && i < titles->size() ? (*titles)[i].string() : nullptr;
                preference.titles.push_back(title ? *title : textOf((*values)[i]));
            }
        } else {
            continue;
        }
        page.preferences_.push_back(std::move(preference));
    }
    return page;
}

ns::Result<ns::Value> SettingsPage::valueFor(const std::string& key, const std::string& text) const {
    auto preference = std::ranges::find(preferences_, key, &Preference::key);
    if (preference == preferences_.end()) {
        std::vector<std::string> keys;
        for (const auto& p : preferences_) keys.push_back(p.key);
        return pageError("no setting \"" + key + "\"; the settings are " +
                         (keys.empty() ? std::string("none") : ns::join(keys, ", ")) + " (help setting says what they take)");
    }
    switch (preference->kind) {
        case Preference::Kind::Switch:
            // Only these two spellings count; "TRUE" or "1" falls through to the error below.
            if (text == "true" || text == "false") return ns::Value(text == "true");
            break;
        case Preference::Kind::Text:
            return ns::Value(text);
        case Preference::Kind::Choice:
            for (std::size_t i = 0; i < preference->values.size(); ++i) {
                const auto& value = preference->values[i];
                // The value must be typed exactly, its title only up to folding. What returns is
                // the declared value with its own type: for 5 titled "Five", both "5" and "five"
                // give the number 5.
                if (textOf(value) == text || ns::foldForSearch(preference->titles[i]) == ns::foldForSearch(text)) return value;
            }
            break;
    }
    return pageError(key + " takes " + valuesTaken(*preference) + ", not \"" + text + "\"");
}

std::string SettingsPage::description() const {
    if (preferences_.empty()) return "  the application offers no settings\n";
    std::size_t width = 0;
    for (const auto& p : preferences_) width = std::max(width, p.key.size());
    std::string text;
    for (const auto& p : preferences_) {
        // Pads keys to a common column: with "a" and "sound" the width is 5, so "a" gets 6 spaces
        // and "sound" 2.
        text += "  " + p.key + std::string(width - p.key.size() + 2, ' ') + (p.title.empty() ? "" : p.title + ": ") +
                valuesTaken(p) + "\n";
    }
    return text;
}

}  // namespace host
