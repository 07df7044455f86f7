#pragma once
// KPLStopWord: a replacement pair applied to every article body (a word of the feed the build
// replaces with its own). The build's pairs come from the property list "StopWords" of the main
// bundle: an array of dictionaries {"original", "replacement"}, applied in the array's order.
//
// Threads: `all` may be called from any thread. The list is read once, on the first call, and then
// kept unchanged; it is a shared instance, so a test environment reading another main bundle reads
// the list again (ns::resetSharedInstances).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

class KPLStopWord : public ns::Object {
public:
    NS_CLASS_NAME(KPLStopWord)

    using List = std::vector<std::shared_ptr<KPLStopWord>>;

    KPLStopWord() = default;
    KPLStopWord(std::string original, std::string replacement)
        : original_(std::move(original)), replacement_(std::move(replacement)) {}

    const std::string& original() const { return original_; }
    void setOriginal(std::string original) { original_ = std::move(original); }
    const std::string& replacement() const { return replacement_; }
    void setReplacement(std::string replacement) { replacement_ = std::move(replacement); }

    // The build's pairs, in order; nil when the main bundle has no "StopWords" property list, when
    // it is not an array, or when no entry of it can be applied. An entry that is not a dictionary
    // of two strings, or whose "original" is empty (it would match everywhere), is skipped.
    static std::optional<List> all();
    // The path of "StopWords.plist" in the main bundle, or nil.
    static std::optional<std::string> inBundleDefinitionsPath();
    static bool hasInBundleDefinitions();

private:
    std::string original_;
    std::string replacement_;
};
