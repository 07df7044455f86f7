#pragma once
// The errors of the file operations (FileManager, TemporaryFile): Cocoa-domain codes for an errno,
// with the path under "NSFilePath" and the system's reason in the description.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"

namespace ns {

// `what` ("Cannot write") and the path, with errno's text unless `posixError` is 0.
Error fileError(std::int64_t code, const std::string& path, int posixError, std::string_view what);
// A write refused because something other than a file (`standing`: "a FIFO") stands in its place.
Error standingError(const std::string& path, const std::string& standing, std::string_view what);
// The code of a failed read or write for errno.
std::int64_t readCode(int posixError);
std::int64_t writeCode(int posixError);
// The errno a file error carries ("NSPOSIXErrorCode"); 0 when it carries none.
int posixErrorOf(const Error& error);

}  // namespace ns
