#pragma once
// net::PictureAnswer: the one rule every loader of pictures applies to an answer before it keeps,
// decodes, shows or saves a byte of it (an error status is a failure, whatever its body), and the
// one way a picture that failed is said to whoever watches the loads (LoadNotes: the program's -v).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

namespace net {

class URLResponse;

class PictureAnswer final {
public:
    PictureAnswer() = delete;

    // Why the answer `response` carries no picture, in words ("an error status (404 not found)"):
    // an HTTP status of 400 or more, whatever came with it. Nothing when its body may be a picture
    // (a success, or no HTTP answer at all, as of a file).
    static std::optional<std::string> failureOf(const URLResponse* response);
    // Why a load that ended in `error` brought no picture: "too long (more than N bytes)" for a
    // body past the `allowedLength` its request took (without it, the error's description within
    // the brackets), else "a network failure (...)". Nothing for a cancelled load, which failed no one.
    static std::optional<std::string> failureOfLoad(const ns::Error& error, std::optional<std::int64_t> allowedLength);
    // "too long (more than N bytes)".
    static std::string tooLong(std::int64_t allowedLength);

    // Says that the picture at `url` failed, and why: "picture failed URL: why". Main thread.
    static void noteFailure(const ns::URL& url, const std::string& why);
};

}  // namespace net
