/*
 * Turns a failed file operation into a Cocoa-domain error. A caller maps errno to a code with the
 * read or write table, then passes both to the builder, which keeps the raw errno in the user
 * info. That lets later code tell apart causes that share one Cocoa code.
 */
#include "platform/foundation/FileErrors.h"

#include <cerrno>
#include <cstring>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

namespace ns {

Error fileError(std::int64_t code, const std::string& path, int posixError, std::string_view what) {
    Value::Dictionary info;
    std::string text = std::string(what) + " \"" + path + "\"";
    if (posixError != 0) text += ": " + std::string(std::strerror(posixError));
    info[kLocalizedDescriptionKey] = Value(std::move(text));
    info[kFilePathErrorKey] = Value(path);
    // Stored only when there is one, so an error built with 0 reads back as 0 from posixErrorOf.
    if (posixError != 0) info["NSPOSIXErrorCode"] = Value(posixError);
    return Error(kCocoaErrorDomain, code, std::move(info));
}

Error standingError(const std::string& path, const std::string& standing, std::string_view what) {
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value(std::string(what) + " \"" + path + "\": " + standing + " stands in its place");
    info[kFilePathErrorKey] = Value(path);
    // No errno goes in here, so posixErrorOf gives 0 for this error.
    return Error(kCocoaErrorDomain, kFileWriteUnknownError, std::move(info));
}

std::int64_t readCode(int posixError) {
    switch (posixError) {
        case ENOENT:
        // ENOTDIR means a parent in the path is not a folder, so nothing can exist at that path
        // either.
        case ENOTDIR: return kFileNoSuchFileError;
        case EACCES:
        case EPERM: return kFileReadNoPermissionError;
        default: return kFileReadUnknownError;
    }
}

std::int64_t writeCode(int posixError) {
    switch (posixError) {
        case ENOENT:
        case ENOTDIR: return kFileNoSuchFileError;
        case EEXIST: return kFileWriteFileExistsError;
        case ENOSPC:
        case EDQUOT: return kFileWriteOutOfSpaceError;
        case EACCES:
        case EPERM:
        case EROFS: return kFileWriteNoPermissionError;
        default: return kFileWriteUnknownError;
    }
}

int posixErrorOf(const Error& error) {
    const auto code = error.userInfo().find("NSPOSIXErrorCode");
    return code == error.userInfo().end() ? 0 : static_cast<int>(code->second.toInteger(0));
}

}  // namespace ns
