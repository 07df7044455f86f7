#pragma once
// KPLParameters: the build's configuration, the property list "Parameters" of the main bundle,
// read once and answered by key. Every reader supplies its own default, so a missing file, a
// missing key or a value of the wrong kind is never an error: it reads as nil and the class
// operations below turn it into the reader's default.
//
// Lifetime and threads: one shared instance for the process (made on first use; tests reset it
// with ns::resetSharedInstances). The file is loaded on the first key request under a lock, so any
// thread may ask; a file that is missing or unreadable is tried again at the next request, and once
// loaded the dictionary never changes.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

// The key of the crash reporter's API key in "Parameters" (the only key whose name is the build's).
inline constexpr const char* KPLCrashReporterAPIKeyParameterKey = "KPLCrashReporterAPIKey";

class KPLParameters : public ns::Object {
public:
    NS_CLASS_NAME(KPLParameters)

    // Reads "Parameters.plist" of the main bundle on the first key request.
    KPLParameters() = default;
    // Answers the given dictionary and reads no file (tests install one with setSharedInstance).
    explicit KPLParameters(ns::Value::Dictionary parameters);

    static std::shared_ptr<KPLParameters> sharedInstance();
    // Replaces the shared instance (tests); nil makes the next `sharedInstance` read the file again.
    static void setSharedInstance(std::shared_ptr<KPLParameters> parameters);

    // The shared instance's value of the key; null when the key or the file is missing.
    // This is the form every reader uses.
    static ns::Value parameterForKey(std::string_view key);
    // The same answer from this instance.
    ns::Value valueForKey(std::string_view key) const;

    // A dictionary {"R", "G", "B", "A"} of numbers in 0..1 (a missing "R", "G" or "B" counts 0, a
    // missing "A" counts 1) gives that colour; any other value, null included, the clear colour.
    static cg::Color colorFromParameterValue(const ns::Value& value);
    // A dictionary {"w", "h"} gives that size (a missing one counts 0); anything else the zero size.
    static cg::Size sizeFromParameterValue(const ns::Value& value);
    // A number (a boolean included) gives its truth; anything else, a string that reads "YES"
    // included, gives `defaultValue`.
    static bool BOOLFromParameterValue(const ns::Value& value, bool defaultValue = false);
    // The secret stored reversed in the parameters, turned back (its characters in reverse order).
    static std::string decryptedSecretFromParameterString(std::string_view string);

private:
    // The loaded dictionary, loading it when it is not yet; nil while the file cannot be read.
    const ns::Value::Dictionary* loadedParameters() const;

    mutable std::mutex mutex_;
    mutable std::optional<ns::Value::Dictionary> kplprivate_cachedParameters_;
};
