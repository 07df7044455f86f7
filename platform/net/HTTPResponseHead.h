#pragma once
// net::detail::HTTPResponseHead: the status and header fields of an HTTP answer, read line by line
// as the transport hands them over (status line, fields, folded continuation lines, the blank line
// that ends a block). Interim answers (1xx) are read and forgotten: only the final block counts.
// Private to platform/net (CurlTransport reads with it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HTTPHeaders.h"

namespace net::detail {

class HTTPResponseHead {
public:
    // Reads one line (its line end included or not); true when it was the blank line ending the
    // final block, after which statusCode and headers are the answer's.
    bool readLine(std::string_view line);

    // 0 until a status line with a three-digit code was read.
    int statusCode() const { return statusCode_; }
    const HTTPHeaders& headers() const { return headers_; }
    // The "Content-Length" the answer announced, when it is a plain non-negative number.
    std::optional<std::int64_t> announcedContentLength() const;

private:
    int statusCode_ = 0;
    HTTPHeaders headers_;
    std::string lastHeaderName_;
};

}  // namespace net::detail
