/*
 * Turns a bare file name into a caches path and stores or loads one object there; write and read
 * both go through pathOfFile, so the same name reaches the same file.
 */
#include "Classes/controllers/shell/KPLCachesArchive.h"

#include "Classes/additions/NSKeyedUnarchiver+KPLAdditions.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "toolkit/utilities/JXK.h"

namespace KPLCachesArchive {

std::string pathOfFile(const std::string& name) {
    auto caches = JXK::URLForCachesDirectory();
    // Without a caches URL the name "a" becomes "./a", relative to the working directory.
    return (caches ? caches->path() : std::string(".")) + "/" + name;
}

bool write(const std::shared_ptr<ns::Object>& object, const std::string& name) {
    // The folder is this path cut at its last slash, which pathOfFile always puts in.
    const std::string path = pathOfFile(name);
    (void)ns::FileManager::defaultManager()->createHomeDirectoryAtPath(path.substr(0, path.rfind('/')));
    const ns::Value root(object);
    return ns::KeyedArchiver::archiveRootObject(root, path).ok();
}

std::shared_ptr<ns::Object> read(const std::string& name) {
    auto object = KPLAdditions::unarchiveKeptObjectWithFile(pathOfFile(name));
    return object ? *object : nullptr;
}

}  // namespace KPLCachesArchive
