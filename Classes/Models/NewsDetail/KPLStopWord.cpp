/*
 * Loads the replacement pairs from the main bundle and keeps them behind one shared holder. The
 * first call of all() runs readStopWords, which checks that the file exists, parses it and drops
 * unusable entries; later calls answer from the kept result.
 */
#include "Classes/Models/NewsDetail/KPLStopWord.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Value.h"

namespace {

// The list as read on first use (nil included), so a missing file is not looked for again.
struct LoadedStopWords {
    std::optional<KPLStopWord::List> list;
};

ns::SharedInstance<LoadedStopWords>& sharedHolder() {
    static ns::SharedInstance<LoadedStopWords> holder;
    return holder;
}

std::optional<KPLStopWord::List> readStopWords() {
    if (!KPLStopWord::hasInBundleDefinitions()) return std::nullopt;
    const ns::Result<ns::Value> plist = ns::Bundle::mainBundle()->propertyListResource("StopWords", "plist");
    if (!plist.ok() || !plist->isArray()) return std::nullopt;
    KPLStopWord::List list;
    for (const ns::Value& entry : *plist->array()) {
        const std::string* original = entry["original"].string();
        const std::string* replacement = entry["replacement"].string();
        // An empty replacement is accepted and deletes the word; a missing or non-string one drops
        // only this entry.
        if (!original || !replacement || original->empty()) continue;
        list.push_back(std::make_shared<KPLStopWord>(*original, *replacement));
    }
    if (list.empty()) return std::nullopt;
    return list;
}

}  // namespace

std::optional<KPLStopWord::List> KPLStopWord::all() {
    // The vector is copied out but its elements are shared, so calling a setter on a returned pair
    // changes it for later callers too.
    return sharedHolder().get([] { return std::make_shared<LoadedStopWords>(LoadedStopWords{readStopWords()}); })->list;
}

std::optional<std::string> KPLStopWord::inBundleDefinitionsPath() {
    return ns::Bundle::mainBundle()->pathForResource("StopWords", "plist");
}

bool KPLStopWord::hasInBundleDefinitions() {
    const std::optional<std::string> path = inBundleDefinitionsPath();
    return path && ns::FileManager::defaultManager()->fileExistsAtPath(*path);
}
