#pragma once
// host::SettingsPage: the application's page in the device's Settings, as the build declares it in
// its main bundle ("Settings.bundle/Root.plist": a list of preference specifiers). The host reads it
// to know which user defaults a person may change there, of what type, and to which values: a
// switch (true or false), a choice among listed values (each with its title), or a text field.
// Groups only title what follows them; specifiers of other types are skipped.
//
// Differs from the device: no child panes, sliders or localized titles; the page is read, not shown.
// Main thread only.
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace ns { class Bundle; }

namespace host {

struct Preference {
    enum class Kind { Switch, Choice, Text };
    std::string key;
    std::string title;
    Kind kind = Kind::Text;
    std::vector<ns::Value> values;    // a choice's values, in order
    std::vector<std::string> titles;  // a choice's titles, one per value
};

class SettingsPage {
public:
    // The page of the bundle; an empty page when the bundle declares none, an error when its
    // declaration cannot be read.
    static ns::Result<SettingsPage> ofBundle(const ns::Bundle& bundle);
    // The page of a property list as the bundle holds it.
    static ns::Result<SettingsPage> fromPropertyList(const ns::Value& root);

    const std::vector<Preference>& preferences() const { return preferences_; }

    // The value a person sets through the page: the text read for the preference's type. An
    // unknown key, or a value the preference does not offer, is an error that lists what there is.
    ns::Result<ns::Value> valueFor(const std::string& key, const std::string& text) const;

    // One line per preference: its key, its title and the values it takes.
    std::string description() const;

private:
    std::vector<Preference> preferences_;
};

}  // namespace host
